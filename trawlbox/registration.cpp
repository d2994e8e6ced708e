// DllRegisterServer / DllUnregisterServer: the class, its programmatic name
// and the type library, under HKEY_CLASSES_ROOT.
//
// On 64-bit Windows the 32-bit and the 64-bit file can be registered side by
// side. The class and interface keys are kept apart per registry view; the
// programmatic name and the type library key are one for both views, the type
// library's path under "win32" or "win64" after its system kind. Each file
// therefore removes only its own view's class and path, and leaves the shared
// programmatic name in place while the other view still has the class.
#include <windows.h>
#include <objbase.h>
#include <olectl.h>
#include <oleauto.h>

#include <string>

#include "trawlbox/module.h"
#include "trawlbox/trawler.h"

namespace trawlbox {
namespace {

const wchar_t kClassName[] = L"Trawler search control";
const wchar_t kProgId[] = L"" TRAWLER_PROGID;
const wchar_t kClassKey[] = L"CLSID\\{" TRAWLER_CLSID_STR "}";
const wchar_t kClsidText[] = L"{" TRAWLER_CLSID_STR "}";
const wchar_t kLibidText[] = L"{" TRAWLKIT_LIBID_STR "}";

// Writes the default value (or the named value) of HKCR\key, creating it.
bool SetText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return rc == ERROR_SUCCESS;
}

bool CreateKey(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &handle, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

bool DeleteTree(const wchar_t* key) {
  LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
  if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) {
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
    return true;
  }
  return false;
}

#ifdef _WIN64
constexpr REGSAM kOtherView = KEY_WOW64_32KEY;
constexpr SYSKIND kOwnSysKind = SYS_WIN64;
#else
constexpr REGSAM kOtherView = KEY_WOW64_64KEY;  // ignored on 32-bit Windows: the same view
constexpr SYSKIND kOwnSysKind = SYS_WIN32;
#endif

bool KeyExists(const std::wstring& key, REGSAM view) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

// Whether the other registry view still has the class as an in-process
// server (the 32-bit file beside the 64-bit one, or the reverse).
bool OtherViewHasClass() { return KeyExists(std::wstring(kClassKey) + L"\\InprocServer32", kOtherView); }

bool RegisterClassKeys(const std::wstring& path) {
  const std::wstring cls = kClassKey;
  const std::wstring status = std::to_wstring(TRAWLER_MISCSTATUS);
  return SetText(cls, nullptr, kClassName) &&
         SetText(cls + L"\\InprocServer32", nullptr, path) &&
         SetText(cls + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
         SetText(cls + L"\\ProgID", nullptr, kProgId) &&
         SetText(cls + L"\\VersionIndependentProgID", nullptr, kProgId) &&
         CreateKey(cls + L"\\Control") &&
         SetText(cls + L"\\MiscStatus", nullptr, status) &&
         SetText(cls + L"\\MiscStatus\\1", nullptr, status) &&
         SetText(cls + L"\\ToolboxBitmap32", nullptr, path + L", " + std::to_wstring(TRAWLER_TOOLBOX_BITMAP)) &&
         SetText(cls + L"\\TypeLib", nullptr, kLibidText) &&
         SetText(cls + L"\\Version", nullptr, L"1.0") &&
         SetText(kProgId, nullptr, kClassName) &&
         SetText(std::wstring(kProgId) + L"\\CLSID", nullptr, kClsidText);
}

HRESULT RegisterLibrary(const std::wstring& path) {
  ITypeLib* lib = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib);
  if (FAILED(hr)) return hr;
  // The folder of the file doubles as help folder, as registration tools do.
  std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
  hr = RegisterTypeLib(lib, const_cast<wchar_t*>(path.c_str()), const_cast<wchar_t*>(folder.c_str()));
  lib->Release();
  return hr;
}

bool UnregisterLibrary(const std::wstring& path) {
  // Unregister exactly what the embedded library says it is.
  WORD major = TRAWLKIT_VERSION_MAJOR, minor = TRAWLKIT_VERSION_MINOR;
  LCID lcid = LOCALE_NEUTRAL;
  SYSKIND syskind = kOwnSysKind;
  ITypeLib* lib = nullptr;
  if (!path.empty() && SUCCEEDED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib))) {
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(lib->GetLibAttr(&attr))) {
      major = attr->wMajorVerNum;
      minor = attr->wMinorVerNum;
      lcid = attr->lcid;
      syskind = attr->syskind;
      lib->ReleaseTLibAttr(attr);
    }
    lib->Release();
  }
  wchar_t version[32];
  wsprintfW(version, L"\\%x.%x", major, minor);
  wchar_t locale[16];
  wsprintfW(locale, L"\\%lx", static_cast<unsigned long>(lcid));
  const wchar_t* kind = syskind == SYS_WIN64 ? L"\\win64" : syskind == SYS_WIN16 ? L"\\win16" : L"\\win32";
  const std::wstring library = std::wstring(L"TypeLib\\") + kLibidText + version;
  if (OtherViewHasClass()) {
    // The other file still uses the library key and, in its view, the
    // interface keys (the platform's unregistration would take those from
    // both views): remove only this file's path and this view's interfaces.
    bool ok = DeleteTree((library + locale + kind).c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (library + locale).c_str());  // only when nothing else is below it
    for (const wchar_t* iid : {L"Interface\\{" TRAWLER_IID_STR L"}", L"Interface\\{" TRAWLER_EVENTS_IID_STR L"}"})
      ok = DeleteTree(iid) && ok;
    return ok;
  }
  HRESULT hr = UnRegisterTypeLib(LIBID_Trawlkit, major, minor, lcid, syskind);
  if (SUCCEEDED(hr)) return true;
  // Nothing registered for this file's system kind is not a failure of
  // unregistration, even while the other kind's path stays registered.
  return !KeyExists(library + locale + kind, 0);
}

}  // namespace
}  // namespace trawlbox

extern "C" {

STDAPI DllUnregisterServer() {
  using namespace trawlbox;
  // The class first: what follows asks whether the other view still has it,
  // and on 32-bit Windows the other view is this one.
  bool cls = DeleteTree(kClassKey);
  bool library = UnregisterLibrary(ModulePath());
  bool progid = OtherViewHasClass() || DeleteTree(kProgId);
  if (!library) return SELFREG_E_TYPELIB;
  return cls && progid ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllRegisterServer() {
  using namespace trawlbox;
  const std::wstring path = ModulePath();
  if (path.empty()) return SELFREG_E_CLASS;
  if (!RegisterClassKeys(path)) {
    DllUnregisterServer();
    return SELFREG_E_CLASS;
  }
  if (FAILED(RegisterLibrary(path))) {
    DllUnregisterServer();
    return SELFREG_E_TYPELIB;
  }
  return S_OK;
}

}  // extern "C"
