// The start-up chain in-process: the usage arithmetic and the agreement's
// wording, then the real forms on real windows with a hand-advanced clock:
// the splash's steps and hand-over, the first-use record on drive C: of the
// test prefix, the agreement's controls and keys, Accept and the About box,
// and later starts computing the usage text from records of chosen ages.
// Web addresses the forms open reach the prefix's recording handler
// (scripts/url-recorder.sh), whose file the tests read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dorvane/startup/agreement.h"
#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "dorvane/startup/kvabout.h"
#include "dorvane/startup/kvload.h"
#include "dorvane/startup/kvterms.h"
#include "dorvane/textfiles/text_file.h"
#include "dorvane/startup/usage.h"
#include "tests/support/file_bytes.h"
#include "tests/support/text.h"
#include "tests/support/toolkit_env.h"

using namespace dorvane;
using namespace dorvane::startup;

namespace {

using testsupport::FileExists;
using testsupport::Narrow;
using testsupport::PumpFor;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

const wchar_t kOpenedUrls[] = L"C:\\opened-urls.txt";

void removeRecord() {
  SetFileAttributesW(kRecordPath, FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(kRecordPath);
}

// A record as the program writes it, whose date lies `daysAgo` days back.
std::string recordAged(long daysAgo, const std::wstring& line2 = L"Developer: quennick") {
  SYSTEMTIME today;
  GetLocalTime(&today);
  FILETIME ft;
  SystemTimeToFileTime(&today, &ft);
  ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
  t.QuadPart -= static_cast<ULONGLONG>(static_cast<LONGLONG>(daysAgo) * 864000000000LL);
  ft = {t.LowPart, t.HighPart};
  SYSTEMTIME day;
  FileTimeToSystemTime(&ft, &day);
  std::wstring text = std::wstring(DORVANE_WEB_ADDRESS) + L"\r\n" + line2 + L"\r\n" + DORVANE_SOCIAL_PAGE +
                      L"\r\nDorvane\r\n" + shortDateText(day) + L"\r\n";
  return textfiles::toAnsi(text);
}

// The lines the recording handler wrote (it runs as a process of its own,
// so the test waits for the count it expects).
std::vector<std::string> openedUrls(size_t expected, DWORD waitMs = 15000) {
  std::vector<std::string> lines;
  const DWORD end = GetTickCount() + waitMs;
  for (;;) {
    lines.clear();
    std::string all = ReadBytes(kOpenedUrls);
    size_t start = 0;
    for (size_t at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2)
      lines.push_back(all.substr(start, at - start));
    if (lines.size() >= expected || static_cast<LONG>(end - GetTickCount()) <= 0) return lines;
    PumpFor(20);
  }
}

struct WindowSearch {
  std::wstring name;
  int count;
};
BOOL CALLBACK countNamed(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<WindowSearch*>(lp);
  if (tk::WindowName(w) == s->name && IsWindowVisible(w)) ++s->count;
  return TRUE;
}
// Visible top-level windows of this thread with the toolkit name `name`.
int windowsNamed(const std::wstring& name) {
  WindowSearch search{name, 0};
  EnumThreadWindows(GetCurrentThreadId(), countNamed, reinterpret_cast<LPARAM>(&search));
  return search.count;
}

// As the program does at start-up: the chain's way on to the main window.
const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE, [] { linkMainWindow(form1Link()); });

}  // namespace

// --- usage text and agreement: no windows -----------------------------------

