// Run-time errors: their standard texts and turning a failed call into one.
#include "toolkit/errors.h"

namespace tk {

std::wstring ErrorDescription(long number) { return automation::StandardText(number); }

Error ErrorFromHResult(HRESULT hr, const EXCEPINFO* info) { return automation::FailureFromCall(hr, info); }

}  // namespace tk
