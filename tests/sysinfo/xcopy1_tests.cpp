// XCOPY1: the host name on the real wsock32, and every failure through a
// stand-in for the socket calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"
#include "dorvane/sysinfo/xcopy1.h"
#include "dorvane/sysinfo/xcopy1_sockets.h"
#include "tests/sysinfo/sysinfo_test_support.h"

namespace x = dorvane::sysinfo::xcopy1;
using sysinfo_test::FakeSockets;
using sysinfo_test::kTitle;
using sysinfo_test::Narrow;
using sysinfo_test::Prompts;

namespace {

// True when wsock32 holds no start-up of this process: a clean-up then fails
// with WSANOTINITIALISED. (An open one is closed by the probe itself.)
bool NothingOpen() {
  if (WSACleanup() == 0) return false;
  // Any error code other than WSANOTINITIALISED gives false too, so an unrelated socket failure is
  // not taken for a closed library.
  return WSAGetLastError() == WSANOTINITIALISED;
}

// Forwards to the real calls and counts them.
struct CountingSockets : x::Sockets {
  // failures counts non-zero results of start-up, clean-up and the host name call together.
  int startups = 0, cleanups = 0, failures = 0;
  int Startup(WORD v, WSADATA* d) override {
    ++startups;
    int r = x::platformSockets().Startup(v, d);
    if (r != 0) ++failures;
    return r;
  }
  int Cleanup() override {
    ++cleanups;
    int r = x::platformSockets().Cleanup();
    if (r != 0) ++failures;
    return r;
  }
  int LastError() override { return x::platformSockets().LastError(); }
  int GetHostName(char* n, int l) override {
    int r = x::platformSockets().GetHostName(n, l);
    if (r != 0) ++failures;
    return r;
  }
};

// The texts are spelled out in full here, so a change of wording in the program fails the tests.
const std::wstring kNotResponding = L"The 32-bit Windows Socket is not responding.";
const std::wstring kMinimum = L"This application requires a minimum of 1 supported sockets.";
const std::wstring kCleanupFailed = L"Socket error occurred in Cleanup.";
// v is the version as shown to the user, major part first: the word 0x0900 has low byte 0 and high
// byte 9 and is expected as "0.9".
std::wstring VersionMessage(const wchar_t* v) {
  return std::wstring(L"Sockets version ") + v + L" is not supported by 32-bit Windows Sockets.";
}
// code carries its own sign position: a positive number comes with a leading blank, so " 10093"
// leaves two blanks after "error", while "-5" leaves one.
std::wstring HostNameMessage(const wchar_t* code) {
  return std::wstring(L"Windows Sockets error ") + code + L" has occurred. Unable to successfully get Host Name.";
}

}  // namespace

// --- the real wsock32 ------------------------------------------------------

TEST(HostName, RealSocketsGiveTheHostNameAndLeaveNothingOpen) {
  // What wsock32 says when asked directly.
  WSADATA data{};
  // 0x0101 asks for version 1.1, the same request hostName() makes. This start-up is closed again
  // before hostName() runs, so the probe at the end measures what hostName() left and not what the
  // test opened.
  ASSERT_EQ(0, WSAStartup(0x0101, &data));
  char direct[256] = {};
  ASSERT_EQ(0, gethostname(direct, sizeof direct));
  ASSERT_EQ(0, WSACleanup());
  ASSERT_NE('\0', direct[0]);

  tk::MsgBoxScript script;
  std::wstring name = x::hostName();
  EXPECT_EQ(std::string(direct), Narrow(name));
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_TRUE(NothingOpen());
}

TEST(HostName, AHundredRealRequestsLeaveNothingOpen) {
  tk::MsgBoxScript script;
  CountingSockets counting;
  // use is declared after counting and is therefore destroyed before the object it refers to.
  x::UseSockets use(counting);
  // This call is request 1 and the loop adds 99 more, which gives the 100 start-ups and clean-ups
  // expected below.
  std::wstring first = x::hostName();
  ASSERT_FALSE(first.empty());
  for (int i = 1; i < 100; ++i) ASSERT_EQ(first, x::hostName()) << "request " << i + 1;
  EXPECT_EQ(100, counting.startups);
  EXPECT_EQ(100, counting.cleanups);
  EXPECT_EQ(0, counting.failures);
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_TRUE(NothingOpen());
}

