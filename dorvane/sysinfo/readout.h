// The status readout of the main window's status strip: computer name, memory
// and user texts, built afresh on every tick of the readout timer.
//
// Wiring into the timer host is one line in its readout timer's handler:
//   readoutTick(form1().Label26, Command1, form1().Label25, form1().Label27);
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "automation/replaceable.h"
#include "toolkit/toolkit.h"

namespace dorvane::sysinfo {

// "Computer Name: " and the host name.
std::wstring computerNameText(const std::wstring& hostName);

// "RAM: 128 MB of 512 MB   [75.00% in used]" from the free and total physical
// memory in bytes: megabytes with the pattern "#,000", the share in use with
// "0.00", both formatted by the platform in the user's locale. A total of 0
// raises error 11 (division by zero). The figures are 64-bit: a machine with
// more than 4 GB is described whole.
std::wstring memoryText(DWORDLONG availBytes, DWORDLONG totalBytes);

// "Your Domain: " and a blank before the name when it was read; otherwise
// "You are not logged in".
std::wstring userText(bool read, const std::wstring& name);

// The platform's figures the readout asks for; tests put their own in place.
class SystemFigures {
 public:
  virtual ~SystemFigures() = default;
  // GlobalMemoryStatusEx: the older GlobalMemoryStatus caps both figures at
  // 2 GB in a 32-bit process, whatever the machine holds.
  virtual BOOL MemoryStatus(MEMORYSTATUSEX* status) = 0;
  virtual BOOL UserName(wchar_t* buffer, DWORD* size) = 0;      // GetUserNameW
};
SystemFigures& platformSystemFigures();
SystemFigures& currentSystemFigures();
using UseSystemFigures = automation::Replaceable<SystemFigures>::Use;  // scoped, nestable

// The memory text of a fresh memory record (dwLength its size, 64); a failed
// query raises the platform's error, so the tick keeps the last text.
std::wstring currentMemoryText();
// The user text from a 1024-character buffer of NULs.
std::wstring currentUserText();

// Where one tick's texts go: the computer-name label, the text holder (its
// caption holds the memory text, its tag the user text), the hidden memory
// label and the user label.
struct ReadoutTargets {
  std::function<void(const std::wstring&)> setComputerName;
  std::function<void(const std::wstring&)> setMemoryHolder;
  std::function<std::wstring()> memoryHolder;
  std::function<void(const std::wstring&)> setMemoryLabel;
  std::function<void(const std::wstring&)> setUserHolder;
  std::function<std::wstring()> userHolder;
  std::function<void(const std::wstring&)> setUserLabel;
};

// One tick, each step skipped on failure (its target keeps the last text):
// computer name, memory text into the holder's caption and on to the memory
// label, user text into the holder's tag and on to the user label. While one
// of the host-name routine's message boxes stands open, the tick does not ask
// again and the computer-name label reads "Computer Name: " alone.
void readoutTick(const ReadoutTargets& targets);
void readoutTick(tk::Label& computerName, tk::CommandButton& holder, tk::Label& memory, tk::Label& user);

}  // namespace dorvane::sysinfo