TEST(UsageText, YearsAndDaysFromTheTotal) {
  struct Row {
    std::optional<long> total;
    const wchar_t* text;
  };
  const Row rows[] = {
      {0, L"You are using this about 0 Year(s) , And 0 Day(s) (Total: 0 Days)"},
      {1, L"You are using this about 0 Year(s) , And 1 Day(s) (Total: 1 Days)"},
      {364, L"You are using this about 0 Year(s) , And 364 Day(s) (Total: 364 Days)"},
      {365, L"You are using this about 1 Year(s) , And 0 Day(s) (Total: 365 Days)"},
      {400, L"You are using this about 1 Year(s) , And 35 Day(s) (Total: 400 Days)"},
      {729, L"You are using this about 1 Year(s) , And 364 Day(s) (Total: 729 Days)"},
      {730, L"You are using this about 2 Year(s) , And 0 Day(s) (Total: 730 Days)"},
      {-1, L"You are using this about -1 Year(s) , And 364 Day(s) (Total: -1 Days)"},
      {-10, L"You are using this about -1 Year(s) , And 355 Day(s) (Total: -10 Days)"},
      {-365, L"You are using this about -1 Year(s) , And 0 Day(s) (Total: -365 Days)"},
      {-366, L"You are using this about -2 Year(s) , And 364 Day(s) (Total: -366 Days)"},
      {std::nullopt, L"You are using this about 0 Year(s) , And 0 Day(s) (Total:  Days)"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Narrow(r.text), Narrow(usageText(r.total))) << "total " << (r.total ? *r.total : 99999);
}

TEST(UsageText, DaysSinceADateText) {
  SYSTEMTIME today = {};
  today.wYear = 2026; today.wMonth = 12; today.wDay = 20; today.wHour = 23; today.wMinute = 59;
  auto date = [](int y, int m, int d) {
    SYSTEMTIME s = {};
    s.wYear = static_cast<WORD>(y); s.wMonth = static_cast<WORD>(m); s.wDay = static_cast<WORD>(d);
    return shortDateText(s);
  };
  EXPECT_EQ(0, daysSince(date(2026, 12, 20), today).value_or(-99999));
  EXPECT_EQ(365, daysSince(date(2025, 12, 20), today).value_or(-99999));
  EXPECT_EQ(1034, daysSince(date(2024, 2, 20), today).value_or(-99999)) << "with 29 February 2024";
  EXPECT_EQ(-10, daysSince(date(2026, 12, 30), today).value_or(-99999));
  EXPECT_EQ(46405, daysSince(date(1899, 12, 1), today).value_or(-99999)) << "before the date values' zero";
  for (const wchar_t* bad : {L"", L"Dorvane", L"https://www.kelvarin.example/", L"31/31/31"})
    EXPECT_FALSE(daysSince(bad, today).has_value()) << Narrow(bad);
}

TEST(Agreement, ThirtySevenLinesOfOurOwn) {
  const std::wstring text = agreementText();
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(L"\r\n", start)) != std::wstring::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(text.size(), start) << "every line ends with CR LF, the last one too";
  ASSERT_EQ(37u, lines.size());
  EXPECT_NEAR(4170.0, static_cast<double>(text.size()), 60.0);
  EXPECT_EQ("BY USING THE SOFTWARE, YOU ACCEPT THESE TERMS.  IF YOU DO NOT ACCEPT THEM, DO NOT USE THE SOFTWARE.",
            Narrow(lines.back()));
  int equalsRows = 0;
  for (const auto& l : lines) equalsRows += !l.empty() && l.find_first_not_of(L'=') == std::wstring::npos;
  EXPECT_EQ(2, equalsRows) << "the signature block stands between two rows of equals signs";
  for (const wchar_t* part : {DORVANE_WEB_ADDRESS, DORVANE_SOCIAL_PAGE, L"quennick", L"Kelvarin", L"LICENCE",
                              L"NO WARRANTY", L"LIABILITY", L"non-commercial"})
    EXPECT_NE(std::wstring::npos, text.find(part)) << Narrow(part);
}

// --- the forms ---------------------------------------------------------------

class StartupChain : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_unique<tk::ManualClock>();
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    DeleteFileW(kOpenedUrls);
  }
  void TearDown() override {
    kvAbout().Unload();
    kvTerms().Unload();
    kvLoad().Unload();
    boxes_.reset();
    clock_.reset();
  }
  // Runs the splash to its hand-over, one tick at a time.
  void runSplash() {
    kvLoad().Show();
    for (int step = 1; step <= 560 && kvLoad().IsLoaded(); ++step) clock_->Advance(1);
    ASSERT_FALSE(kvLoad().IsLoaded());
  }
  std::string shownBoxes() const {
    std::string all;
    for (const auto& b : boxes_->Shown()) all += "[" + Narrow(b.title) + ": " + Narrow(b.prompt) + "]";
    return all;
  }
  std::unique_ptr<tk::ManualClock> clock_;
  std::unique_ptr<tk::MsgBoxScript> boxes_;
};

