// The status readout on the real main window: Form2.Timer3 every 110 ms,
// the text holder Form2.Command1, and Label26, Label25 and Label27 of Form1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "dorvane/sysinfo/readout.h"
#include "tests/support/main_window.h"
#include "tests/support/toolkit_env.h"
#include "tests/sysinfo/sysinfo_test_support.h"
#include "dorvane/sysinfo/xcopy1.h"

using namespace dorvane;
using namespace dorvane::sysinfo;

namespace {

constexpr DWORDLONG kMB = 1048576;

struct Figures : SystemFigures {
  DWORDLONG avail = 128 * kMB, total = 512 * kMB;
  bool userRead = true;
  std::wstring user = L"mara";
  BOOL MemoryStatus(MEMORYSTATUSEX* s) override {
    s->ullAvailPhys = avail;
    s->ullTotalPhys = total;
    return TRUE;
  }
  BOOL UserName(wchar_t* buffer, DWORD* size) override {
    if (!userRead) return FALSE;
    user.copy(buffer, user.size());
    buffer[user.size()] = 0;
    *size = static_cast<DWORD>(user.size() + 1);
    return TRUE;
  }
};

const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE);

// One window for all tests; the readout's own timer ticks only when a test
// moves the clock on.
class Readout : public testsupport::MainWindowSuite<> {
 protected:
  void SetUp() override { boxes_ = std::make_unique<tk::MsgBoxScript>(); }
  void TearDown() override { boxes_.reset(); }

  static StatusStrip& strip() { return form1().statusStrip; }
  static StatusReadout& readout() { return form2().readout; }

  std::unique_ptr<tk::MsgBoxScript> boxes_;
};
}  // namespace

// First, before any tick: the design captions stand.
TEST_F(Readout, DesignCaptionsUntilTheFirstTick) {
  EXPECT_EQ(L"Label26", strip().Label26.Caption());
  EXPECT_EQ(L"Label27", strip().Label27.Caption());
  EXPECT_EQ(L"Label25", strip().Label25.Caption());
  EXPECT_TRUE(IsWindowVisible(strip().Label26.hWnd()));
  EXPECT_TRUE(IsWindowVisible(strip().Label27.hWnd()));
  EXPECT_FALSE(IsWindowVisible(strip().Label25.hWnd())) << "the memory label is never shown";
  EXPECT_TRUE(readout().Timer3.Running());
  EXPECT_EQ(110u, readout().Timer3.Interval());
  EXPECT_EQ(L"", readout().Command1.Caption());
  // The boxes sit at the bottom of the window, either side of the counts.
  RECT window, left, right;
  GetWindowRect(form1().hWnd(), &window);
  GetWindowRect(form1().Get<tk::PictureBox>(L"Picture3").hWnd(), &left);
  GetWindowRect(form1().Get<tk::PictureBox>(L"Picture5").hWnd(), &right);
  EXPECT_EQ(window.left, left.left);
  EXPECT_EQ(window.top + tk::TwipsToPixelsY(8160), left.top);
  EXPECT_EQ(window.left + tk::TwipsToPixelsX(9360), right.left);

  Figures figures;
  UseSystemFigures useFigures(figures);
  sysinfo_test::FakeSockets sockets;
  xcopy1::UseSockets useSockets(sockets);
  window_->clock.Advance(109);
  EXPECT_EQ(L"Label26", strip().Label26.Caption()) << "the first tick comes 110 ms after the load";
  window_->clock.Advance(1);
  EXPECT_EQ(L"Computer Name: fakehost", strip().Label26.Caption());
  const std::wstring memory = L"RAM: 128 MB of 512 MB   [75.00% in used]";
  EXPECT_EQ(memory, readout().Command1.Caption());
  EXPECT_EQ(memory, strip().Label25.Caption());
  EXPECT_EQ(L"Your Domain:  mara", readout().Command1.Tag());
  EXPECT_EQ(L"Your Domain:  mara", strip().Label27.Caption());
  EXPECT_EQ(1, sockets.startups);
  EXPECT_EQ(1, sockets.cleanups) << "nothing stays open between ticks";

  // Every tick asks afresh.
  figures.avail = 64 * kMB;
  figures.userRead = false;
  sockets.name = "otherhost";
  window_->clock.Advance(110);
  EXPECT_EQ(L"Computer Name: otherhost", strip().Label26.Caption());
  EXPECT_EQ(L"RAM: 064 MB of 512 MB   [87.50% in used]", strip().Label25.Caption());
  EXPECT_EQ(L"You are not logged in", strip().Label27.Caption());
  EXPECT_EQ(2, sockets.startups);
  EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(Readout, ThePlatformsHostName) {
  window_->clock.Advance(110);
  const std::wstring host = xcopy1::hostName();
  ASSERT_FALSE(host.empty());
  EXPECT_EQ(L"Computer Name: " + host, strip().Label26.Caption());
  EXPECT_EQ(0u, strip().Label25.Caption().rfind(L"RAM: ", 0)) << sysinfo_test::Narrow(strip().Label25.Caption());
  EXPECT_TRUE(boxes_->Shown().empty());
}

// Windows Sockets failing lastingly: one box at a time, however many ticks
// fall while it stands open; the memory and user texts go on.
TEST_F(Readout, ALastingSocketFailureShowsOneBoxAtATime) {
  Figures figures;
  UseSystemFigures useFigures(figures);
  sysinfo_test::FakeSockets sockets;
  sockets.startupResult = WSASYSNOTREADY;
  xcopy1::UseSockets useSockets(sockets);
  std::wstring computerWhileOpen, userWhileOpen;
  int startupsWhileOpen = -1;
  boxes_->Answer(IDOK, [&] {
    figures.user = L"ines";
    window_->clock.Advance(110 * 5);
    computerWhileOpen = strip().Label26.Caption();
    userWhileOpen = strip().Label27.Caption();
    startupsWhileOpen = sockets.startups;
  });
  window_->clock.Advance(110);
  ASSERT_EQ(1u, boxes_->Shown().size()) << "five ticks while the box stood open added none";
  EXPECT_EQ(L"The 32-bit Windows Socket is not responding.", boxes_->Shown()[0].prompt);
  EXPECT_EQ(1, startupsWhileOpen) << "the ticks did not ask for the name";
  EXPECT_EQ(L"Computer Name: ", computerWhileOpen);
  EXPECT_EQ(L"Your Domain:  ines", userWhileOpen) << "the user text went on";
  EXPECT_EQ(L"Computer Name: ", strip().Label26.Caption());
  // Once it is answered the next tick asks again.
  window_->clock.Advance(110);
  EXPECT_EQ(2u, boxes_->Shown().size());
}
