// The status readout: its texts in the user's locale, and whole ticks on a
// stand-in for the platform's figures and on real controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "dorvane/sysinfo/readout.h"
#include "tests/sysinfo/sysinfo_test_support.h"
#include "dorvane/sysinfo/xcopy1.h"

using dorvane::sysinfo::ReadoutTargets;
using sysinfo_test::FakeSockets;
using sysinfo_test::Narrow;
using sysinfo_test::Prompts;

namespace {

constexpr DWORDLONG kMB = 1048576;

// True only for the exact value "de_DE"; "de_DE.UTF-8" or an unset variable counts as not German.
// The null check comes first because a std::string cannot be built from a null pointer.
bool German() {
  const char* loc = std::getenv("DORVANE_TEST_LOCALE");
  return loc && std::string(loc) == "de_DE";
}

// The text with the user's separators: "," and "." swap under German.
std::wstring Localised(std::wstring english) {
  if (!German()) return english;
  // Both swaps happen in one pass. Two replacements in a row would turn the first one's results
  // back: "2,048 MB [75.00%" must become "2.048 MB [75,00%".
  for (wchar_t& c : english) c = c == L',' ? L'.' : c == L'.' ? L',' : c;
  return english;
}

struct FakeFigures : dorvane::sysinfo::SystemFigures {
  DWORDLONG avail = 128 * kMB, total = 512 * kMB;
  bool userRead = true;
  std::wstring user = L"mara";
  DWORD lengthGiven = 0, sizeGiven = 0;
  bool bufferAllNul = false;
  bool memoryRead = true;
  BOOL MemoryStatus(MEMORYSTATUSEX* s) override {
    lengthGiven = s->dwLength;
    if (!memoryRead) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    s->ullAvailPhys = avail;
    s->ullTotalPhys = total;
    return TRUE;
  }
  BOOL UserName(wchar_t* buffer, DWORD* size) override {
    sizeGiven = *size;
    bufferAllNul = std::wstring(buffer, *size) == std::wstring(*size, L'\0');
    if (!userRead) return FALSE;
    std::wstring withGarbage = user + L'\0' + L"garbage";
    withGarbage.copy(buffer, withGarbage.size());
    *size = static_cast<DWORD>(user.size() + 1);
    return TRUE;
  }
};

// Targets that keep what the tick wrote, in order.
struct Recorded {
  // The labels start with their own names and the holders empty, so a label that no tick wrote can
  // be told from one that was written.
  std::wstring computerName = L"Label26", holderCaption, memoryLabel = L"Label25", holderTag,
               userLabel = L"Label27";
  std::vector<std::string> order;
  // The functions capture this, so the Recorded object must outlive them and stay where it is.
  // Only writes are entered in order; the two read-backs leave no trace there.
  ReadoutTargets Targets() {
    return {
        [this](const std::wstring& s) { computerName = s; order.push_back("computer"); },
        [this](const std::wstring& s) { holderCaption = s; order.push_back("memory holder"); },
        [this] { return holderCaption; },
        [this](const std::wstring& s) { memoryLabel = s; order.push_back("memory label"); },
        [this](const std::wstring& s) { holderTag = s; order.push_back("user holder"); },
        [this] { return holderTag; },
        [this](const std::wstring& s) { userLabel = s; order.push_back("user label"); },
    };
  }
};

}  // namespace

TEST(ReadoutText, MemoryFiguresWithTheUsersSeparators) {
  struct Row { DWORDLONG avail, total; const wchar_t* english; } rows[] = {
      {128 * kMB, 512 * kMB, L"RAM: 128 MB of 512 MB   [75.00% in used]"},
      {64 * kMB, 512 * kMB, L"RAM: 064 MB of 512 MB   [87.50% in used]"},
      // 2047.6 MB rounds up; what a 32-bit process is told at most, too.
      {512 * kMB, 2147064218, L"RAM: 512 MB of 2,048 MB   [75.00% in used]"},
      {2147483647, 2147483647, L"RAM: 2,048 MB of 2,048 MB   [0.00% in used]"},
      // Past what 32 bits hold: a 24 GB machine, a 4 GB one, a terabyte.
      {6144 * kMB, 24576 * kMB, L"RAM: 6,144 MB of 24,576 MB   [75.00% in used]"},
      {4096 * kMB, 4096 * kMB, L"RAM: 4,096 MB of 4,096 MB   [0.00% in used]"},
      {262144 * kMB, 1048576 * kMB, L"RAM: 262,144 MB of 1,048,576 MB   [75.00% in used]"},
      // Halves away from zero: 2.5 MB and 1.5 MB round up.
      {3 * kMB / 2, 5 * kMB / 2, L"RAM: 002 MB of 003 MB   [40.00% in used]"},
      {0, 1000 * kMB, L"RAM: 000 MB of 1,000 MB   [100.00% in used]"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Localised(r.english), dorvane::sysinfo::memoryText(r.avail, r.total)) << Narrow(r.english);
  }
}