// The three forms as designed: borderless, their sizes, and the splash alone
// with a taskbar button (unowned, which gives it one without WS_EX_APPWINDOW).
TEST_F(StartupChain, FormsStandAsDesigned) {
  struct Row {
    tk::Form* form;
    int widthTwips, heightTwips;
    const wchar_t* caption;
    bool inTaskbar;
  };
  const Row rows[] = {
      {&kvLoad(), 5685, 3660, DORVANE_TITLE, true},
      {&kvAbout(), 11865, 5970, L"Form3", false},
  };
  for (const Row& r : rows) {
    HWND w = r.form->hWnd();
    RECT rc;
    GetWindowRect(w, &rc);
    EXPECT_EQ(tk::TwipsToPixelsX(r.widthTwips), rc.right - rc.left) << Narrow(r.form->Name());
    EXPECT_EQ(tk::TwipsToPixelsY(r.heightTwips), rc.bottom - rc.top) << Narrow(r.form->Name());
    EXPECT_EQ(0, GetWindowLongW(w, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME)) << Narrow(r.form->Name());
    EXPECT_EQ(0, GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_APPWINDOW) << Narrow(r.form->Name());
    EXPECT_EQ(r.inTaskbar, GetWindow(w, GW_OWNER) == nullptr) << Narrow(r.form->Name());
    EXPECT_EQ(Narrow(r.caption), Narrow(r.form->Caption()));
    r.form->Unload();
  }
  removeRecord();
  KvTerms& terms = kvTerms();
  terms.Load();  // a first start: it stays loaded
  RECT rc;
  GetWindowRect(terms.hWnd(), &rc);
  EXPECT_EQ(tk::TwipsToPixelsX(8985), rc.right - rc.left);
  EXPECT_EQ(tk::TwipsToPixelsY(10485), rc.bottom - rc.top);
  EXPECT_EQ(L"Form1", terms.Caption());
  EXPECT_NE(nullptr, GetWindow(terms.hWnd(), GW_OWNER)) << "not in the taskbar";
  EXPECT_FALSE(terms.Text2.Visible() || terms.Text3.Visible() || terms.lstEmployee.Visible());
}

TEST_F(StartupChain, SplashStepsCaptionsAndHandsOverAt560) {
  removeRecord();  // a first start: the agreement stays on screen after the hand-over
  const std::wstring logs = tk::App::Path() + L"\\Logs";
  RemoveDirectoryW(logs.c_str());
  KvLoad& splash = kvLoad();
  splash.Show();
  EXPECT_TRUE(FileExists(logs)) << "the Logs folder beside the program";
  EXPECT_EQ(L"Loading Program..", splash.Label3.Caption());
  EXPECT_EQ(-2800, splash.Picture2.Left());

  // The window is the triangle (300,200), (0,0), (500,0), cut by its right edge.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(ERROR, GetWindowRgn(splash.hWnd(), region));
  EXPECT_TRUE(PtInRegion(region, 250, 5));
  EXPECT_TRUE(PtInRegion(region, 370, 20)) << "right of the window's middle, near the top";
  EXPECT_TRUE(PtInRegion(region, 300, 195));
  EXPECT_FALSE(PtInRegion(region, 20, 150)) << "below the left edge of the triangle";
  EXPECT_FALSE(PtInRegion(region, 370, 180));
  DeleteObject(region);

  struct Change {
    int step;
    std::wstring caption;
  };
  std::vector<Change> changes;
  int step = 0;
  splash.Label3.Change = [&] { changes.push_back({step, splash.Label3.Caption()}); };
  int handOver = 0;
  for (step = 1; step <= 600 && !handOver; ++step) {
    clock_->Advance(1);
    if (!splash.IsLoaded()) handOver = step;
    else EXPECT_EQ(-2800 + 5 * step, splash.Picture2.Left()) << "step " << step;
  }
  splash.Label3.Change = nullptr;
  EXPECT_EQ(560, handOver);
  const std::vector<std::pair<int, std::string>> expected = {{440, "Verifying License.."},
                                                             {460, "Freeware..."},
                                                             {480, "Loading Resources..."},
                                                             {500, "Starting Program..."},
                                                             {560, "System Ready.."}};
  ASSERT_EQ(expected.size(), changes.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, changes[i].step);
    EXPECT_EQ(expected[i].second, Narrow(changes[i].caption));
  }
  EXPECT_TRUE(kvTerms().IsLoaded() && kvTerms().Visible()) << "the agreement stands after a first start";
  EXPECT_EQ("", shownBoxes()) << "no message at all";

  // A second run finds the Logs folder and says nothing either.
  kvTerms().Unload();
  removeRecord();
  runSplash();
  EXPECT_EQ("", shownBoxes());
}

