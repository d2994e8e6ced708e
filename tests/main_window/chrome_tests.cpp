// The main window's start-up content and chrome, on the real windows: the
// welcome lines (with the host name through the real or a failing wsock32),
// the layered fade-in, rel and the refresh, the hot spots, Exit and Help, the
// title pulse on Form2's timer and the drag on the title strip. Time is a
// hand-advanced clock; message boxes are scripted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "dorvane/sysinfo/xcopy1.h"
#include "dorvane/sysinfo/xcopy1_sockets.h"
#include "tests/support/main_window.h"
#include "tests/support/text.h"
#include "tests/support/toolkit_session.h"

using namespace dorvane;
using namespace dorvane::sysinfo;

namespace {

using testsupport::Entries;
using testsupport::Narrow;

// The welcome lines for a host name.
std::vector<std::wstring> welcome(const std::wstring& host) {
  // Twelve entries, the empty one included; LoadWritesTheWelcomeLinesThePathAndTheDriveCount
  // expects that number in Label4. An empty host gives "WELCOME !", so the blank before the host
  // name and the mark after it stay.
  return {L"WELCOME " + host + L"!",
          L"RUN THIS FILE IN ANY DRIVE",
          L"   Examples:",
          L"     C:/Tevrin Dorvane.exe",
          L"     D:/Tevrin Dorvane.exe",
          L"     E:/Tevrin Dorvane.exe",
          L"     F:/Tevrin Dorvane.exe",
          L"DONT RUN THIS FILE IN SUBFOLDERS OR FOLDERS",
          L"Make sure that ''Trawlbox.ocx'' is together with this application",
          L"",
          DORVANE_WEB_ADDRESS,
          DORVANE_EMAIL};
}

// The window's opacity as the window system holds it; -1 when it is not a
// layered window with an opacity.
int opacity(HWND w) {
  // -1 cannot be confused with an alpha, which lies in 0 to 255, so a fully transparent window (0)
  // and a window without an opacity stay distinct. The flags matter too: without LWA_ALPHA the
  // window has a colour key at most, and the alpha read back says nothing.
  if (!(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_LAYERED)) return -1;
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  if (!GetLayeredWindowAttributes(w, &key, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
  return alpha;
}

// Windows Sockets that start but cannot tell the host name.
struct NoHostName : xcopy1::Sockets {
  // Startup must succeed and fill in version 1.1 so that the routine gets past it; the failure
  // then comes from GetHostName, with LastError giving the code.
  int Startup(WORD, WSADATA* data) override {
    std::memset(data, 0, sizeof *data);
    data->wVersion = data->wHighVersion = 0x0101;
    data->iMaxSockets = 32;
    return 0;
  }
  int Cleanup() override { return 0; }
  int LastError() override { return WSAENETDOWN; }
  int GetHostName(char*, int) override { return SOCKET_ERROR; }
};

// Fixture holding one shown main window and one message-box script for each test. The script is
// made first and released last, so it covers boxes raised while the window loads or unloads.
class Chrome : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    window_ = std::make_unique<testsupport::ShownMainWindow>();
  }
  void TearDown() override {
    window_.reset();
    boxes_.reset();
  }
  // Moves the window's own clock. The default of 1 ms is one step of the fade-in; the pulse on
  // Form2 needs 110.
  void tick(unsigned ms = 1) { window_->clock.Advance(ms); }
  // The host name as the routine gives it here, outside the window.
  std::wstring hostName() {
    // The routine can raise a message box of its own when the name cannot be had, so a script
    // stands during this call as well.
    tk::MsgBoxScript quiet;
    return xcopy1::hostName();
  }

  std::unique_ptr<tk::MsgBoxScript> boxes_;
  std::unique_ptr<testsupport::ShownMainWindow> window_;
};

}  // namespace

TEST_F(Chrome, LoadWritesTheWelcomeLinesThePathAndTheDriveCount) {
  Form1& f = form1();
  const std::wstring host = hostName();
  EXPECT_FALSE(host.empty()) << "wsock32 names this computer";
  EXPECT_EQ(welcome(host), Entries(f.List1));
  EXPECT_EQ(tk::App::Path(), f.Text4.Text());
  EXPECT_EQ(std::to_wstring(f.Drive1.ListCount()), f.Get<tk::Label>(L"Label12").Caption());
  EXPECT_EQ(L"Tevrin Dorvane V2.0", f.lblTitle.Caption());
  EXPECT_EQ(0x00FFFFFFu, f.lblTitle.ForeColor()) << "white until the first pulse";
  EXPECT_TRUE(boxes_->Shown().empty());
  // Before any search the result count is the number of welcome lines.
  tick();
  EXPECT_EQ(L"12", f.Label4.Caption());
}

