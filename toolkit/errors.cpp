// Run-time errors: their standard texts, raising them, and turning a failed
// call or whatever is in flight into one.
#include "toolkit/errors.h"

#include <new>
#include <stdexcept>

namespace tk {

std::wstring ErrorDescription(long number) { return automation::StandardText(number); }

void Raise(long number, const std::wstring& description) {
  throw Error{number, description.empty() ? ErrorDescription(number) : description};
}

Error ErrorFromHResult(HRESULT hr, const EXCEPINFO* info) { return automation::FailureFromCall(hr, info); }

Error CurrentError() {
  try {
    throw;
  } catch (const Error& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return Error{7, ErrorDescription(7)};
  } catch (const std::out_of_range&) {
    return Error{9, ErrorDescription(9)};
  } catch (const std::exception&) {
    return Error{51, ErrorDescription(51)};
  } catch (...) {
    return Error{51, ErrorDescription(51)};
  }
}

}  // namespace tk
