// What the system information tests share: the stand-in for the socket calls
// and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/text.h"
#include "toolkit/toolkit.h"
#include "dorvane/sysinfo/xcopy1_sockets.h"

namespace sysinfo_test {

using testsupport::Narrow;

// The application title the test program runs under.
constexpr const wchar_t* kTitle = L"Sysinfo Tests";

inline std::vector<std::wstring> Prompts(const tk::MsgBoxScript& script) {
  std::vector<std::wstring> p;
  for (const auto& box : script.Shown()) p.push_back(box.prompt);
  return p;
}

// Stands in for wsock32: answers with the values a test sets and counts calls.
struct FakeSockets : dorvane::sysinfo::xcopy1::Sockets {
  int startupResult = 0;
  WORD version = 0x0101;
  unsigned short maxSockets = 32767;
  std::string name = "fakehost";
  bool hostNameFails = false;
  int lastError = WSAENETDOWN;
  int cleanupResult = 0;

  int startups = 0, cleanups = 0, hostNameCalls = 0;
  WORD requested = 0;
  int lengthGiven = 0;

  int Startup(WORD v, WSADATA* data) override {
    ++startups;
    requested = v;
    if (startupResult != 0) return startupResult;
    data->wVersion = version;
    data->wHighVersion = 0x0202;
    data->iMaxSockets = maxSockets;
    return 0;
  }
  int Cleanup() override {
    ++cleanups;
    return cleanupResult;
  }
  int LastError() override { return lastError; }
  int GetHostName(char* buffer, int length) override {
    ++hostNameCalls;
    lengthGiven = length;
    if (hostNameFails) return SOCKET_ERROR;
    std::memset(buffer, 'X', static_cast<size_t>(length));  // what lies past the NUL is not read
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 0;
  }
};

}  // namespace sysinfo_test