TEST_F(StartupChain, FirstStartWritesTheRecordAndShowsTheAgreement) {
  removeRecord();
  RemoveDirectoryW(kRecordSubfolder);
  RemoveDirectoryW(kRecordFolder);
  KvTerms& terms = kvTerms();
  terms.Show();
  ASSERT_TRUE(terms.Visible());
  const std::string expected = textfiles::toAnsi(recordText(todayText()) + L"\r\n");
  EXPECT_EQ(expected, ReadBytes(kRecordPath)) << "five lines in one write, ANSI, ended by CR LF";
  EXPECT_EQ(5, std::count(expected.begin(), expected.end(), '\n'));

  EXPECT_EQ(agreementText(), terms.Text1.Text());
  EXPECT_EQ(L"E&xit", terms.Command1.Caption());
  EXPECT_EQ(0, terms.Check1.Value());
  std::vector<std::wstring> order;
  for (tk::Control* c : terms.TabOrder()) order.push_back(c->Name());
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ((std::vector<std::wstring>{L"Command1", L"Check1", L"Text1"}),
            std::vector<std::wstring>(order.begin(), order.begin() + 3));
  PumpFor(50);
  EXPECT_EQ(terms.Command1.hWnd(), GetFocus()) << "the button holds the focus";
  EXPECT_TRUE(terms.Text2.Text().empty() && terms.Text3.Text().empty());

  // Keys typed into the agreement change nothing; its focus moves on at once.
  HWND text = terms.Text1.hWnd();
  for (WPARAM ch : {WPARAM('a'), WPARAM('\b'), WPARAM(' '), WPARAM('\r'), WPARAM(0x16) /* Ctrl+V */})
    SendMessageW(text, WM_CHAR, ch, 1);
  SendMessageW(text, WM_KEYDOWN, VK_DELETE, 1);
  SendMessageW(text, WM_CLEAR, 0, 0);
  SendMessageW(text, WM_PASTE, 0, 0);
  PumpFor(20);
  EXPECT_EQ(agreementText(), terms.Text1.Text());
  SetFocus(text);
  PumpFor(20);
  EXPECT_EQ(terms.Command1.hWnd(), GetFocus()) << "a click into the agreement leaves the focus on the button";

  // Tick and untick: the button follows the box.
  terms.Check1.SetValue(1);
  EXPECT_EQ(L"Ac&cept", terms.Command1.Caption());
  terms.Check1.SetValue(0);
  EXPECT_EQ(L"E&xit", terms.Command1.Caption());
  SendMessageW(terms.Check1.hWnd(), BM_CLICK, 0, 0);  // a user's click on the box
  EXPECT_EQ(1, terms.Check1.Value());
  EXPECT_EQ(L"Ac&cept", terms.Command1.Caption());
  EXPECT_TRUE(FileExists(kRecordPath));
}