TEST_F(Chrome, WithoutAHostNameTheFirstLineIsWelcomeAndTheMark) {
  // The fixture has already loaded the form with the host name at hand. It must be unloaded, and
  // the failing sockets put in place, before Show loads it again; otherwise the load would not
  // meet the failure.
  form1().Unload();
  NoHostName sockets;
  // Declared after sockets and so destroyed before it: the replacement ends while the object it
  // refers to still exists.
  xcopy1::UseSockets use(sockets);
  form1().Show();
  EXPECT_EQ(welcome(L""), Entries(form1().List1));
  EXPECT_EQ(L"WELCOME !", form1().List1.List(0));
  ASSERT_EQ(1u, boxes_->Shown().size()) << "the host-name routine's own message, and nothing else";
  // A result of 0 means the prompt begins with this text; what follows it is left open.
  EXPECT_EQ(0u, boxes_->Shown()[0].prompt.find(L"Windows Sockets error ")) << Narrow(boxes_->Shown()[0].prompt);
}

TEST_F(Chrome, TheWindowFadesInByFivesToTwoHundredThirtyAndStaysThere) {
  Form1& f = form1();
  HWND w = f.hWnd();
  EXPECT_EQ(0, opacity(w)) << "fully transparent when first shown";
  EXPECT_TRUE(f.Timer2.Running());
  // 46 steps of 5 make 230, so tick 46 is the last to change the opacity and ticks 47 to 60 show
  // that it holds. The window's alpha and lngAlpha are compared at each tick, so neither can run
  // ahead of the other.
  for (int step = 1; step <= 60; ++step) {
    tick();
    const int expected = step <= 46 ? 5 * step : 230;
    ASSERT_EQ(expected, opacity(w)) << "tick " << step;
    ASSERT_EQ(expected, f.lngAlpha) << "tick " << step;
  }
  EXPECT_FALSE(f.Timer2.Running()) << "the fade stops at 230";
  EXPECT_EQ(L"230", f.Label1.Tag());
  tick(1000);
  EXPECT_EQ(230, opacity(w)) << "never above 230";
}

