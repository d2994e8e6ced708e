// version_info FILE...: the version resource of each FILE as the platform
// reads it (GetFileVersionInfoW, VerQueryValueW), one "FILE FIELD VALUE" line
// per field, in UTF-8: the fixed file and product versions, the file type,
// the translation, and the strings of the first translation (an empty one
// as "FILE FIELD"). A file without a
// version resource gives "FILE none"; exit status 1 then.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string Dotted(DWORD high, DWORD low) {
  char text[64];
  std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(high)),
                static_cast<unsigned long>(LOWORD(high)), static_cast<unsigned long>(HIWORD(low)),
                static_cast<unsigned long>(LOWORD(low)));
  return text;
}

bool Report(const wchar_t* file) {
  const std::string name = Utf8(file);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  std::vector<BYTE> data(size ? size : 1);
  if (!size || !GetFileVersionInfoW(file, 0, size, data.data())) {
    std::printf("%s none\n", name.c_str());
    return false;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed &&
      length >= sizeof *fixed) {
    std::printf("%s fixed-file %s\n", name.c_str(), Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str());
    std::printf("%s fixed-product %s\n", name.c_str(),
                Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
    std::printf("%s file-type %s\n", name.c_str(),
                fixed->dwFileType == VFT_APP ? "app" : fixed->dwFileType == VFT_DLL ? "dll" : "other");
  }
  struct Translation {
    WORD language, code_page;
  }* translation = nullptr;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                      &length) ||
      length < sizeof *translation) {
    std::printf("%s no-translation\n", name.c_str());
    return true;
  }
  std::printf("%s translation %04x %u\n", name.c_str(), translation->language, translation->code_page);
  wchar_t block[64];
  wsprintfW(block, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->code_page);
  for (const wchar_t* field : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                               L"OriginalFilename", L"ProductName", L"ProductVersion", L"OLESelfRegister"}) {
    wchar_t* value = nullptr;
    if (VerQueryValueW(data.data(), (std::wstring(block) + field).c_str(), reinterpret_cast<void**>(&value),
                       &length) &&
        value)
      std::printf("%s %s%s%s\n", name.c_str(), Utf8(field).c_str(), *value ? " " : "", Utf8(value).c_str());
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  bool all = true;
  for (int i = 1; i < argc; ++i) all = Report(argv[i]) && all;
  std::fflush(stdout);
  return all ? 0 : 1;
}
