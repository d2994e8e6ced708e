// DllRegisterServer / DllUnregisterServer: the class, its programmatic name
// and the type library, under HKEY_CLASSES_ROOT.
#include <windows.h>
#include <objbase.h>
#include <olectl.h>
#include <oleauto.h>

#include <string>

#include "module.h"
#include "trawler.h"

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
  SYSKIND syskind = SYS_WIN32;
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
  HRESULT hr = UnRegisterTypeLib(LIBID_Trawlkit, major, minor, lcid, syskind);
  if (SUCCEEDED(hr)) return true;
  // Nothing registered is not a failure of unregistration.
  HKEY handle = nullptr;
  std::wstring key = std::wstring(L"TypeLib\\") + kLibidText;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return true;
  RegCloseKey(handle);
  return false;
}

}  // namespace
}  // namespace trawlbox

extern "C" {

STDAPI DllUnregisterServer() {
  using namespace trawlbox;
  bool library = UnregisterLibrary(ModulePath());
  bool cls = DeleteTree(kClassKey);
  bool progid = DeleteTree(kProgId);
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