TEST_F(Chrome, RefreshReloadsTheWindowAndStandsAtTwoHundredThirtyAtOnce) {
  Form1& f = form1();
  Form2& host = form2();
  HWND hostWindow = host.hWnd();
  // Ten steps of 5 give 50, so the refresh interrupts a fade that is still running.
  tick(10);
  ASSERT_EQ(50, opacity(f.hWnd())) << "in the middle of the fade";
  // A found file, a selected path and a counter are planted here. The reload must wipe the first
  // two, while the counter on Form2 must survive; a freshly loaded Form2 would have an empty Tag.
  f.List1.Clear();
  f.List1.AddItem(L"C:\\found\\one.txt");
  f.Text3.SetText(L"C:\\found\\one.txt");
  host.SetTag(L"4");
  // Real time, not the hand-advanced clock. The figure is only printed, no limit is checked.
  const DWORD before = GetTickCount();
  f.Get<tk::Label>(L"Label16").RaiseClick();
  std::printf("[ figures ] refresh: %lu ms from the click to the window standing again\n",
              static_cast<unsigned long>(GetTickCount() - before));
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_TRUE(IsWindowVisible(f.hWnd()));
  EXPECT_EQ(230, opacity(f.hWnd())) << "a refresh jumps to 230";
  EXPECT_FALSE(f.Timer2.Running());
  EXPECT_EQ(welcome(hostName()), Entries(f.List1)) << "the results start over";
  EXPECT_EQ(L"", f.Text3.Text());
  EXPECT_EQ(std::to_wstring(f.Drive1.ListCount()), f.Get<tk::Label>(L"Label12").Caption());
  // Form2 lived on, with its pulse counter; the new title is white until the next pulse.
  EXPECT_EQ(hostWindow, host.RawWindow());
  EXPECT_EQ(L"4", host.Tag());
  EXPECT_EQ(0x00FFFFFFu, f.lblTitle.ForeColor());
  tick(200);
  EXPECT_EQ(230, opacity(f.hWnd()));
  EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(Chrome, RefreshListsADriveThatCameUpMeanwhile) {
  Form1& f = form1();
  const int before = f.Drive1.ListCount();
  // A new drive letter, as a removable medium would bring one.
  DWORD drives = GetLogicalDrives();
  wchar_t letter = 0;
  // Bit 0 of the mask is A, so P is bit 15. The first letter from P to Y whose bit is clear is
  // taken, and the loop ends as soon as one is found.
  for (wchar_t c = L'P'; c <= L'Y' && !letter; ++c)
    if (!(drives & (1u << (c - L'A')))) letter = c;
  ASSERT_NE(0, letter);
  const std::wstring name = {letter, L':'};
  wchar_t windowsFolder[MAX_PATH];
  GetWindowsDirectoryW(windowsFolder, MAX_PATH);
  // The letter is mapped to the Windows folder because that folder is sure to exist.
  ASSERT_TRUE(DefineDosDeviceW(0, name.c_str(), windowsFolder));
  f.Get<tk::Label>(L"Label16").RaiseClick();
  // The count and the search for the letter are stored first, the mapping is removed next, and the
  // checks come last. A failed check therefore cannot leave the drive letter behind for later
  // tests.
  const int after = f.Drive1.ListCount();
  bool found = false;
  for (int i = 0; i < after; ++i) found = found || towupper(f.Drive1.List(i)[0]) == letter;
  DefineDosDeviceW(DDD_REMOVE_DEFINITION, name.c_str(), nullptr);
  EXPECT_EQ(before + 1, after);
  EXPECT_TRUE(found) << Narrow(name);
  EXPECT_EQ(std::to_wstring(after), f.Get<tk::Label>(L"Label12").Caption());
}

TEST_F(Chrome, ExitAsksAndNoChangesNothing) {
  Form1& f = form1();
  tick(5);
  const std::vector<std::wstring> before = Entries(f.List1);
  for (const wchar_t* control : {L"Command2", L"Label36"}) {
    SCOPED_TRACE(Narrow(control));
    boxes_->Answer(IDNO);
    // The script keeps the boxes of both rounds, so each round compares with the number before its
    // own click: 0 to 1 for Command2, then 1 to 2 for Label36.
    const size_t shown = boxes_->Shown().size();
    if (std::wstring(control) == L"Command2") f.Get<tk::CommandButton>(control).Press();
    else f.Get<tk::Label>(control).RaiseClick();
    ASSERT_EQ(shown + 1, boxes_->Shown().size());
    const tk::MsgBoxRecord& box = boxes_->Shown().back();
    EXPECT_EQ(L"Exit now?", box.prompt);
    EXPECT_EQ(36, box.style);
    EXPECT_EQ(L"Confirm", box.title);
    EXPECT_FALSE(tk::Ended());
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_TRUE(IsWindowVisible(f.hWnd()));
    EXPECT_EQ(before, Entries(f.List1));
  }
}

TEST_F(Chrome, HelpHasTwoLinesEachEndedByALineBreak) {
  form1().Get<tk::CommandButton>(L"Command7").Press();
  ASSERT_EQ(1u, boxes_->Shown().size());
  const tk::MsgBoxRecord& box = boxes_->Shown()[0];
  EXPECT_EQ(L"Place this application in C:/, D:/ , E:/ or any other Drive together with the file "
            L"'Trawlbox.ocx'.\r\nDo not place this in any FOLDER or SUBFOLDER.\r\n",
            box.prompt);
  EXPECT_EQ(64, box.style);
  EXPECT_EQ(L"HELP", box.title);
}

TEST_F(Chrome, TheMinimiseHotSpotMinimisesTheWindow) {
  Form1& f = form1();
  f.Get<tk::Label>(L"Label37").RaiseClick();
  EXPECT_EQ(1, f.WindowState());
  EXPECT_TRUE(IsIconic(f.hWnd()));
  // Put back to normal so that the fixture does not unload a minimised window.
  f.SetWindowState(0);
}

TEST_F(Chrome, HotSpotsLieOverTheGlyphsOfTheTitleStrip) {
  Form1& f = form1();
  struct Spot { const wchar_t* name; int glyphLeft, glyphRight; } spots[] = {
      {L"Label37", 748, 772},  // the minimise glyph's frame in the strip
      {L"Label36", 800, 844},  // the close box
  };
  for (const Spot& s : spots) {
    RECT r;
    HWND w = f.Get<tk::Control>(s.name).hWnd();
    GetWindowRect(w, &r);
    // Treats the rectangle as two points and turns screen coordinates into the form's client
    // coordinates, the ones in which the glyph positions above are given.
    MapWindowPoints(HWND_DESKTOP, f.hWnd(), reinterpret_cast<POINT*>(&r), 2);
    const int middle = (r.left + r.right) / 2;
    EXPECT_GE(middle, s.glyphLeft) << Narrow(s.name);
    EXPECT_LE(middle, s.glyphRight) << Narrow(s.name);
    EXPECT_LT(r.top, 29) << Narrow(s.name) << " lies on the strip";
    // A click on the spot reaches the spot, not the window beneath.
    POINT inside = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // With no child at the point this call returns the form itself, and with another control on
    // top it returns that control; both fail the comparison.
    EXPECT_EQ(w, ChildWindowFromPointEx(f.hWnd(), inside, CWP_SKIPINVISIBLE)) << Narrow(s.name);
  }
}

TEST_F(Chrome, ThePulseRunsThroughTwelveColoursOnFormTwosTimer) {
  Form1& f = form1();
  Form2& host = form2();
  EXPECT_TRUE(host.Timer2.Running());
  EXPECT_EQ(110u, host.Timer2.Interval());
  EXPECT_EQ(L"", host.Tag());
  // Entry t - 1 is the colour after tick t. The thirteenth entry repeats the first to show the
  // cycle starting over. Some neighbours are equal, such as ticks 6 and 7 (both white), so there
  // only the counter proves that the tick took place.
  const COLORREF expected[13] = {0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xE0E0E0, 0xFFFFFF, 0xFFFFFF,
                                 0xE0E0E0, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0x000000};
  // The counter wraps at the twelfth tick: it goes from 11 to 0, not to 12, and the thirteenth
  // gives 1 again.
  const wchar_t* counter[13] = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"11", L"0", L"1"};
  for (int t = 1; t <= 13; ++t) {
    // The 110 ms are split into 109 and 1 to show that the pulse comes neither early nor late.
    // Until the last millisecond the title keeps the previous tick's colour; before tick 1, which
    // has no predecessor in the table, that is white.
    tick(109);
    ASSERT_EQ(t == 1 ? 0x00FFFFFFu : expected[t - 2], f.lblTitle.ForeColor()) << "before tick " << t;
    tick(1);
    EXPECT_EQ(expected[t - 1], f.lblTitle.ForeColor()) << "tick " << t;
    EXPECT_EQ(counter[t - 1], host.Tag()) << "tick " << t;
  }
}