TEST(HostName, RealStartupAcceptsTheVersionAndCleanupClosesIt) {
  tk::MsgBoxScript script;
  ASSERT_TRUE(x::startup());
  x::cleanup();
  EXPECT_TRUE(script.Shown().empty());
  // The probe's own failing WSACleanup bypasses x::cleanup(), so it adds no message to the script.
  EXPECT_TRUE(NothingOpen());
  // A clean-up with nothing open fails on the platform and says so.
  x::cleanup();
  EXPECT_EQ(std::vector<std::wstring>{kCleanupFailed}, Prompts(script));
}

// --- every path through the stand-in ---------------------------------------

struct Case {
  const char* what;
  // Sets just the fields that differ from the FakeSockets defaults. The lambdas in the table
  // capture nothing, which lets them convert to this plain function pointer.
  void (*arrange)(FakeSockets&);
  std::wstring name;                   // what hostName() returns
  std::vector<std::wstring> messages;  // in the order shown
  // 0 when the start-up itself failed, since nothing was opened; 1 in the other rows, including
  // those where the version or the socket count is refused.
  int cleanups;
  int hostNameCalls;
};

TEST(HostName, EachFailureHasItsMessageAndClosesWhatItOpened) {
  // Versions have the major part in the low byte: 0x0001 is 1.0 and refused, 0x0002 is 2.0 and
  // accepted. Rows that leave lastError alone report the default WSAENETDOWN, 10050. The 255-byte
  // name is the longest that fits the 256-byte buffer with its NUL.
  const Case cases[] = {
      {"working", [](FakeSockets&) {}, L"fakehost", {}, 1, 1},
      {"start-up fails", [](FakeSockets& f) { f.startupResult = WSASYSNOTREADY; },
       L"", {kNotResponding}, 0, 0},
      {"version 1.0", [](FakeSockets& f) { f.version = 0x0001; },
       L"", {VersionMessage(L"1.0")}, 1, 0},
      {"version 0.9", [](FakeSockets& f) { f.version = 0x0900; },
       L"", {VersionMessage(L"0.9")}, 1, 0},
      {"version 1.1", [](FakeSockets& f) { f.version = 0x0101; }, L"fakehost", {}, 1, 1},
      {"version 2.0", [](FakeSockets& f) { f.version = 0x0002; }, L"fakehost", {}, 1, 1},
      {"version 2.2", [](FakeSockets& f) { f.version = 0x0202; }, L"fakehost", {}, 1, 1},
      {"0 sockets, tested before the version",
       [](FakeSockets& f) { f.maxSockets = 0; f.version = 0x0001; },
       L"", {kMinimum}, 1, 0},
      {"1 socket", [](FakeSockets& f) { f.maxSockets = 1; }, L"fakehost", {}, 1, 1},
      {"gethostname fails", [](FakeSockets& f) { f.hostNameFails = true; f.lastError = WSANOTINITIALISED; },
       L"", {HostNameMessage(L" 10093")}, 1, 1},
      {"gethostname fails with a negative code", [](FakeSockets& f) { f.hostNameFails = true; f.lastError = -5; },
       L"", {HostNameMessage(L"-5")}, 1, 1},
      {"gethostname and clean-up fail",
       [](FakeSockets& f) { f.hostNameFails = true; f.cleanupResult = SOCKET_ERROR; },
       L"", {HostNameMessage(L" 10050"), kCleanupFailed}, 1, 1},
      {"clean-up fails after a good name", [](FakeSockets& f) { f.cleanupResult = SOCKET_ERROR; },
       L"fakehost", {kCleanupFailed}, 1, 1},
      {"255-byte name", [](FakeSockets& f) { f.name.assign(255, 'h'); },
       std::wstring(255, L'h'), {}, 1, 1},
      {"empty name", [](FakeSockets& f) { f.name.clear(); }, L"", {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSockets fake;
    c.arrange(fake);
    x::UseSockets use(fake);
    tk::MsgBoxScript script;
    EXPECT_EQ(c.name, x::hostName());
    EXPECT_EQ(c.messages, Prompts(script));
    for (const auto& box : script.Shown()) {
      EXPECT_EQ(0, box.style);
      EXPECT_EQ(kTitle, box.title);
    }
    EXPECT_EQ(1, fake.startups);
    // 257 is 0x0101, version 1.1.
    EXPECT_EQ(257, fake.requested);
    EXPECT_EQ(c.cleanups, fake.cleanups);
    EXPECT_EQ(c.hostNameCalls, fake.hostNameCalls);
    // lengthGiven stays 0 when the name was never asked for, so the buffer size is checked just in
    // the rows that reach the call.
    if (c.hostNameCalls) {
      EXPECT_EQ(256, fake.lengthGiven);
    }
  }
}

TEST(HostName, EveryRequestStartsAfresh) {
  FakeSockets fake;
  x::UseSockets use(fake);
  tk::MsgBoxScript script;
  // The failed start-up must not be paired with a clean-up: two start-ups below go with one
  // clean-up.
  fake.startupResult = WSAEPROCLIM;
  EXPECT_EQ(L"", x::hostName());
  fake.startupResult = 0;
  EXPECT_EQ(L"fakehost", x::hostName());
  EXPECT_EQ(2, fake.startups);
  EXPECT_EQ(1, fake.cleanups);
  EXPECT_EQ(std::vector<std::wstring>{kNotResponding}, Prompts(script));
}

TEST(HostName, MessageOpenHoldsWhileABoxStandsAndARequestInsideClosesOnlyItsOwn) {
  FakeSockets fake;
  fake.hostNameFails = true;
  x::UseSockets use(fake);
  tk::MsgBoxScript script;
  bool openInside = false, openInsideInner = false;
  std::wstring inner = L"unset";
  // While the first box stands, a second request runs (as a timer would).
  script.Answer(IDOK, [&] {
    // The outer request has failed to get its name and still holds its start-up here. The inner
    // one opens and closes its own pair before the outer clean-up runs.
    openInside = x::messageOpen();
    fake.hostNameFails = false;
    inner = x::hostName();
    // Set after the inner request has finished, so the outer clean-up is the one that fails and
    // shows the second box.
    fake.cleanupResult = SOCKET_ERROR;
  });
  script.Answer(IDOK, [&] { openInsideInner = x::messageOpen(); });
  EXPECT_FALSE(x::messageOpen());
  EXPECT_EQ(L"", x::hostName());
  EXPECT_FALSE(x::messageOpen());
  EXPECT_TRUE(openInside);
  EXPECT_TRUE(openInsideInner);  // the clean-up's box after the inner request
  EXPECT_EQ(L"fakehost", inner);
  EXPECT_EQ(2, fake.startups);
  EXPECT_EQ(2, fake.cleanups);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<std::wstring>{HostNameMessage(L" 10050"), kCleanupFailed}), Prompts(script));
}

