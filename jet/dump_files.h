// The files of `jetdump export --all`: a file name for each table that is a
// valid name on Windows and on other systems, and distinct from the others
// in a folder that ignores case.
#pragma once

#include <string>
#include <vector>

namespace jet::dump {

// A table's name (UTF-8) as a file name, before its extension: bytes that
// cannot stand in a Windows file name (control characters, < > : " / \ | ? *),
// "%" itself, a trailing dot or space, and the first letter of a device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, alone or before a dot) become %XX, the
// byte in upper-case hex. Distinct names give distinct results.
std::string escaped_file_name(const std::string& name);

// File names for tables, in order: escaped_file_name plus `extension`; where
// two would be the same without regard to case (or too long), the later one
// gets "~N" before the extension, with N counting from 2 past any taken name.
std::vector<std::string> table_file_names(const std::vector<std::string>& names, const std::string& extension);

}  // namespace jet::dump
