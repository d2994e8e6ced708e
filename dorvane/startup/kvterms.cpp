#include "dorvane/startup/kvterms.h"

#include "dorvane/startup/agreement.h"
#include "dorvane/startup/main_window_link.h"
#include "dorvane/build_settings.h"
#include "dorvane/startup/shell_open.h"
#include "dorvane/startup/startup_art.h"
#include "dorvane/textfiles/text_file.h"
#include "dorvane/startup/usage.h"
#include "dorvane/ui_constants.h"

namespace dorvane::startup {
namespace {

using tk::Kind;
using tk::Set;
using dorvane::textfiles::TextFile;

constexpr COLORREF kSystemWindow = 0x80000005;      // COLOR_WINDOW
constexpr COLORREF kSystemWindowText = 0x80000008;  // COLOR_WINDOWTEXT
constexpr int kArrowAndHourglass = 13;

constexpr const wchar_t* kExitCaption = L"E&xit";
constexpr const wchar_t* kAcceptCaption = L"Ac&cept";
constexpr const wchar_t* kNotice =
    L"BY USING THE SOFTWARE, YOU ACCEPT THESE TERMS.  IF YOU DO NOT ACCEPT THEM, DO NOT USE THE SOFTWARE.";

tk::FormSpec kvTermsDesign() {
  return {L"kvTerms", L"Form1", 0, 0, 8985, 10485,
          tk::FormSet()
              .NoBorder()
              .NoControlBox()
              .Centered()
              .NotInTaskbar()
              .WithFont(L"Tahoma", 11.25)
              .PictureResource(IDB_AGREEMENT)
              .Transient()};
}

const wchar_t* agreement() {
  static const std::wstring text = agreementText();
  return text.c_str();
}

std::vector<tk::ControlSpec> kvTermsControls() {
  return {
      // name           kind                caption  left  top   width height settings
      {L"Label2",      Kind::Label,         L"First Time Use Pop-up Menu", 4080, 120, 5535, 375,
       Set().Fore(kWhite).Transparent().WithFont(L"Tahoma", 14.25)},
      // Locked as well as swallowing keys: Delete, paste and the edit's own
      // menu must not change the agreement either.
      {L"Text1",       Kind::TextBox,       agreement(), 3000, 3600, 5415, 5535,
       Set().MultiLine().VScroll().Locked().Back(kPaleBlue).WithFont(L"Palatino Linotype", 9.75)
           .MousePointer(kArrowAndHourglass).TabIndex(2)},
      {L"Label1",      Kind::Label,         kNotice, 2520, 9360, 6255, 735,
       Set().Transparent().WithFont(L"Tahoma", 9, true)},
      {L"Check1",      Kind::CheckBox,      L"I Accept the End User License Agreement", 2640, 9840, 4575, 375,
       Set().Back(kSystemWindow).Fore(kSystemWindowText).TabIndex(1)},
      {L"Command1",    Kind::CommandButton, kExitCaption, 7320, 9720, 1335, 615,
       Set().Graphical().Back(kPaleBlue).TabIndex(0)},
      {L"Text2",       Kind::TextBox,       L"", 1080,  360, 3735, 495, Set().Hidden()},
      {L"Text3",       Kind::TextBox,       L"", 1080,  960, 3735, 495, Set().Hidden()},
      {L"lstEmployee", Kind::ListBox,       L"",    0,    0,  735, 870, Set().Hidden()},
  };
}

constexpr int kDateItem = 4;  // the record's fifth item

}  // namespace

KvTerms::KvTerms()
    : tk::Form(kvTermsDesign(), kvTermsControls()),
      Text1(Get<tk::TextBox>(L"Text1")),
      Check1(Get<tk::CheckBox>(L"Check1")),
      Command1(Get<tk::CommandButton>(L"Command1")),
      Text2(Get<tk::TextBox>(L"Text2")),
      Text3(Get<tk::TextBox>(L"Text3")),
      lstEmployee(Get<tk::ListBox>(L"lstEmployee")) {
  LoadHandler = [this] { load(); };
  Check1.Click = [this] { check1Click(); };
  Command1.Click = [this] { command1Click(); };
  Text1.KeyPress = [](int& keyAscii) { keyAscii = 0; };
  // While the form unloads its windows go one by one and the focus may pass
  // through the agreement; with the button already gone there is nothing to
  // move it to.
  Text1.GotFocus = [this] {
    if (Command1.RawWindow() && IsWindowVisible(Command1.RawWindow())) Command1.SetFocus();
  };
  // Closing the agreement from outside (task bar, Alt+F4, a close request to
  // the process) accepts nothing: it is the Exit button's way out, so that
  // the next start asks again instead of passing for an accepted one.
  QueryUnload = [this](int&, int unloadMode) {
    if (unloadMode == 0) exitProgram();
  };
}

void KvTerms::load() {
  tk::ResumeNext skip;
  if (!recordExists()) {
    writeFirstUseRecord(skip);
    return;  // the splash's Show displays the agreement
  }
  readUsage(skip);
  vimble();
}

// A first start: the record is written before the user decides, in one
// Print-style write. Failures (no drive C:, read-only, refused folder) are
// passed over: the agreement then shows at every start.
void KvTerms::writeFirstUseRecord(tk::ResumeNext& skip) {
  skip([] { CreateDirectoryW(kRecordFolder, nullptr); });
  skip([] { CreateDirectoryW(kRecordSubfolder, nullptr); });
  skip([] {
    TextFile record(kRecordPath, TextFile::Mode::Output);
    record.Print(recordText(todayText()));
    record.Close();
  });
}

// A later start: the record's items into lstEmployee, the fifth into Text2,
// and the usage text from the days since then into Text3. A record that does
// not read gives 0 years, 0 days and an empty total.
void KvTerms::readUsage(tk::ResumeNext& skip) {
  skip([&] {
    TextFile record(kRecordPath, TextFile::Mode::Input);
    while (!record.Eof()) lstEmployee.AddItem(record.Input());
    record.Close();
  });
  skip([&] { lstEmployee.SetListIndex(kDateItem); });
  skip([&] { Text2.SetText(lstEmployee.Text()); });
  std::optional<long> total;
  skip([&] {
    SYSTEMTIME today;
    GetLocalTime(&today);
    total = daysSince(Text2.Text(), today);
  });
  skip([&] { Text3.SetText(usageText(total)); });
}

void KvTerms::vimble() {
  tk::ResumeNext skip;
  skip([&] { mainWindow().usageBox().SetText(Text3.Text()); });
  skip([] { mainWindow().show(); });
  skip([&] { Unload(); });
}

void KvTerms::check1Click() {
  Command1.SetCaption(Check1.Value() == 1 ? kAcceptCaption : kExitCaption);
}

void KvTerms::command1Click() {
  if (Command1.Caption() == kExitCaption) {
    exitProgram();
    return;
  }
  tk::ResumeNext skip;
  skip([&] { openWebPage(hWnd(), DORVANE_ACCEPTANCE_PAGE); });
  vimble();
}

// Exit: the record goes again, so the next start is a first start.
void KvTerms::exitProgram() {
  tk::ResumeNext skip;
  skip([] { DeleteFileW(kRecordPath); });
  tk::End();
}

KvTerms& kvTerms() {
  static KvTerms* form = new KvTerms;  // lives until the program ends
  return *form;
}

}  // namespace dorvane::startup
