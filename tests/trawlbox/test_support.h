// Helpers shared by the Trawlbox tests: real folders on the Wine drive, caller
// objects that record what the control does to them, and a helper that answers
// the control's message boxes like a user.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "automation/com_object.h"
#include "tests/support/temp_tree.h"
#include "trawlbox/trawler.h"

namespace trawltest {

// Path of Trawlbox.ocx as the test's environment names it.
inline std::wstring OcxPath() {
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD n = GetEnvironmentVariableW(L"TRAWLBOX_OCX", buf, MAX_PATH * 2);
  return n ? std::wstring(buf, n) : std::wstring();
}

struct ComApartment {
  ComApartment() { OleInitialize(nullptr); }
  ~ComApartment() { OleUninitialize(); }
};

using testsupport::TempTree;

// A minimal late-bound object with one member answered by name; it lives on
// the test's stack and counts its references so that tests can see none is kept.
class RecordingObject : public automation::ComObject<automation::Lifetime::kLivesElsewhere, IDispatch> {
 public:
  RecordingObject(const wchar_t* member, DISPID id, WORD flags) : member_(member), id_(id), flags_(flags) {}

  STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (count == 1 && lstrcmpiW(names[0], member_) == 0) {
      ids[0] = id_;
      return S_OK;
    }
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO* excep,
                      UINT*) override {
    if (id != id_ || !(flags & flags_)) return DISP_E_MEMBERNOTFOUND;
    if (params->cArgs != 1 || params->rgvarg[0].vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    if (flags_ == DISPATCH_PROPERTYPUT &&
        (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
      return DISP_E_PARAMNOTFOUND;
    std::wstring text(params->rgvarg[0].bstrVal, SysStringLen(params->rgvarg[0].bstrVal));
    if (fail_after >= 0 && static_cast<long>(texts.size()) >= fail_after) {
      if (excep) {
        ZeroMemory(excep, sizeof *excep);
        excep->scode = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, fail_number);
        excep->bstrDescription = SysAllocString(fail_text.c_str());
      }
      return DISP_E_EXCEPTION;
    }
    texts.push_back(text);
    if (on_call) on_call(text);
    return S_OK;
  }

  std::vector<std::wstring> texts;
  long fail_after = -1;  // fail every call once this many have succeeded
  long fail_number = 7;
  std::wstring fail_text = L"Out of memory";
  std::function<void(const std::wstring&)> on_call;

 private:
  const wchar_t* member_;
  DISPID id_;
  WORD flags_;
};

struct RecordingList : RecordingObject {
  RecordingList() : RecordingObject(L"AddItem", 17, DISPATCH_METHOD) {}
};
struct RecordingCaption : RecordingObject {
  RecordingCaption() : RecordingObject(L"Caption", DISPID_CAPTION, DISPATCH_PROPERTYPUT) {}
};

// Answers the message boxes of this process as a user would: reads the text,
// then presses OK. Texts of boxes not titled "Trawl Box" are kept as
// "[title] text".
class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer() : thread_([this] { Run(); }) {}
  ~MessageBoxAnswerer() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::wstring> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  static BOOL CALLBACK FindStatic(HWND child, LPARAM out) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    wchar_t text[512] = {};
    if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextW(child, text, 512) > 0) {
      *reinterpret_cast<std::wstring*>(out) = text;
      return FALSE;
    }
    return TRUE;
  }
  static BOOL CALLBACK FindDialog(HWND w, LPARAM out) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId() && lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(w)) {
      *reinterpret_cast<HWND*>(out) = w;
      return FALSE;
    }
    return TRUE;
  }
  void Run() {
    while (!stop_) {
      HWND box = nullptr;
      EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&box));
      if (box) {
        wchar_t title[256] = {};
        GetWindowTextW(box, title, 256);
        std::wstring text;
        EnumChildWindows(box, FindStatic, reinterpret_cast<LPARAM>(&text));
        {
          // A box with another title is answered too, so that a wrong title
          // fails the test instead of hanging it.
          std::lock_guard<std::mutex> lock(mutex_);
          if (lstrcmpW(title, TRAWLBOX_TITLE) == 0)
            texts_.push_back(text);
          else
            texts_.push_back(std::wstring(L"[") + title + L"] " + text);
        }
        // The OK button's click, as the dialog receives it.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        // Wait for it to go before looking again.
        for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(10);
      }
      Sleep(20);
    }
  }
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::wstring> texts_;
  std::thread thread_;
};

// An export of a loaded module as a typed function pointer.
template <typename F>
F Export(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

inline std::wstring Bstr(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

}  // namespace trawltest
