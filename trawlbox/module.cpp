// Entry points of the in-process server: the class factory and the unload test.
#include "trawlbox/module.h"

#include <objbase.h>

#include <new>

#include "automation/com_object.h"
#include "trawlbox/control.h"
#include "trawlbox/trawler.h"

namespace trawlbox {
namespace {

HMODULE g_module = nullptr;
LONG g_objects = 0;
LONG g_locks = 0;

// The factory is a static object: its references never free it, and what
// keeps the server loaded is LockServer, not a reference to the factory.
class ClassFactory final : public automation::ComObject<automation::Lifetime::kLivesElsewhere, IClassFactory> {
 public:
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    TrawlerControl* control = new (std::nothrow) TrawlerControl();
    if (!control) return E_OUTOFMEMORY;
    HRESULT hr = control->QueryInterface(riid, out);
    control->Release();  // drops the creation reference; QueryInterface holds one on success
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    ServerLock(lock != FALSE);
    return S_OK;
  }
};

ClassFactory g_factory;

}  // namespace

HMODULE Module() { return g_module; }

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(g_module, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void ObjectCreated() { InterlockedIncrement(&g_objects); }
void ObjectDestroyed() { InterlockedDecrement(&g_objects); }
void ServerLock(bool lock) {
  if (lock)
    InterlockedIncrement(&g_locks);
  else
    InterlockedDecrement(&g_locks);
}
bool CanUnload() { return g_objects == 0 && g_locks <= 0; }

}  // namespace trawlbox

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    trawlbox::g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (rclsid != CLSID_Trawler) return CLASS_E_CLASSNOTAVAILABLE;
  return trawlbox::g_factory.QueryInterface(riid, out);
}

STDAPI DllCanUnloadNow() { return trawlbox::CanUnload() ? S_OK : S_FALSE; }

}  // extern "C"
