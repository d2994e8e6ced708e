// XCOPY1: the host name through Windows Sockets 1.1 (wsock32).
//
// Every request stands alone: hostName() starts Windows Sockets, reads the
// name and cleans up again, so nothing is open between requests. Failures are
// told in message boxes of style 0 under the application's title. A failure
// the routines do not expect (wsock32 missing) is raised as a tk::Error and
// ends the request; the caller's statement skipping drops it.
#pragma once

#include <windows.h>

#include <string>

namespace dorvane::sysinfo::xcopy1 {

// The computer's host name, or an empty text after a failure (each failure
// shows its own message).
std::wstring hostName();
// Starts Windows Sockets for version 1.1 and checks what it reports: at least
// one socket, version 1.1 or later. On false nothing stays open.
bool startup();
// Closes one start-up; a failure shows "Socket error occurred in Cleanup.".
void cleanup();
int lobyte(WORD w);
int hibyte(WORD w);

// True while one of this module's message boxes stands open. Timers keep
// running in a box's modal loop, so a periodic caller can skip its request
// then rather than stack one box on another.
bool messageOpen();

}  // namespace dorvane::sysinfo::xcopy1
