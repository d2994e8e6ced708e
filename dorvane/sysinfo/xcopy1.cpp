// XCOPY1: Windows Sockets start-up, host name and clean-up.
#include "dorvane/sysinfo/xcopy1.h"

#include <cstring>

#include "toolkit/toolkit.h"
#include "dorvane/sysinfo/xcopy1_sockets.h"
#include "dorvane/ui_constants.h"

namespace dorvane::sysinfo::xcopy1 {

namespace {

constexpr WORD kVersionRequested = 257;  // 1.1: low byte major, high byte minor
constexpr int kMinSockets = 1;
constexpr int kHostNameBuffer = 256;

// wsock32's entry points, looked up once; the library stays loaded.
class Wsock32 : public Sockets {
 public:
  int Startup(WORD version, WSADATA* data) override { return Entry(startup_, "WSAStartup")(version, data); }
  int Cleanup() override { return Entry(cleanup_, "WSACleanup")(); }
  int LastError() override { return Entry(lastError_, "WSAGetLastError")(); }
  int GetHostName(char* name, int length) override { return Entry(hostName_, "gethostname")(name, length); }

 private:
  using StartupFn = int(WINAPI*)(WORD, WSADATA*);
  using CleanupFn = int(WINAPI*)();
  using LastErrorFn = int(WINAPI*)();
  using HostNameFn = int(WINAPI*)(char*, int);

  template <class Fn>
  Fn Entry(Fn& slot, const char* name) {
    if (slot) return slot;
    if (!module_) {
      module_ = LoadLibraryW(L"wsock32.dll");
      if (!module_) tk::Raise(automation::kErrorInLoadingDll, L"Error in loading DLL");
    }
    FARPROC p = GetProcAddress(module_, name);
    if (!p) {
      std::wstring wide(name, name + std::strlen(name));
      tk::Raise(automation::kDllEntryPointNotFound, L"Can't find DLL entry point " + wide + L" in wsock32");
    }
    slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
    return slot;
  }

  HMODULE module_ = nullptr;
  StartupFn startup_ = nullptr;
  CleanupFn cleanup_ = nullptr;
  LastErrorFn lastError_ = nullptr;
  HostNameFn hostName_ = nullptr;
};

int g_messagesOpen = 0;

// Every message of the module: style 0, the application's title.
void showMessage(const std::wstring& text) {
  struct Open {
    Open() { ++g_messagesOpen; }
    ~Open() { --g_messagesOpen; }
  } open;
  tk::MsgBox(text, kPlainStyle);
}

// A number as text with a leading blank in place of a plus sign.
std::wstring signedText(long n) {
  return n < 0 ? std::to_wstring(n) : L" " + std::to_wstring(n);
}

std::wstring FromAnsi(const char* bytes, int length) {
  if (length <= 0) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes, length, &text[0], n);
  return text;
}

}  // namespace

Sockets& platformSockets() {
  static Wsock32 platform;
  return platform;
}

Sockets& currentSockets() { return automation::Replaceable<Sockets>::current(platformSockets()); }

int lobyte(WORD w) { return w & 0xFF; }
int hibyte(WORD w) { return (w >> 8) & 0xFF; }

bool messageOpen() { return g_messagesOpen > 0; }

bool startup() {
  Sockets& sockets = currentSockets();
  WSADATA data{};
  if (sockets.Startup(kVersionRequested, &data) != 0) {
    showMessage(L"The 32-bit Windows Socket is not responding.");
    return false;
  }
  // iMaxSockets is an unsigned short: 0 is the only value below the minimum.
  if (data.iMaxSockets < kMinSockets) {
    showMessage(L"This application requires a minimum of " + std::to_wstring(kMinSockets) +
            L" supported sockets.");
    sockets.Cleanup();
    return false;
  }
  int major = lobyte(data.wVersion), minor = hibyte(data.wVersion);
  if (major < 1 || (major == 1 && minor < 1)) {
    showMessage(L"Sockets version " + std::to_wstring(major) + L"." + std::to_wstring(minor) +
            L" is not supported by 32-bit Windows Sockets.");
    sockets.Cleanup();
    return false;
  }
  return true;
}

void cleanup() {
  if (currentSockets().Cleanup() != 0) showMessage(L"Socket error occurred in Cleanup.");
}

std::wstring hostName() {
  if (!startup()) return {};
  Sockets& sockets = currentSockets();
  char buffer[kHostNameBuffer] = {};
  std::wstring name;
  if (sockets.GetHostName(buffer, kHostNameBuffer) == SOCKET_ERROR) {
    showMessage(L"Windows Sockets error " + signedText(sockets.LastError()) +
            L" has occurred. Unable to successfully get Host Name.");
  } else {
    // Up to the first NUL; a buffer filled to its end without one is taken whole.
    name = FromAnsi(buffer, static_cast<int>(strnlen(buffer, kHostNameBuffer)));
  }
  cleanup();
  return name;
}

}  // namespace dorvane::sysinfo::xcopy1
