// Search all Drives and Search and Copy Trawlbox.ocx: their rows and handlers.
#include "dorvane/main_window/all_drives.h"

#include "dorvane/main_window/form1.h"
#include "dorvane/main_window/form2.h"
#include "dorvane/main_window/search_times.h"
#include "dorvane/application_folder.h"
#include "dorvane/ui_constants.h"

namespace dorvane {
namespace {

using tk::Kind;
using tk::Set;

std::vector<tk::ControlSpec> allDrivesRows() {
  return {
      // name         kind                caption                          left   top  width height settings
      {L"Command11", Kind::CommandButton, L"Search all Drives",            10320, 5760, 2175, 375,
       Set().Graphical().Back(kGrey)},
      {L"Label14",   Kind::Label,         L"Maximum of 5 Drives",          10920, 6120, 1815, 375,
       Set().Fore(kDarkGrey).Transparent().WithFont(L"Tahoma", 8.25)},
      {L"Command9",  Kind::CommandButton, L"Search and Copy Trawlbox.ocx",  7800, 4080, 2055, 495, Set()},
  };
}

const wchar_t kComponentFile[] = L"Trawlbox.ocx";
const wchar_t kCopyName[] = L"\\Trawl Box.ocx";  // a blank between the words, unlike the file searched

}  // namespace

AllDrives::AllDrives(Form1& form)
    : FormPart(form, allDrivesRows()),
      Command11(form.Get<tk::CommandButton>(L"Command11")),
      Command9(form.Get<tk::CommandButton>(L"Command9")),
      main_(form) {
  Command11.Click = [this] { command11Click(); };
  Command9.Click = [this] { command9Click(); };
}

std::vector<std::wstring> AllDrives::drivesForCount(const std::wstring& count) {
  static const wchar_t* const kLetters[] = {L"C:", L"D:", L"E:", L"F:", L"G:"};
  static const wchar_t* const kCounts[] = {L"1", L"2", L"3", L"4", L"5"};
  for (int n = 0; n < 5; ++n)
    if (count == kCounts[n]) return std::vector<std::wstring>(kLetters, kLetters + n + 1);
  return {};
}

// Search all Drives. Once confirmed the run cannot be stopped: the window
// stays disabled from the first drive's walk to the last.
void AllDrives::command11Click() {
  if (!main_.Enabled()) return;  // a click that arrives from a walk's yield
  Form1& f = main_;
  Form2& host = form2();
  tk::ResumeNext skip;
  skip([&] { host.Timer5.SetEnabled(true); });
  skip([&] { f.Label29.SetCaption(L"00:00:00"); });
  std::wstring pattern;
  skip([&] { pattern = f.Text1.Text(); });
  if (pattern.empty()) return;
  int answer = 0;
  skip([&] {
    answer = tk::MsgBox(L"Are you sure you want to search " + pattern + L" in all drives?\r\n" +
                            L"This will take long search and cannot be stop once started.\r\n" +
                            L"Do you want to continue?",
                        kQuestionStyle, currentTimeText());
  });
  if (answer != kYes) return;
  f.beginSearch();
  skip([&] { f.Text3.SetText(L""); });
  std::vector<std::wstring> drives;
  skip([&] { drives = drivesForCount(f.Label12.Caption()); });
  if (!drives.empty()) {
    skip([&] { f.List1.Clear(); });
    for (size_t i = 0; i < drives.size(); ++i) {
      f.folders.begin();
      skip([&] { f.Drive1.SetDrive(drives[i]); });  // a letter the system lacks fails here
      skip([&] { f.Text2.SetText(drives[i]); });
      f.walk(true);
    }
    f.finishWalks();
  }
  f.endSearch();
}

// Search and Copy Trawlbox.ocx: C: and then D:, the first hit selected (which
// puts it in the selected-path box) and copied over any earlier copy. No
// clock, no summary, and no reset of the folder count: its walks add to it.
void AllDrives::command9Click() {
  if (!main_.Enabled()) return;
  Form1& f = main_;
  tk::ResumeNext skip;
  skip([&] { f.List1.Clear(); });
  const wchar_t* const drives[] = {L"C:", L"D:"};
  for (const wchar_t* drive : drives) {
    f.folders.begin();
    skip([&] { f.Drive1.SetDrive(drive); });
    skip([&] { f.Text2.SetText(drive); });
    skip([&] { f.Text1.SetText(kComponentFile); });
    f.walk(true);
    f.reportFailedStarts();
  }
  f.finishWalks();
  skip([&] { f.List1.SetFocus(); });
  bool found = false;
  skip([&] { found = f.List1.ListCount() > 0; });
  if (found) skip([&] { f.List1.SetListIndex(0); });  // its Click fills Text3
  skip([&] { f.Label4.SetCaption(std::to_wstring(f.List1.ListCount())); });
  bool copied = false;
  if (found) {
    skip([&] {
      const std::wstring target = applicationFolder(main_) + kCopyName;
      copied = tk::CopyExactFile(f.Text3.Text(), target);  // exactly the file found, or none
    });
  }
  skip([&] { tk::MsgBox(copied ? L"File copied!" : kNotCopiedText, kInformationStyle, kCopyTitle); });
}

}  // namespace dorvane