TEST(ReadoutText, NoTotalMemoryIsDivisionByZero) {
  // Caught by hand because the error's number matters as well as its type.
  try {
    dorvane::sysinfo::memoryText(0, 0);
    FAIL() << "no error";
  } catch (const tk::Error& e) {
    EXPECT_EQ(11, e.number);
  }
}

TEST(ReadoutText, ComputerAndUserTexts) {
  EXPECT_EQ(L"Computer Name: deskpc", dorvane::sysinfo::computerNameText(L"deskpc"));
  EXPECT_EQ(L"Computer Name: ", dorvane::sysinfo::computerNameText(L""));
  EXPECT_EQ(L"Your Domain:  mara", dorvane::sysinfo::userText(true, L"mara"));
  EXPECT_EQ(L"You are not logged in", dorvane::sysinfo::userText(false, L"mara"));
}

TEST(ReadoutText, PlatformCallsGetTheirBuffers) {
  FakeFigures figures;
  dorvane::sysinfo::UseSystemFigures use(figures);
  EXPECT_EQ(Localised(L"RAM: 128 MB of 512 MB   [75.00% in used]"), dorvane::sysinfo::currentMemoryText());
  EXPECT_EQ(sizeof(MEMORYSTATUSEX), figures.lengthGiven);
  EXPECT_EQ(L"Your Domain:  mara", dorvane::sysinfo::currentUserText());
  EXPECT_EQ(1024u, figures.sizeGiven);
  EXPECT_TRUE(figures.bufferAllNul);
  figures.user = L"J\u00f6rg \u738b";  // outside the ANSI code page: the wide call keeps it
  EXPECT_EQ(L"Your Domain:  J\u00f6rg \u738b", dorvane::sysinfo::currentUserText());
  figures.userRead = false;
  EXPECT_EQ(L"You are not logged in", dorvane::sysinfo::currentUserText());
}

TEST(ReadoutText, TheRealUserAndMemory) {
  wchar_t name[1024] = {};
  DWORD size = 1024;
  ASSERT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(std::wstring(L"Your Domain:  ") + name, dorvane::sysinfo::currentUserText());
  std::wstring memory = dorvane::sysinfo::currentMemoryText();
  // Only the fixed parts are compared, since free memory can change from one moment to the next
  // and the separators depend on the locale.
  EXPECT_EQ(0u, memory.find(L"RAM: ")) << Narrow(memory);
  EXPECT_NE(std::wstring::npos, memory.find(L" MB   [")) << Narrow(memory);
  EXPECT_NE(std::wstring::npos, memory.find(L"% in used]")) << Narrow(memory);
}

// The total in the readout is the machine's whole memory as the Linux kernel
// counts it (MemTotal of /proc/meminfo, which Wine reports), not a figure
// capped at what 32 bits or a 32-bit process's address space hold.
TEST(ReadoutText, TheTotalIsTheSystemsOwnFigure) {
  FILE* meminfo = _wfopen(L"Z:\\proc\\meminfo", L"rb");
  if (!meminfo) GTEST_SKIP() << "no Z:\\proc\\meminfo in this prefix to compare with";
  unsigned long long totalKiB = 0;
  char line[256];
  while (fgets(line, sizeof line, meminfo))
    if (sscanf(line, "MemTotal: %llu kB", &totalKiB) == 1) break;
  fclose(meminfo);
  ASSERT_GT(totalKiB, 0u);
  const double totalMB = static_cast<double>(totalKiB) / 1024.0;
  const std::wstring memory = dorvane::sysinfo::currentMemoryText();
  // The figure after " of ", read back in the user's separators.
  const size_t of = memory.find(L" of ");
  ASSERT_NE(std::wstring::npos, of) << Narrow(memory);
  std::wstring digits;
  for (size_t i = of + 4; i < memory.size() && memory[i] != L' '; ++i)
    if (iswdigit(memory[i])) digits += memory[i];
  const double shown = std::stod(digits);
  EXPECT_NEAR(totalMB, shown, 1.0) << Narrow(memory);
  if (totalMB > 2048.5) {
    EXPECT_GT(shown, 2048.0) << "capped at 2 GB: " << Narrow(memory);
  }
}

