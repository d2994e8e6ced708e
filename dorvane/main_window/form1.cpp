// Form1: the main window, its search controls and the search procedure, its
// start-up content and its chrome.
#include "dorvane/main_window/form1.h"

#include "dorvane/build_settings.h"
#include "dorvane/main_window/form2.h"
#include "dorvane/resource_ids.h"
#include "dorvane/main_window/search_times.h"
#include "dorvane/sysinfo/xcopy1.h"
#include "dorvane/ui_constants.h"

namespace dorvane {
namespace {

using tk::Kind;
using tk::Set;

// The title strip of the background picture: its height in pixels of the
// artwork (drawn at 96 pixels to the inch, 15 twips a pixel, and stretched as
// the twips are at other resolutions), in twips.
constexpr int kTitleStripTwips = 29 * 15;
// The layered window's opacity: where the fade-in ends, and its step.
constexpr int32_t kFullOpacity = 230;
constexpr int kFadeStep = 5;

tk::FormSpec form1Design() {
  return {L"Form1", L"Not Set", 0, 0, 12765, 8520,
          tk::FormSet()
              .NoBorder()
              .NoControlBox()
              .Centered()
              .Back(kGrey)
              .WithFont(L"Tahoma", 9.75)
              .PictureResource(IDB_TITLE_STRIP)
              .Icon(IDI_DORVANE)};
}

std::vector<tk::ControlSpec> form1Controls() {
  const auto small = Set().Fore(kDarkGrey).Transparent().WithFont(L"Tahoma", 8.25);
  const auto strip = Set().Parent(L"Picture4").Fore(kBlack).Transparent().WithFont(L"Tahoma", 9.75, true);
  const auto hiddenDuration = Set().Fore(kWhite).Transparent().WithFont(L"Tahoma", 9.75, true).Hidden();
  return {
      // name        kind                caption  left   top   width height settings
      {L"List1",    Kind::ListBox,       L"",     360,   600, 12135, 2940, Set()},
      {L"Text3",    Kind::TextBox,       L"",     360,  3600, 12135,  375, Set().Back(kGrey).Locked()},
      {L"Label5",   Kind::Label,         L"Searching in:", 360, 4680, 1455, 495, Set().Transparent()},
      {L"Label6",   Kind::Label,         L"",     360,  4920, 12135,  495, Set().SingleBorder().Transparent()},
      {L"Label2",   Kind::Label,         L"Select Drive", 360, 5520, 3375, 375, Set().Transparent()},
      {L"Drive1",   Kind::DriveList,     L"",     360,  5760,  2655,  360, Set()},
      {L"Label12",  Kind::Label,         L"",    1680,  6120,   375,  375, small},
      {L"Label13",  Kind::Label,         L"drive(s) found", 1920, 6120, 1815, 375, small},
      {L"Label15",  Kind::Label,         L"Look in:", 3240, 5520, 1095, 375, Set().Transparent()},
      {L"Text2",    Kind::TextBox,       L"",    3240,  5760,   975,  405, Set().Locked()},
      {L"Label1",   Kind::Label,         L" SEARCH:   Enter Filename and File Extension",
                                                 4440,  5520,  4335,  375, Set().Transparent()},
      {L"Text1",    Kind::ComboBox,      L"",    4440,  5760,  4335,  360,
       Set().Sorted().Items({L"*.bat", L"*.bmp", L"*.dll", L"*.doc", L"*.exe", L"*.gif", L"*.inf",
                             L"*.jpg", L"*.mdb", L"*.png", L"*.txt", L"*.vbp", L"*.vbs", L"*.wav"})},
      {L"Label8",   Kind::Label,         L"Ex. vimble.jpg , or *.jpg", 6840, 6120, 3375, 375, small},
      {L"Command1", Kind::CommandButton, L"Search", 8880, 5760, 1215,  375, Set().Graphical().Back(kGrey).Default()},
      {L"Picture4", Kind::PictureBox,    L"",    4080,  8160,  5295,  375, Set()},
      {L"Label21",  Kind::Label,         L"FOLDERS:", 120,   0,  1095,  375, strip},
      {L"Label20",  Kind::Label,         L"0",   1320,     0,   975,  495, strip},
      {L"Label3",   Kind::Label,         L"RESULTS:", 2760,  0,  1095,  375, strip},
      {L"Label4",   Kind::Label,         L"0",   3960,     0,  1215,  495, strip},
      {L"Label31",  Kind::Label,         L"Label31", -600, 8400, 1575,  135, Set().Hidden()},
      {L"Label28",  Kind::Label,         L"DURATION:", 4800, 1200, 1095, 375, hiddenDuration},
      {L"Label29",  Kind::Label,         L"00:00:00", 10320, 2040, 2055, 495, hiddenDuration},
      // Start-up content and chrome: the title over the strip, the hot spots
      // over its minimise and close glyphs, refresh, Exit and Help.
      {L"lblTitle", Kind::Label,         L"Tevrin Dorvane V2.0", 600, 120, 4335, 375,
       Set().Fore(kWhite).Transparent().WithFont(L"Tahoma", 11.25, true)},
      {L"Label37",  Kind::Label,         L"", 11160,  120,   495,  255, Set().Transparent()},
      {L"Label36",  Kind::Label,         L"", 12120,    0,   495,  255, Set().Transparent()},
      {L"Label16",  Kind::Label,
       L"Click Here if you inserted a removable media to refresh this Application",
                                                 3000,  6360,  6615,  255,
       Set().Back(kGrey).Fore(tk::SysColor(COLOR_WINDOWTEXT)).Centered().WithFont(L"Tahoma", 9.75, true)},
      {L"Command2", Kind::CommandButton, L"Exit", 10440, 6720,  2055,  735,
       Set().Graphical().Back(kPaleBlue).WithFont(L"Tahoma", 12, true)},
      {L"Command7", Kind::CommandButton, L"Help", 1800,  7560,  1455,  495, Set().Graphical().Back(kPaleBlue)},
      {L"Label10",  Kind::Label,         L"Application Path:", 4560, 7800, 1935, 255, Set().Transparent()},
      {L"Text4",    Kind::TextBox,       L"",    6000,  7800,  6135,  360, Set().Back(kGrey).NoBorder().Locked()},
      {L"Timer2",   Kind::Timer,         L"",       0,     0,     0,    0, Set().Interval(1)},
  };
}

// True when the folder's drive letter names a drive of the system.
bool driveExists(const std::wstring& folder) {
  if (folder.size() < 2 || folder[1] != L':') return true;
  const wchar_t root[] = {folder[0], L':', L'\\', 0};
  return GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

}  // namespace

Form1::Form1()
    : tk::Form(form1Design(), form1Controls()),
      List1(Get<tk::ListBox>(L"List1")),
      Text3(Get<tk::TextBox>(L"Text3")),
      Label6(Get<tk::Label>(L"Label6")),
      Drive1(Get<tk::DriveList>(L"Drive1")),
      Label12(Get<tk::Label>(L"Label12")),
      Text2(Get<tk::TextBox>(L"Text2")),
      Text1(Get<tk::ComboBox>(L"Text1")),
      Command1(Get<tk::CommandButton>(L"Command1")),
      Label20(Get<tk::Label>(L"Label20")),
      Label4(Get<tk::Label>(L"Label4")),
      Label31(Get<tk::Label>(L"Label31")),
      Label29(Get<tk::Label>(L"Label29")),
      Label1(Get<tk::Label>(L"Label1")),
      lblTitle(Get<tk::Label>(L"lblTitle")),
      Text4(Get<tk::TextBox>(L"Text4")),
      Timer2(Get<tk::Timer>(L"Timer2")) {
  LoadHandler = [this] { load(); };
  // The search control lives as long as the window.
  UnloadHandler = [this] { Trawler1.destroy(); };
  // Form2 stays loaded for the program's life and its mirror touches Form1,
  // which would load it again, hidden: a close from outside (task bar,
  // Alt+F4) therefore ends the program instead of leaving it running unseen.
  QueryUnload = [](int&, int unloadMode) {
    if (unloadMode == 0) tk::End();
  };
  CaptionPut = [this](const std::wstring& text) { folders.see(text); };
  Command1.Click = [this] { command1Click(); };
  Text1.KeyPress = [this](int& keyAscii) { text1KeyPress(keyAscii); };
  Drive1.Change = [this] { drive1Change(); };
  List1.Click = [this] { list1Click(); };
  Timer2.Tick = [this] { fadeStep(); };
  Get<tk::Label>(L"Label16").Click = [this] { refresh(); };
  Get<tk::Label>(L"Label36").Click = [this] { exitNow(); };
  Get<tk::Label>(L"Label37").Click = [this] { minimise(); };
  Get<tk::CommandButton>(L"Command2").Click = [this] { exitNow(); };
  Get<tk::CommandButton>(L"Command7").Click = [this] { help(); };
  // The title strip and the title on it move the window.
  MouseDown = [this](int button, int, int x, int y) { titlePress(hWnd(), button, x, y); };
  MouseMove = [this](int button, int, int x, int y) { titleMove(hWnd(), button, x, y); };
  MouseUp = [this](int, int, int, int) { drag_.release(hWnd()); };
  lblTitle.MouseDown = [this](int button, int, int x, int y) { titlePress(lblTitle.hWnd(), button, x, y); };
  lblTitle.MouseMove = [this](int button, int, int x, int y) { titleMove(lblTitle.hWnd(), button, x, y); };
  lblTitle.MouseUp = [this](int, int, int, int) { drag_.release(hWnd()); };
}

Form1::~Form1() { Trawler1.destroy(); }

// Load: the search control is placed on the form first, as the window's
// layout holds it; then the application folder, drive C:, the timer host
// loaded hidden, the welcome lines, and the window made fully transparent for
// the fade-in. A missing control leaves the window usable: searches then find
// nothing.
void Form1::load() {
  tk::ResumeNext skip;
  Trawler1.create();
  skip([&] { Text4.SetText(tk::App::Path()); });
  skip([&] { Drive1.SetDrive(L"C:"); });
  skip([&] { form2().Hide(); });
  skip([&] { List1.AddItem(L"WELCOME " + sysinfo::xcopy1::hostName() + L"!"); });
  skip([&] { List1.AddItem(L"RUN THIS FILE IN ANY DRIVE"); });
  skip([&] { List1.AddItem(L"   Examples:"); });
  skip([&] { List1.AddItem(L"     C:/Tevrin Dorvane.exe"); });
  skip([&] { List1.AddItem(L"     D:/Tevrin Dorvane.exe"); });
  skip([&] { List1.AddItem(L"     E:/Tevrin Dorvane.exe"); });
  skip([&] { List1.AddItem(L"     F:/Tevrin Dorvane.exe"); });
  skip([&] { List1.AddItem(L"DONT RUN THIS FILE IN SUBFOLDERS OR FOLDERS"); });
  skip([&] { List1.AddItem(L"Make sure that ''Trawlbox.ocx'' is together with this application"); });
  skip([&] { List1.AddItem(L""); });
  skip([&] { List1.AddItem(DORVANE_WEB_ADDRESS); });
  skip([&] { List1.AddItem(DORVANE_EMAIL); });
  skip([&] { lngAlpha = 0; });
  skip([&] { showOpacity(); });
  skip([&] { Label12.SetCaption(std::to_wstring(Drive1.ListCount())); });
}

// The window as a layered one, at the opacity lngAlpha.
void Form1::showOpacity() {
  HWND w = hWnd();
  LONG style = GetWindowLongA(w, GWL_EXSTYLE);
  SetWindowLongA(w, GWL_EXSTYLE, style | WS_EX_LAYERED);
  SetLayeredWindowAttributes(w, 0, static_cast<BYTE>(lngAlpha), LWA_ALPHA);
}

// Fade-in (Timer2): 5 more at each tick, up to 230, where the timer stops.
void Form1::fadeStep() {
  Label1.SetTag(std::to_wstring(tk::LeadingNumber(Label1.Tag()) + kFadeStep));
  lngAlpha = tk::LeadingNumber(Label1.Tag());
  if (tk::LeadingNumber(Label1.Tag()) == kFullOpacity) Timer2.SetEnabled(false);
  showOpacity();
}

void Form1::rel() {
  Timer2.SetEnabled(false);
  lngAlpha = kFullOpacity;
  showOpacity();
  Label12.SetCaption(std::to_wstring(Drive1.ListCount()));
}

// Refresh (Label16): the window and everything in its controls start over,
// with the drives present now; Form2 lives on. Runs inside Label16's own click,
// whose window goes with the others: nothing of it is touched afterwards.
void Form1::refresh() {
  tk::ResumeNext skip;
  skip([&] { Unload(); });
  skip([&] { Show(); });
  skip([&] { rel(); });
}

// Exit (Command2, and the close hot spot Label36).
void Form1::exitNow() {
  if (tk::MsgBox(L"Exit now?", kQuestionStyle, L"Confirm") == kYes) tk::End();
}

// The minimise hot spot (Label37).
void Form1::minimise() { SetWindowState(1); }

void Form1::help() {
  tk::MsgBox(L"Place this application in C:/, D:/ , E:/ or any other Drive together with the file "
             L"'Trawlbox.ocx'.\r\nDo not place this in any FOLDER or SUBFOLDER.\r\n",
             kInformationStyle, L"HELP");
}

// A press with the left button on the title strip (the form's own surface
// above kTitleStripTwips, where no control lies) or on the title label.
void Form1::titlePress(HWND from, int button, int x, int y) {
  if (button != 1) return;
  if (from == hWnd() && y >= kTitleStripTwips) return;
  drag_.press(hWnd(), from, x, y);
}

void Form1::titleMove(HWND from, int button, int x, int y) { drag_.move(hWnd(), from, button, x, y); }

// While a search runs the window is disabled and takes no input; a click or
// key that still arrives from the walk's yields must not start a second walk
// on the same control inside the first.
void Form1::command1Click() {
  if (!Enabled()) return;
  search();
}

void Form1::text1KeyPress(int& keyAscii) {
  if (keyAscii != 13) return;
  // The key is used up here, so that the default button does not take the
  // same Enter for a second search.
  keyAscii = 0;
  if (!Enabled()) return;
  search();
}

void Form1::drive1Change() {
  tk::ResumeNext skip;
  skip([&] { Text1.SetFocus(); });
}

void Form1::list1Click() {
  tk::ResumeNext skip;
  skip([&] { Text3.SetText(List1.List(List1.ListIndex())); });
  viewer.list1Click();
}

void Form1::search() {
  Form2& host = form2();
  tk::ResumeNext skip;
  skip([&] { host.Timer5.SetEnabled(true); });
  skip([&] { Label29.SetCaption(L"00:00:00"); });
  beginSearch();
  bool noPattern = false;
  skip([&] { noPattern = Text1.Text().empty(); });
  if (noPattern) return;
  skip([&] { Text3.SetText(L""); });
  skip([&] { List1.Clear(); });
  folders.begin();
  walk();
  finishWalks();
  endSearch();
}

void Form1::beginSearch() {
  Form2& host = form2();
  tk::ResumeNext skip;
  skip([&] { host.Text1.SetText(L""); });
  skip([&] { host.Text1.SetText(currentTimeText()); });
  skip([&] { host.Label1.SetTag(L"0"); });
  folders.reset();
}

void Form1::finishWalks() {
  tk::ResumeNext skip;
  skip([&] { enableAfterWalk(); });
  skip([&] { SetCaption(L"Finish search!"); });
  skip([&] { Label4.SetCaption(std::to_wstring(List1.ListCount())); });
  skip([&] { Label20.SetCaption(std::to_wstring(folders.count())); });
}

void Form1::endSearch() {
  Form2& host = form2();
  tk::ResumeNext skip;
  skip([&] { host.Text2.SetText(currentTimeText()); });
  // A start folder that could not be read is reported now, after the end
  // time, so that the duration leaves out the time its message stands open.
  reportFailedStartsAfterTheEnd();
  skip([&] { host.compu(); });
}

void Form1::walk(bool quietWithoutDrive) {
  tk::ResumeNext skip;
  skip([&] { disableForWalk(); });
  std::wstring lookIn;
  skip([&] { lookIn = Text2.Text(); });
  if (!skip([&] { Trawler1.searchFile(List1.Dispatch(), lookIn, Text1.Text(), Dispatch()); })) {
    folders.failed();
    // Without a control (not registered) there is nothing to report: the
    // search ends with its summary and no results, as documented.
    if (!Trawler1.created() || (quietWithoutDrive && !driveExists(lookIn))) return;
    skip([&] { failedStarts_.push_back(failedStartText(lookIn, skip.Err())); });
  }
}

// The control ends a walk with an error only when it could not begin it: the
// start folder is missing, unreadable or on a drive that is not ready. Such a
// drive must not pass for an empty one, so the user is told why, in the
// control's own words (the platform's, when the platform named the cause).
// The reason is taken when the walk fails, the message shown when the command
// has done its walks.
std::wstring Form1::failedStartText(const std::wstring& folder, const tk::Error& error) {
  std::wstring reason = error.description;
  if (reason.empty()) reason = tk::ErrorDescription(error.number);
  return folder + L"\r\n" + reason;
}

void Form1::reportFailedStarts() {
  std::vector<std::wstring> messages;
  messages.swap(failedStarts_);
  tk::ResumeNext skip;
  for (const std::wstring& text : messages) skip([&] { tk::MsgBox(text, kExclamationStyle); });
}

// A timed search has noted its end time when it reports: the clock, which
// would write the time on into the end-time box while a message stands open,
// stops there, so that the summary's end time and duration are the walks'
// own. (The summary would stop it next in any case.)
void Form1::reportFailedStartsAfterTheEnd() {
  if (failedStarts_.empty()) return;
  tk::ResumeNext skip;
  skip([&] { form2().Timer5.SetEnabled(false); });
  reportFailedStarts();
}

// A disabled window still lets the keyboard reach the control holding the
// focus, so the focus is parked (keys then go nowhere) for the walk and given
// back afterwards.
void Form1::disableForWalk() {
  if (!Enabled()) return;  // a run of several walks: the focus is parked already
  HWND focus = GetFocus();
  focusBeforeWalk_ = (focus && IsChild(hWnd(), focus)) ? focus : nullptr;
  SetEnabled(false);
  if (focusBeforeWalk_) ::SetFocus(nullptr);
}

void Form1::enableAfterWalk() {
  SetEnabled(true);
  HWND focus = focusBeforeWalk_;
  focusBeforeWalk_ = nullptr;
  if (focus && IsWindow(focus) && IsChild(hWnd(), focus) && !GetFocus()) ::SetFocus(focus);
}

Form1& form1() {
  static Form1* form = new Form1;  // lives until the program ends
  return *form;
}

startup::MainWindowLink form1Link() {
  return {[]() -> tk::TextBox& { return form1().startupPart.kvIns; }, [] { form1().Show(); }};
}

}  // namespace dorvane