TEST(HostName, AnUnexpectedFailurePassesToTheCaller) {
  struct Throwing : FakeSockets {
    // tk::Raise throws, so no value has to be returned. Unlike a SOCKET_ERROR result, this is not
    // turned into a message box.
    int GetHostName(char*, int) override { tk::Raise(453, L"Can't find DLL entry point gethostname in wsock32"); }
  } throwing;
  x::UseSockets use(throwing);
  tk::MsgBoxScript script;
  try {
    x::hostName();
    FAIL() << "no error";
  } catch (const tk::Error& e) {
    EXPECT_EQ(453, e.number);
  }
  EXPECT_TRUE(script.Shown().empty());
  tk::ResumeNext skip;  // as the readout calls it: the statement is dropped
  // skip returns false when the statement it ran raised an error.
  EXPECT_FALSE(skip([] { x::hostName(); }));
}

TEST(Bytes, LowAndHighByteOfAWord) {
  // 0x1A02 splits into 0x02 = 2 and 0x1A = 26. 0xFFFF must give 255 twice, not -1: the bytes are
  // unsigned.
  struct { WORD w; int lo, hi; } rows[] = {
      {0x0101, 1, 1}, {0x0001, 1, 0}, {0x0202, 2, 2}, {0x0100, 0, 1}, {0xFFFF, 255, 255}, {0, 0, 0}, {0x1A02, 2, 26}};
  for (const auto& r : rows) {
    EXPECT_EQ(r.lo, x::lobyte(r.w)) << std::hex << r.w;
    EXPECT_EQ(r.hi, x::hibyte(r.w)) << std::hex << r.w;
  }
}

