// The wording of the end-user agreement (a build setting of the program).
#pragma once
#include <string>

namespace dorvane::startup {

// The agreement as the agreement form's text box shows it.
std::wstring agreementText();

}  // namespace dorvane::startup