TEST_F(Chrome, ADragOnTheTitleStripMovesTheWindow) {
  Form1& f = form1();
  HWND w = f.hWnd();
  auto place = [&] {
    RECT r;
    GetWindowRect(w, &r);
    return POINT{r.left, r.top};
  };
  // Each point is in the client coordinates of its target, so the one on the title counts from the
  // label's corner, not the form's.
  struct Drag { const char* name; HWND target; POINT from; bool moves; } drags[] = {
      {"on the strip", w, {300, 10}, true},
      {"on the maximise glyph", w, {786, 20}, true},
      {"on the title", f.lblTitle.hWnd(), {30, 8}, true},
      {"below the strip", w, {300, 40}, false},
  };
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.name);
    // Read anew for each case, since the cases before it have moved the window.
    const POINT start = place();
    // SendMessageW calls the window procedure directly and leaves the real pointer where it is, so
    // the positions exist only in the message parameters.
    SendMessageW(d.target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(d.from.x, d.from.y));
    // The pointer 40 pixels right and 25 down of where it was pressed.
    SendMessageW(d.target, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(d.from.x + 40, d.from.y + 25));
    // The release names the same client point as the move. Where the window has followed, that
    // point now lies another 40 and 25 pixels further on the screen, yet the window must not shift
    // a second time.
    SendMessageW(d.target, WM_LBUTTONUP, 0, MAKELPARAM(d.from.x + 40, d.from.y + 25));
    const POINT end = place();
    EXPECT_EQ(start.x + (d.moves ? 40 : 0), end.x);
    EXPECT_EQ(start.y + (d.moves ? 25 : 0), end.y);
    // After the release a move with no button held moves nothing.
    SendMessageW(d.target, WM_MOUSEMOVE, 0, MAKELPARAM(d.from.x + 90, d.from.y + 5));
    EXPECT_EQ(end.x, place().x);
    // A capture kept after the release would go on drawing mouse input to the window that held it.
    EXPECT_EQ(nullptr, GetCapture());
  }
}

TEST_F(Chrome, TheFormsGetTheTahomaTheyAskFor) {
  Form1& f = form1();
  HDC dc = GetDC(f.hWnd());
  for (tk::Control* c : {static_cast<tk::Control*>(&f.Text4), static_cast<tk::Control*>(&f.List1)}) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(c->hWnd(), WM_GETFONT, 0, 0));
    ASSERT_NE(nullptr, font);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    // Gives the face the system really selected into the device context. The font's own
    // description would still say Tahoma when a substitute is drawn in its place.
    GetTextFaceW(dc, LF_FACESIZE, face);
    // The control's font is taken out again before the next one is selected and before the device
    // context is released.
    SelectObject(dc, old);
    EXPECT_STREQ(L"Tahoma", face) << Narrow(c->Name()) << ": install fonts-wine (scripts/setup.sh)";
  }
  ReleaseDC(f.hWnd(), dc);
}
