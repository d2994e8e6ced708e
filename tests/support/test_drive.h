// The test's environment variables and the drive that with_drives.sh links
// into the Wine prefix for a run.
#pragma once
#include <windows.h>

#include <cwctype>
#include <string>

namespace testsupport {

// The variable's value; empty when it is not set.
inline std::wstring EnvText(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v ? v : L"";
}

// The test drive of with_drives.sh as "q:"; empty outside it.
inline std::wstring TestDrive() {
  const std::wstring letter = EnvText(L"DORVANE_TEST_DRIVE");
  return letter.empty() ? letter : letter + L":";
}

// A Unix path as Wine's drive Z: (the root) reaches it.
inline std::wstring ViaDriveZ(const std::wstring& unixPath) {
  std::wstring w = L"Z:" + unixPath;
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  return w;
}

// Wine's device manager reads the drive links once, when it starts; a drive
// linked after that has working files but is missing from the system's drive
// list. Defining the drive's name for the session puts it there. Returns the
// name defined, to be handed to ForgetTestDrive at the end; empty when there
// is no test drive or it is listed already.
inline std::wstring AnnounceTestDrive() {
  const std::wstring letter = EnvText(L"DORVANE_TEST_DRIVE");
  const std::wstring folder = EnvText(L"DORVANE_TEST_DRIVE_UNIX");
  if (letter.empty() || folder.empty()) return {};
  const wchar_t up = static_cast<wchar_t>(towupper(letter[0]));
  if (up < L'A' || up > L'Z' || (GetLogicalDrives() & (1u << (up - L'A')))) return {};
  const std::wstring name = std::wstring(1, up) + L":";
  return DefineDosDeviceW(0, name.c_str(), ViaDriveZ(folder).c_str()) ? name : std::wstring();
}

inline void ForgetTestDrive(const std::wstring& announced) {
  if (!announced.empty()) DefineDosDeviceW(DDD_REMOVE_DEFINITION, announced.c_str(), nullptr);
}

}  // namespace testsupport
