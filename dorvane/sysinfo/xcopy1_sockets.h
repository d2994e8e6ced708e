// The Windows Sockets calls XCOPY1 makes, as a narrow interface. Production
// calls wsock32; a test puts its own in place to make each call fail or report
// other values.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "automation/replaceable.h"

namespace dorvane::sysinfo::xcopy1 {

class Sockets {
 public:
  virtual ~Sockets() = default;
  virtual int Startup(WORD versionRequested, WSADATA* data) = 0;  // WSAStartup
  virtual int Cleanup() = 0;                                      // WSACleanup
  virtual int LastError() = 0;                                    // WSAGetLastError
  virtual int GetHostName(char* name, int length) = 0;            // gethostname
};

// wsock32's own calls, loaded on first use. A missing library or entry point
// raises tk::Error 48 or 453.
Sockets& platformSockets();
// The calls the module makes now: platformSockets() unless a UseSockets holds
// another.
Sockets& currentSockets();

// While one exists, the module calls the sockets it holds instead (scoped,
// nestable).
using UseSockets = automation::Replaceable<Sockets>::Use;

}  // namespace dorvane::sysinfo::xcopy1
