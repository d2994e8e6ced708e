// Registration of Trawlbox.ocx and its type library and version resource,
// read back from outside through the registry, ITypeLib and the version API.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/trawlbox/test_support.h"

using namespace trawltest;

namespace {

// Braces are added because registry keys and values spell a GUID that way.
const std::wstring kClsid = L"{" TRAWLER_CLSID_STR "}";
const std::wstring kLibid = L"{" TRAWLKIT_LIBID_STR "}";
// The type library's system kind, and the key its path is registered under,
// follow the file's own width.
#ifdef _WIN64
const SYSKIND kSysKind = SYS_WIN64;
const std::wstring kPathKind = L"win64";
#else
const SYSKIND kSysKind = SYS_WIN32;
const std::wstring kPathKind = L"win32";
#endif

// Reads a string value below HKEY_CLASSES_ROOT; a null name means the key's default value. Returns
// false for a missing key or value, a type other than REG_SZ or a text too long for the buffer,
// and then leaves out as it was.
bool ReadText(const std::wstring& key, const wchar_t* name, std::wstring& out) {
  wchar_t buf[1024] = {};
  // The registry may hold a string without its terminator. Offering 2046 of the 2048 bytes keeps
  // the last character of the zeroed buffer at zero, so the text ends inside it.
  DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  LONG rc = RegQueryValueExW(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  out = buf;
  return true;
}

// For keys whose mere presence matters, whether or not they hold a value.
bool KeyExists(const std::wstring& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// Every key below HKCR\base, as full names, to the given depth.
void CollectKeys(const std::wstring& base, int depth, std::set<std::wstring>& out) {
  HKEY h = nullptr;
  // A null subkey opens HKEY_CLASSES_ROOT itself. A key that cannot be opened adds nothing, so
  // Snapshot also works while the control is unregistered.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, base.empty() ? nullptr : base.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
    return;
  wchar_t name[512];
  for (DWORD i = 0;; ++i) {
    // RegEnumKeyExW overwrites len with the length of the name it found, so the full capacity is
    // set again for every key.
    DWORD len = 512;
    if (RegEnumKeyExW(h, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    std::wstring full = base.empty() ? name : base + L"\\" + name;
    out.insert(full);
    // A depth of 1 lists the direct subkeys and stops; 2 adds their children. The base key itself
    // is not inserted by this call.
    if (depth > 1) CollectKeys(full, depth - 1, out);
  }
  RegCloseKey(h);
}

// The part of HKCR that registration may touch: the top level, and the
// classes, interfaces and type libraries with everything below them.
std::set<std::wstring> Snapshot() {
  std::set<std::wstring> keys;
  CollectKeys(L"", 1, keys);
  // Here the classes, interfaces and libraries are listed by key name alone. The loop after this
  // one follows the control's own keys up to eight levels down. The set holds names, not values,
  // so a changed value does not alter a snapshot.
  for (const wchar_t* area : {L"CLSID", L"Interface", L"TypeLib"}) CollectKeys(area, 1, keys);
  for (const std::wstring& own : {L"CLSID\\" + kClsid, std::wstring(L"" TRAWLER_PROGID),
                                  L"TypeLib\\" + kLibid, std::wstring(L"Interface\\{" TRAWLER_IID_STR "}"),
                                  std::wstring(L"Interface\\{" TRAWLER_EVENTS_IID_STR "}")})
    CollectKeys(own, 8, keys);
  return keys;
}

std::set<std::wstring> Minus(const std::set<std::wstring>& a, const std::set<std::wstring>& b) {
  std::set<std::wstring> out;
  // set_difference needs both ranges sorted, which std::set guarantees. The order of the arguments
  // matters: {a, b, c} minus {b} gives {a, c}, while {b} minus {a, b, c} is empty.
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.begin()));
  return out;
}

}  // namespace

// Reads what an earlier registration wrote; nothing in this test registers the file, so that must
// have happened before it runs.
TEST(Registration, ClassKeysNameTheFileItself) {
  const std::wstring path = OcxPath();
  ASSERT_FALSE(path.empty()) << "TRAWLBOX_OCX not set";
  wchar_t full[MAX_PATH];
  // The environment may name the file by a relative path, while the registered paths are compared
  // with the full one.
  GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  const std::wstring cls = L"CLSID\\" + kClsid;
  // One registry value per row, where a null value name stands for the key's default. The type
  // library row is made of version, language and platform, so a 64-bit build looks under
  // 5.0\0\win64.
  struct Case {
    std::wstring key;
    const wchar_t* value;
    std::wstring expected;
  } cases[] = {
      {cls + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {cls + L"\\ProgID", nullptr, L"" TRAWLER_PROGID},
      {cls + L"\\MiscStatus", nullptr, L"132497"},
      {cls + L"\\MiscStatus\\1", nullptr, L"132497"},
      {cls + L"\\ToolboxBitmap32", nullptr, std::wstring(full) + L", 30000"},
      {cls + L"\\TypeLib", nullptr, kLibid},
      {cls + L"\\Version", nullptr, L"1.0"},
      {L"" TRAWLER_PROGID L"\\CLSID", nullptr, kClsid},
      {L"TypeLib\\" + kLibid + L"\\5.0\\0\\" + kPathKind, nullptr, full},
      {L"Interface\\{" TRAWLER_IID_STR L"}\\TypeLib", nullptr, kLibid},
      {L"Interface\\{" TRAWLER_EVENTS_IID_STR L"}\\TypeLib", nullptr, kLibid},
  };
  for (const Case& c : cases) {
    std::wstring got;
    // PrintToString is needed because a gtest message is a narrow stream, which does not print a
    // std::wstring as text.
    EXPECT_TRUE(ReadText(c.key, c.value, got)) << "missing: " << testing::PrintToString(c.key);
    EXPECT_EQ(got, c.expected) << testing::PrintToString(c.key);
  }
  std::wstring server;
  ASSERT_TRUE(ReadText(cls + L"\\InprocServer32", nullptr, server));
  // Compared without regard to case, as Windows file names are.
  EXPECT_EQ(lstrcmpiW(server.c_str(), full), 0) << "InprocServer32 is the file's own path";
  EXPECT_TRUE(KeyExists(cls + L"\\Control"));
  std::wstring name;
  // The display names are free to change; they just have to be there and not be empty.
  EXPECT_TRUE(ReadText(cls, nullptr, name) && !name.empty());
  EXPECT_TRUE(ReadText(L"" TRAWLER_PROGID, nullptr, name) && !name.empty());
  CLSID from_progid = {};
  // Goes through COM's own lookup, so the ProgID is shown to lead to the class and not merely to
  // be present as a key.
  EXPECT_EQ(CLSIDFromProgID(L"" TRAWLER_PROGID, &from_progid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(from_progid, CLSID_Trawler));
}

// Walks from the library to its three types, then to the coclass's interfaces and finally to
// SearchFile as seen from both sides of the dual interface. Descriptors got from a type info are
// handed back to that same object before it is released.
TEST(Registration, TypeLibraryReadsBack) {
  ComApartment com;
  ITypeLib* lib = nullptr;
  // Finds the file through the registry by library id, version 5.0 and neutral language, so a
  // wrong TypeLib key fails here before any content is read.
  ASSERT_EQ(LoadRegTypeLib(LIBID_Trawlkit, 5, 0, 0, &lib), S_OK);
  TLIBATTR* la = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&la), S_OK);
  EXPECT_EQ(la->wMajorVerNum, 5);
  EXPECT_EQ(la->wMinorVerNum, 0);
  EXPECT_TRUE(la->wLibFlags & LIBFLAG_FCONTROL);
  EXPECT_EQ(la->syskind, kSysKind);
  lib->ReleaseTLibAttr(la);
  BSTR name = nullptr, doc = nullptr;
  // Index -1 asks for the documentation of the library itself, not of one of its types.
  ASSERT_EQ(lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(Bstr(name), L"Trawlkit");
  EXPECT_EQ(Bstr(doc), L"Trawl Box");
  SysFreeString(name);
  SysFreeString(doc);

  // flags_set must all be present and flags_clear all absent; a flag in neither is not checked.
  // For __Trawler this means hidden and nonextensible, but not dual.
  struct Case {
    const char* name;
    const GUID* guid;
    TYPEKIND kind;
    WORD flags_set;
    WORD flags_clear;
    const wchar_t* type_name;
  } cases[] = {
      // Wine reports the automation flag on the vtable side of a dual interface only (checked below).
      {"_Trawler", &IID__Trawler, TKIND_DISPATCH,
       TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE, 0, L"_Trawler"},
      {"__Trawler", &DIID___Trawler, TKIND_DISPATCH, TYPEFLAG_FHIDDEN | TYPEFLAG_FNONEXTENSIBLE, TYPEFLAG_FDUAL,
       L"__Trawler"},
      {"Trawler", &CLSID_Trawler, TKIND_COCLASS, TYPEFLAG_FCONTROL | TYPEFLAG_FCANCREATE, TYPEFLAG_FHIDDEN,
       L"Trawler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(*c.guid, &info), S_OK);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->typekind, c.kind);
    EXPECT_EQ(ta->wTypeFlags & c.flags_set, c.flags_set) << std::hex << ta->wTypeFlags;
    EXPECT_EQ(ta->wTypeFlags & c.flags_clear, 0) << std::hex << ta->wTypeFlags;
    // The types carry version 1.0 of their own, independent of the library's 5.0.
    EXPECT_EQ(ta->wMajorVerNum, 1);
    EXPECT_EQ(ta->wMinorVerNum, 0);
    info->ReleaseTypeAttr(ta);
    BSTR tn = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &tn, nullptr, nullptr, nullptr);
    EXPECT_EQ(Bstr(tn), c.type_name);
    SysFreeString(tn);
    info->Release();
  }

  // The event interface has no members of its own.
  ITypeInfo* events = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(DIID___Trawler, &events), S_OK);
  LPOLESTR any = const_cast<LPOLESTR>(L"SearchFile");
  MEMBERID none = 0;
  // Asks for a name that _Trawler does have, so a member put on the wrong interface would be
  // noticed.
  EXPECT_NE(events->GetIDsOfNames(&any, 1, &none), S_OK);
  events->Release();

  // The coclass: _Trawler the default interface, __Trawler the default source.
  ITypeInfo* cls = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(CLSID_Trawler, &cls), S_OK);
  TYPEATTR* cta = nullptr;
  ASSERT_EQ(cls->GetTypeAttr(&cta), S_OK);
  // Has to stop the test on failure, because the loop below indexes exactly two entries.
  ASSERT_EQ(cta->cImplTypes, 2);
  cls->ReleaseTypeAttr(cta);
  struct Impl {
    const GUID* guid;
    INT flags;
  } impls[] = {{&IID__Trawler, IMPLTYPEFLAG_FDEFAULT}, {&DIID___Trawler, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
  for (UINT i = 0; i < 2; ++i) {
    INT flags = 0;
    EXPECT_EQ(cls->GetImplTypeFlags(i, &flags), S_OK);
    EXPECT_EQ(flags, impls[i].flags) << i;
    HREFTYPE ref = 0;
    ITypeInfo* impl = nullptr;
    // An implemented type is reached in two steps: the index gives a reference handle, and the
    // handle gives the type info.
    ASSERT_EQ(cls->GetRefTypeOfImplType(i, &ref), S_OK);
    ASSERT_EQ(cls->GetRefTypeInfo(ref, &impl), S_OK);
    TYPEATTR* ia = nullptr;
    impl->GetTypeAttr(&ia);
    EXPECT_TRUE(IsEqualGUID(ia->guid, *impls[i].guid)) << i;
    impl->ReleaseTypeAttr(ia);
    impl->Release();
  }
  cls->Release();

  // SearchFile on the vtable side of the dual interface.
  ITypeInfo* disp = nullptr;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(IID__Trawler, &disp), S_OK);
  HREFTYPE vtref = 0;
  ITypeInfo* vtbl = nullptr;
  // For a dual interface, index -1 leads from the dispatch description to its vtable twin.
  ASSERT_EQ(disp->GetRefTypeOfImplType(-1, &vtref), S_OK);
  ASSERT_EQ(disp->GetRefTypeInfo(vtref, &vtbl), S_OK);
  LPOLESTR method = const_cast<LPOLESTR>(L"SearchFile");
  MEMBERID memid = 0;
  ASSERT_EQ(vtbl->GetIDsOfNames(&method, 1, &memid), S_OK);
  EXPECT_EQ(memid, TRAWLER_DISPID_SEARCHFILE);
  TYPEATTR* va = nullptr;
  ASSERT_EQ(vtbl->GetTypeAttr(&va), S_OK);
  EXPECT_EQ(va->typekind, TKIND_INTERFACE);
  const WORD vflags = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;
  EXPECT_EQ(va->wTypeFlags & vflags, vflags) << std::hex << va->wTypeFlags;
  EXPECT_EQ(va->wMajorVerNum, 1);
  // Copied out first, since va is no longer valid once it has been released.
  WORD funcs = va->cFuncs;
  vtbl->ReleaseTypeAttr(va);
  FUNCDESC* fd = nullptr;
  // Stops at the first function with the wanted id and keeps its descriptor in fd for the checks
  // below. The ones passed over are released at once.
  for (WORD i = 0; i < funcs && !fd; ++i) {
    FUNCDESC* f = nullptr;
    vtbl->GetFuncDesc(i, &f);
    if (f->memid == TRAWLER_DISPID_SEARCHFILE)
      fd = f;
    else
      vtbl->ReleaseFuncDesc(f);
  }
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(fd->invkind, INVOKE_FUNC);
  EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_HRESULT);
  // The vtable form has the four arguments and a trailing return value pointer, since the
  // function's own result is the HRESULT.
  ASSERT_EQ(fd->cParams, 5);
  struct Param {
    const wchar_t* name;
    VARTYPE pointee;
    USHORT flags;
  } params[] = {{L"List", VT_DISPATCH, PARAMFLAG_FIN | PARAMFLAG_FOUT},
                {L"StartDir", VT_BSTR, PARAMFLAG_FIN | PARAMFLAG_FOUT},
                {L"FilePattern", VT_BSTR, PARAMFLAG_FIN | PARAMFLAG_FOUT},
                {L"lbl", VT_DISPATCH, PARAMFLAG_FIN | PARAMFLAG_FOUT},
                {nullptr, VT_VARIANT, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
  // Seven slots for six expected names, so one name too many would show in got. They start null,
  // which SysFreeString accepts, so the clean-up loop can run over all of them.
  BSTR names[7] = {};
  UINT got = 0;
  vtbl->GetNames(memid, names, 7, &got);
  EXPECT_EQ(got, 6u);  // the method, then its five parameters
  EXPECT_EQ(Bstr(names[0]), L"SearchFile");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const ELEMDESC& e = fd->lprgelemdescParam[i];
    // Each parameter by reference: a pointer to the object pointer, the text or the variant.
    ASSERT_EQ(e.tdesc.vt, VT_PTR);
    EXPECT_EQ(e.tdesc.lptdesc->vt, params[i].pointee);
    EXPECT_EQ(e.paramdesc.wParamFlags, params[i].flags);
    if (params[i].name) {
      // Shifted by one because names[0] is the method: List is params[0] and names[1]. The return
      // value's row has no name to compare.
      EXPECT_EQ(Bstr(names[i + 1]), params[i].name);
    }
  }
  for (BSTR& b : names) SysFreeString(b);
  vtbl->ReleaseFuncDesc(fd);
  vtbl->Release();

  // The dispatch side: the same id, four parameters, a variant result.
  TYPEATTR* da = nullptr;
  ASSERT_EQ(disp->GetTypeAttr(&da), S_OK);
  WORD dfuncs = da->cFuncs;
  disp->ReleaseTypeAttr(da);
  bool found = false;
  for (WORD i = 0; i < dfuncs; ++i) {
    FUNCDESC* f = nullptr;
    disp->GetFuncDesc(i, &f);
    if (f->memid == TRAWLER_DISPID_SEARCHFILE) {
      found = true;
      EXPECT_EQ(f->funckind, FUNC_DISPATCH);
      // On this side the return value is the function's result type, VT_VARIANT, and so is not
      // counted as a fifth parameter.
      EXPECT_EQ(f->cParams, 4);
      EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_VARIANT);
    }
    disp->ReleaseFuncDesc(f);
  }
  EXPECT_TRUE(found);
  disp->Release();
  lib->Release();
}

TEST(Registration, VersionResource) {
  const std::wstring path = OcxPath();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  // A size of zero means that the version information could not be found.
  ASSERT_GT(size, 0u);
  // VerQueryValueW returns pointers into this block instead of copies, so it must outlive fixed
  // and every value read below.
  std::vector<BYTE> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000004u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000004u);
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  } cases[] = {
      {L"FileVersion", L"1.00.0004"},
      {L"ProductVersion", L"1.00.0004"},
      {L"FileDescription", L"Trawl Box"},
      {L"InternalName", L"Trawlbox"},
      {L"OriginalFilename", L"Trawlbox.ocx"},
      {L"CompanyName", L"Kelvarin"},
      {L"ProductName", L"Trawlbox Search Control"},
      {L"OLESelfRegister", L""},
      {L"Comments",
       L"Searches for files on the disk specified. The pattern can take forms such as \"*.*\", \"*.exe\", "
       L"\"work.txt\" and \"*.rtf;*.doc\"."},
  };
  for (const Case& c : cases) {
    // The block is named by a language id and a code page in hexadecimal, 0409 and 04B0. Strings
    // stored under another pair would count as missing.
    std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + c.name;
    wchar_t* value = nullptr;
    UINT n = 0;
    bool present = VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &n);
    EXPECT_TRUE(present) << testing::PrintToString(std::wstring(c.name));
    if (present) {
      EXPECT_EQ(std::wstring(value), c.expected) << testing::PrintToString(std::wstring(c.name));
    }
  }
}