TEST_F(StartupChain, AcceptOpensTheTermsPageAndTheMainWindowWithAnEmptyAboutLine) {
  removeRecord();
  KvTerms& terms = kvTerms();
  terms.Show();
  terms.Check1.SetValue(1);
  terms.Command1.Press();
  EXPECT_FALSE(terms.IsLoaded());
  ASSERT_TRUE(form1().IsLoaded());
  EXPECT_TRUE(form1().Visible());
  EXPECT_EQ(L"", form1().startupPart.kvIns.Text());
  EXPECT_TRUE(FileExists(kRecordPath)) << "Accept keeps the record";
  EXPECT_EQ(std::vector<std::string>{Narrow(DORVANE_ACCEPTANCE_PAGE)}, openedUrls(1));

  // About: one box however often it is clicked, with the run's empty line.
  form1().startupPart.Command6.Press();
  form1().startupPart.Command6.Press();
  ASSERT_TRUE(kvAbout().IsLoaded());
  EXPECT_EQ(1, windowsNamed(L"kvAbout"));
  EXPECT_EQ(L"", kvAbout().Label1.Caption());
  for (int i = 0; i < 100 && GetFocus() != kvAbout().Command1.hWnd(); ++i) PumpFor(10);
  HWND front = GetForegroundWindow();
  wchar_t cls[64] = L"";
  GetClassNameW(front, cls, 64);
  EXPECT_EQ(kvAbout().Command1.hWnd(), GetFocus())
      << "Close holds the focus; the foreground window is " << front << " of class " << Narrow(cls) << " named "
      << Narrow(tk::WindowName(front));
  kvAbout().Label2.RaiseClick();
  EXPECT_EQ((std::vector<std::string>{Narrow(DORVANE_ACCEPTANCE_PAGE), Narrow(DORVANE_WEB_ADDRESS)}),
            openedUrls(2));
  EXPECT_TRUE(kvAbout().Visible()) << "the box stays open after the address";
  kvAbout().Command1.Press();
  EXPECT_FALSE(kvAbout().IsLoaded());
}

// Later starts: the agreement hands over inside its own load and is never
// shown; Form1 stays up between the cases, as it would across starts.
TEST_F(StartupChain, LaterStartsComputeTheUsageTextFromTheRecord) {
  struct Row {
    std::string record;
    const wchar_t* usage;
  };
  const Row rows[] = {
      {recordAged(0), L"You are using this about 0 Year(s) , And 0 Day(s) (Total: 0 Days)"},
      {recordAged(365), L"You are using this about 1 Year(s) , And 0 Day(s) (Total: 365 Days)"},
      {recordAged(729), L"You are using this about 1 Year(s) , And 364 Day(s) (Total: 729 Days)"},
      {recordAged(730), L"You are using this about 2 Year(s) , And 0 Day(s) (Total: 730 Days)"},
      {recordAged(-10), L"You are using this about -1 Year(s) , And 355 Day(s) (Total: -10 Days)"},
      // A comma in line 2 shifts the items: the fifth is no longer the date.
      {recordAged(3, L"Developer: quennick, tester"), L"You are using this about 0 Year(s) , And 0 Day(s) (Total:  Days)"},
      {"https://www.kelvarin.example/\r\nDeveloper: quennick\r\n", L"You are using this about 0 Year(s) , And 0 Day(s) (Total:  Days)"},
      {"", L"You are using this about 0 Year(s) , And 0 Day(s) (Total:  Days)"},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(WriteBytes(kRecordPath, r.record)) << Narrow(kRecordPath);
    kvTerms().Show();
    EXPECT_FALSE(kvTerms().IsLoaded()) << "the agreement is never seen on a later start";
    EXPECT_EQ(Narrow(r.usage), Narrow(form1().startupPart.kvIns.Text()));
    EXPECT_EQ(r.record, ReadBytes(kRecordPath)) << "the record is never rewritten";
  }
  EXPECT_TRUE(form1().Visible());
  EXPECT_EQ(0, windowsNamed(L"kvTerms"));
}

TEST_F(StartupChain, AboutShowsTheUsageAndKeepsItsLineAcrossARefresh) {
  ASSERT_TRUE(WriteBytes(kRecordPath, recordAged(400))) << Narrow(kRecordPath);
  const std::wstring usage = L"You are using this about 1 Year(s) , And 35 Day(s) (Total: 400 Days)";
  runSplash();  // the whole chain: splash, agreement unseen, main window
  ASSERT_TRUE(form1().Visible());
  form1().startupPart.Command6.Press();
  EXPECT_EQ(usage, kvAbout().Label1.Caption());

  // A refresh of the main window reloads it with an empty kvIns; the open box
  // keeps what it showed, a box opened afresh shows the empty line.
  form1().Unload();
  form1().Show();
  EXPECT_EQ(L"", form1().startupPart.kvIns.Text());
  EXPECT_TRUE(kvAbout().Visible());
  EXPECT_EQ(usage, kvAbout().Label1.Caption());
  kvAbout().Command1.Press();
  form1().startupPart.Command6.Press();
  EXPECT_EQ(L"", kvAbout().Label1.Caption());
}