TEST(ReadoutText, AFailedMemoryQueryRaisesTheSystemsError) {
  FakeFigures figures;
  figures.memoryRead = false;
  dorvane::sysinfo::UseSystemFigures use(figures);
  try {
    dorvane::sysinfo::currentMemoryText();
    FAIL() << "no error";
  } catch (const tk::Error& e) {
    EXPECT_NE(0, e.number);
  }
}

// The stand-ins a tick runs against, in use while the object lives, and the
// boxes it shows.
struct Fakes {
  FakeSockets sockets;
  dorvane::sysinfo::xcopy1::UseSockets useSockets{sockets};
  FakeFigures figures;
  dorvane::sysinfo::UseSystemFigures useFigures{figures};
  tk::MsgBoxScript script;
};

TEST(ReadoutTick, OneTickFillsEveryTargetInOrder) {
  Fakes fake;
  Recorded r;
  dorvane::sysinfo::readoutTick(r.Targets());
  EXPECT_EQ(L"Computer Name: fakehost", r.computerName);
  EXPECT_EQ(Localised(L"RAM: 128 MB of 512 MB   [75.00% in used]"), r.holderCaption);
  EXPECT_EQ(r.holderCaption, r.memoryLabel);
  EXPECT_EQ(L"Your Domain:  mara", r.holderTag);
  EXPECT_EQ(r.holderTag, r.userLabel);
  EXPECT_EQ((std::vector<std::string>{"computer", "memory holder", "memory label", "user holder", "user label"}),
            r.order);
  // Nothing is kept: the next tick asks everything again.
  fake.figures.avail = 64 * kMB;
  fake.figures.userRead = false;
  fake.sockets.name = "other";
  dorvane::sysinfo::readoutTick(r.Targets());
  EXPECT_EQ(L"Computer Name: other", r.computerName);
  EXPECT_EQ(Localised(L"RAM: 064 MB of 512 MB   [87.50% in used]"), r.memoryLabel);
  EXPECT_EQ(L"You are not logged in", r.userLabel);
  // The counters run on across ticks: each of the two ticks started the sockets once and cleaned
  // up once.
  EXPECT_EQ(2, fake.sockets.startups);
  EXPECT_EQ(2, fake.sockets.cleanups);
  EXPECT_TRUE(fake.script.Shown().empty());
}

TEST(ReadoutTick, AFailingStepKeepsItsLastTextAndTheTickGoesOn) {
  Fakes fake;
  Recorded r;
  dorvane::sysinfo::readoutTick(r.Targets());
  const std::wstring memoryBefore = r.holderCaption;
  // No memory figures: the memory step fails, its copy takes the old text.
  fake.figures.total = 0;
  // An unexpected failure of the host-name routine: the label stays.
  struct Throwing : FakeSockets {
    // Raises an error instead of returning a failure code. A returned code leads to a message box
    // and an empty name; this leads to no box and an unchanged label.
    int Startup(WORD, WSADATA*) override { tk::Raise(48, L"Error in loading DLL"); }
  } throwing;
  dorvane::sysinfo::xcopy1::UseSockets broken(throwing);
  // A new name shows that the user step really ran after the two failures; with "mara" again, the
  // old text would look the same.
  fake.figures.user = L"kai";
  dorvane::sysinfo::readoutTick(r.Targets());
  EXPECT_EQ(L"Computer Name: fakehost", r.computerName);
  EXPECT_EQ(memoryBefore, r.holderCaption);
  EXPECT_EQ(memoryBefore, r.memoryLabel);
  EXPECT_EQ(L"Your Domain:  kai", r.userLabel);
  EXPECT_TRUE(fake.script.Shown().empty());
}

TEST(ReadoutTick, AHostNameFailureShowsTheNameEmpty) {
  Fakes fake;
  fake.sockets.hostNameFails = true;
  Recorded r;
  dorvane::sysinfo::readoutTick(r.Targets());
  EXPECT_EQ(L"Computer Name: ", r.computerName);
  EXPECT_EQ(1u, fake.script.Shown().size());
  // Startup had succeeded before the name lookup failed, so the cleanup is still due.
  EXPECT_EQ(1, fake.sockets.cleanups);
}

