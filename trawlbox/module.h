// Module-wide state of Trawlbox.ocx: its handle and the counts that decide
// whether it may be unloaded.
#pragma once
#include <windows.h>

#include <string>

namespace trawlbox {

HMODULE Module();
// Full path of Trawlbox.ocx itself.
std::wstring ModulePath();

// Live control objects plus IClassFactory::LockServer locks.
void ObjectCreated();
void ObjectDestroyed();
void ServerLock(bool lock);
bool CanUnload();

}  // namespace trawlbox