TEST(Registration, ToolboxBitmapIs16By15With16Colours) {
  // Mapped as data, so the file's resources can be read without running its entry point.
  HMODULE ocx = LoadLibraryExW(OcxPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(ocx, nullptr);
  // RT_BITMAP is narrow or wide depending on UNICODE, while the number with the W macro suits
  // FindResourceW in either case.
  HRSRC res = FindResourceW(ocx, MAKEINTRESOURCEW(TRAWLER_TOOLBOX_BITMAP), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
  ASSERT_NE(res, nullptr);
  // A bitmap resource has no file header and starts directly with the info header. The pointer
  // leads into the mapped file and is valid until FreeLibrary.
  const BITMAPINFOHEADER* bih = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(ocx, res)));
  ASSERT_NE(bih, nullptr);
  EXPECT_EQ(bih->biWidth, 16);
  EXPECT_EQ(bih->biHeight, 15);
  // Four bits per pixel give the 16 colours.
  EXPECT_EQ(bih->biBitCount, 4);
  HRSRC tlb = FindResourceW(ocx, MAKEINTRESOURCEW(1), L"TYPELIB");
  EXPECT_NE(tlb, nullptr) << "type library resource TYPELIB 1";
  FreeLibrary(ocx);
}

// Unregistering removes exactly the control's keys; registering again brings
// back exactly those. Runs through the file's own entry points, as regsvr32 does.
TEST(Registration, UnregisterRemovesExactlyWhatRegisterAdds) {
  ComApartment com;
  HMODULE ocx = LoadLibraryW(OcxPath().c_str());
  ASSERT_NE(ocx, nullptr);
  auto reg = Export<HRESULT(WINAPI*)()>(ocx, "DllRegisterServer");
  auto unreg = Export<HRESULT(WINAPI*)()>(ocx, "DllUnregisterServer");
  ASSERT_TRUE(reg && unreg);
  // The control must be registered at this point, or there would be nothing to remove and the
  // checks on the five root keys would fail.
  std::set<std::wstring> registered = Snapshot();
  // From here until reg() succeeds the control is missing from the registry, so tests that need it
  // cannot run alongside this one.
  ASSERT_EQ(unreg(), S_OK);
  std::set<std::wstring> unregistered = Snapshot();
  EXPECT_TRUE(Minus(unregistered, registered).empty()) << "unregistering added keys";
  std::set<std::wstring> removed = Minus(registered, unregistered);
  for (const std::wstring& key : removed) {
    // rfind with position 0 matches at the very start or not at all, which makes it a prefix test.
    // A subkey such as the class key's ProgID therefore counts as the control's too.
    bool ours = key.rfind(L"CLSID\\" + kClsid, 0) == 0 || key.rfind(L"" TRAWLER_PROGID, 0) == 0 ||
                key.rfind(L"TypeLib\\" + kLibid, 0) == 0 ||
                key.rfind(L"Interface\\{" TRAWLER_IID_STR "}", 0) == 0 ||
                key.rfind(L"Interface\\{" TRAWLER_EVENTS_IID_STR "}", 0) == 0;
    EXPECT_TRUE(ours) << "removed a key that is not the control's: " << testing::PrintToString(key);
  }
  for (const std::wstring& key : {L"CLSID\\" + kClsid, std::wstring(L"" TRAWLER_PROGID), L"TypeLib\\" + kLibid,
                                  std::wstring(L"Interface\\{" TRAWLER_IID_STR "}"),
                                  std::wstring(L"Interface\\{" TRAWLER_EVENTS_IID_STR "}")}) {
    // The loop above allows only the control's keys to go; this one demands that its five root
    // keys did go.
    EXPECT_TRUE(removed.count(key)) << "not removed: " << testing::PrintToString(key);
  }
  EXPECT_EQ(unreg(), S_OK) << "unregistering twice is harmless";
  ASSERT_EQ(reg(), S_OK);
  // Set equality works both ways, so a key not restored and a key newly added both fail.
  EXPECT_EQ(Snapshot(), registered);
  FreeLibrary(ocx);
}
