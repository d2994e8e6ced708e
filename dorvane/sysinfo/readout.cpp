// The status readout's texts and one tick of the readout timer.
#include "dorvane/sysinfo/readout.h"

#include <oleauto.h>

#include "dorvane/sysinfo/xcopy1.h"

namespace dorvane::sysinfo {

namespace {

// Turns memory, user-name and host-name figures into the strings the status strip shows and writes
// them to their targets once per tick. The figures come through currentSystemFigures(), so a
// scoped replacement changes what the memory and user texts report, while the host name comes from
// xcopy1. Memory and user text each travel through the holder before reaching a label, which makes
// the order of steps within a tick matter.
constexpr double kMegabyte = 1048576.0;
constexpr DWORD kUserNameBuffer = 1024;

// A number written by the platform with a format pattern, in the user's locale.
std::wstring formatNumber(double value, const wchar_t* pattern) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  BSTR format = SysAllocString(pattern);
  BSTR out = nullptr;
  HRESULT hr = VarFormat(&v, format, 1, 1, 0, &out);
  // Freed before the result is checked, so the pattern string does not leak when the failure below
  // throws.
  SysFreeString(format);
  if (FAILED(hr)) throw tk::ErrorFromHResult(hr);
  std::wstring text(out ? out : L"", out ? SysStringLen(out) : 0);
  SysFreeString(out);
  return text;
}

class Platform : public SystemFigures {
 public:
  BOOL MemoryStatus(MEMORYSTATUSEX* status) override { return GlobalMemoryStatusEx(status); }
  BOOL UserName(wchar_t* buffer, DWORD* size) override { return GetUserNameW(buffer, size); }
};

}  // namespace

std::wstring computerNameText(const std::wstring& hostName) { return L"Computer Name: " + hostName; }

std::wstring memoryText(DWORDLONG availBytes, DWORDLONG totalBytes) {
  if (totalBytes == 0) tk::Raise(automation::kDivisionByZero, L"Division by zero");
  double avail = static_cast<double>(availBytes), total = static_cast<double>(totalBytes);
  double used = 100.0 - avail / total * 100.0;
  return L"RAM: " + formatNumber(avail / kMegabyte, L"#,000") + L" MB" + L" of " +
         formatNumber(total / kMegabyte, L"#,000") + L" MB " + L"  [" + formatNumber(used, L"0.00") +
         L"% in used]";
}

std::wstring userText(bool read, const std::wstring& name) {
  return read ? L"Your Domain: " + std::wstring(L" ") + name : L"You are not logged in";
}

SystemFigures& platformSystemFigures() {
  static Platform platform;
  return platform;
}
SystemFigures& currentSystemFigures() {
  return automation::Replaceable<SystemFigures>::current(platformSystemFigures());
}

std::wstring currentMemoryText() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;  // 64
  if (!currentSystemFigures().MemoryStatus(&status)) automation::RaiseLastError();
  return memoryText(status.ullAvailPhys, status.ullTotalPhys);
}

std::wstring currentUserText() {
  std::wstring buffer(kUserNameBuffer, L'\0');
  DWORD size = kUserNameBuffer;
  if (!currentSystemFigures().UserName(&buffer[0], &size)) return userText(false, {});
  // The text is cut at the first NUL because the buffer keeps its full 1024 characters; the length
  // returned in size is not used.
  return userText(true, buffer.substr(0, buffer.find(L'\0')));
}

void readoutTick(const ReadoutTargets& t) {
  // Each step gets its own skip call, so an error ends that step alone and the later ones still
  // run.
  tk::ResumeNext skip;
  skip([&] {
    // A socket message still open from an earlier tick: ask again only once
    // it is answered, so a lasting failure shows one box, not one a tick.
    t.setComputerName(computerNameText(xcopy1::messageOpen() ? std::wstring() : xcopy1::hostName()));
  });
  skip([&] { t.setMemoryHolder(currentMemoryText()); });
  // Reads the holder back rather than reusing the fresh text: if the step before failed, the label
  // is given the holder's previous caption again. Moving this above that step would leave the
  // label one tick behind.
  skip([&] { t.setMemoryLabel(t.memoryHolder()); });
  skip([&] { t.setUserHolder(currentUserText()); });
  skip([&] { t.setUserLabel(t.userHolder()); });
}

void readoutTick(tk::Label& computerName, tk::CommandButton& holder, tk::Label& memory, tk::Label& user) {
  // The lambdas hold references to the controls, which is enough because the targets are used only
  // during this call.
  readoutTick(ReadoutTargets{
      [&](const std::wstring& s) { computerName.SetCaption(s); },
      [&](const std::wstring& s) { holder.SetCaption(s); },
      [&] { return holder.Caption(); },
      [&](const std::wstring& s) { memory.SetCaption(s); },
      [&](const std::wstring& s) { holder.SetTag(s); },
      [&] { return holder.Tag(); },
      [&](const std::wstring& s) { user.SetCaption(s); },
  });
}

}  // namespace dorvane::sysinfo