TEST(ReadoutTick, WhileASocketMessageStandsLaterTicksDoNotAskAgain) {
  Fakes fake;
  fake.sockets.startupResult = WSASYSNOTREADY;  // a lasting failure
  Recorded outer, inner;
  // Stays -1 if the box never opens and the action below never runs, which the check for 1 then
  // reports.
  int startupsInside = -1;
  // While the first tick's box stands open, the timer runs three more ticks,
  // with the memory and user figures changing under them.
  fake.script.Answer(IDOK, [&] {
    // Runs inside the outer tick, which is still waiting in its host-name step. The inner ticks
    // must skip the socket call, show an empty name and still refresh memory and user.
    fake.figures.avail = 64 * kMB;
    fake.figures.user = L"kai";
    for (int i = 0; i < 3; ++i) dorvane::sysinfo::readoutTick(inner.Targets());
    startupsInside = fake.sockets.startups;
  });
  dorvane::sysinfo::readoutTick(outer.Targets());
  EXPECT_EQ(1, startupsInside);
  EXPECT_EQ(std::vector<std::wstring>{L"The 32-bit Windows Socket is not responding."}, Prompts(fake.script));
  EXPECT_EQ(L"Computer Name: ", inner.computerName);
  EXPECT_EQ(Localised(L"RAM: 064 MB of 512 MB   [87.50% in used]"), inner.memoryLabel);
  EXPECT_EQ(L"Your Domain:  kai", inner.userLabel);
  EXPECT_EQ(L"Computer Name: ", outer.computerName);
  // Once the box is answered, the next tick asks again.
  dorvane::sysinfo::readoutTick(outer.Targets());
  EXPECT_EQ(2, fake.sockets.startups);
  EXPECT_EQ(2u, fake.script.Shown().size());
  // Both startups failed, and a cleanup belongs only to a startup that succeeded.
  EXPECT_EQ(0, fake.sockets.cleanups);
}

namespace {
// Command1 plays both holders: its Caption takes the memory text and its Tag the user text, from
// which the labels are filled.
struct StripForm : tk::Form {
  StripForm()
      : tk::Form({L"Strip", L"Strip", 0, 0, 6000, 3000, tk::FormSet()},
                 {
                     {L"Label26", tk::Kind::Label, L"Label26", 120, 0, 3615, 375, tk::Set()},
                     {L"Label25", tk::Kind::Label, L"Label25", 120, 400, 3615, 135, tk::Set().Hidden()},
                     {L"Label27", tk::Kind::Label, L"Label27", 120, 600, 2895, 375, tk::Set()},
                     {L"Command1", tk::Kind::CommandButton, L"", 120, 1000, 2295, 615, tk::Set()},
                 }) {}
  // The references are bound after the base constructor has made the controls; each name must
  // match its entry in the list above.
  tk::Label& Label26 = Get<tk::Label>(L"Label26");
  tk::Label& Label25 = Get<tk::Label>(L"Label25");
  tk::Label& Label27 = Get<tk::Label>(L"Label27");
  tk::CommandButton& Command1 = Get<tk::CommandButton>(L"Command1");
};
}  // namespace

TEST(ReadoutTick, OnRealControlsWithTheRealPlatform) {
  tk::MsgBoxScript script;
  StripForm f;
  f.Load();
  EXPECT_EQ(L"Label26", f.Label26.Caption());
  dorvane::sysinfo::readoutTick(f.Label26, f.Command1, f.Label25, f.Label27);
  // Asks for the host name a second time; unlike the memory figures it can be expected to be the
  // same, so the whole text is compared.
  EXPECT_EQ(L"Computer Name: " + dorvane::sysinfo::xcopy1::hostName(), f.Label26.Caption());
  EXPECT_EQ(0u, f.Command1.Caption().find(L"RAM: "));
  EXPECT_EQ(f.Command1.Caption(), f.Label25.Caption());
  EXPECT_EQ(dorvane::sysinfo::currentUserText(), f.Command1.Tag());
  EXPECT_EQ(f.Command1.Tag(), f.Label27.Caption());
  // Writing the caption must not make the hidden label appear.
  EXPECT_FALSE(f.Label25.Visible());
  EXPECT_TRUE(script.Shown().empty());
  f.Unload();
}
