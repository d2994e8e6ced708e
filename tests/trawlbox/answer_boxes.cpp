// Answers the control's message boxes in whichever process shows them, as a
// user would: reads each box's text, appends it as a line to OUTFILE, presses
// OK. Ends after COUNT boxes or SECONDS seconds.
// Usage: answer_boxes OUTFILE COUNT SECONDS
#include <windows.h>

#include <cstdlib>
#include <string>

#include "trawlbox/trawler.h"

namespace {

BOOL CALLBACK FindStatic(HWND child, LPARAM out) {
  wchar_t cls[32] = {}, text[512] = {};
  GetClassNameW(child, cls, 32);
  if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextW(child, text, 512) > 0) {
    *reinterpret_cast<std::wstring*>(out) = text;
    return FALSE;
  }
  return TRUE;
}

void AppendLine(const wchar_t* file, const std::wstring& text) {
  HANDLE h = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::wstring line = text + L"\r\n";
  int n = WideCharToMultiByte(CP_ACP, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, line.c_str(), static_cast<int>(line.size()), &bytes[0], n, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  const wchar_t* out = argv[1];
  int count = _wtoi(argv[2]);
  DWORD deadline = GetTickCount() + 1000u * static_cast<DWORD>(_wtoi(argv[3]));
  int answered = 0;
  while (answered < count && static_cast<LONG>(deadline - GetTickCount()) > 0) {
    HWND box = FindWindowW(L"#32770", TRAWLBOX_TITLE);
    if (box && IsWindowVisible(box)) {
      std::wstring text;
      EnumChildWindows(box, FindStatic, reinterpret_cast<LPARAM>(&text));
      AppendLine(out, text);
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
      for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(10);
      ++answered;
    }
    Sleep(20);
  }
  return answered == count ? 0 : 1;
}
