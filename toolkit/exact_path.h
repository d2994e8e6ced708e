// Paths handed to the platform exactly as they were found. The platform's path
// parsing drops a name's trailing dots and blanks and takes a last name such
// as "nul.txt" or "con" for a device, so "report." would reach "report" (or
// nothing) and "notes " would reach "notes". A name that needs it is handed
// over in the \\?\ form (\\?\UNC\ for a share), which the file system takes as
// it stands.
#pragma once

#include <string>

namespace tk {

// The text as a name the platform takes exactly: unchanged when the platform
// would read it as it stands, or when it is no full path (relative and other
// texts); otherwise the \\?\ form of it. Separators, "." and ".." are then
// resolved here as the platform would have resolved them.
std::wstring ExactPath(const std::wstring& text);

// A name for the calls that parse even the \\?\ form (starting a program, the
// sound library), for a text in either form: the text itself when it needs no
// exact form, or when the platform reaches the same file by it; else the
// \\?\ form of the file's short name, when the short name has no trailing "."
// or " " and is no device name (those calls parse a long name but take a short
// one as it stands); else the exact form when the text, as the platform reads
// it, reaches no file at all. Empty when only another file could be reached:
// the caller then acts on none.
std::wstring ExactPlainPath(const std::wstring& text);

}  // namespace tk
