// The caller's results list and progress object, seen by the walk as its host.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "trawlbox/walk.h"

namespace trawlbox {

// Turns a failed late-bound call into the walk's error: number and description.
WalkError ErrorFromCall(HRESULT hr, const EXCEPINFO* info);

// Adapts List (a method AddItem taking one text) and lbl (a writable text
// property Caption) to WalkHost. Both are reached by name, late-bound, and
// only for the lifetime of this object, which holds no reference of its own.
class CallerObjects : public WalkHost {
 public:
  CallerObjects(IDispatch* list, IDispatch* lbl) : list_(list), lbl_(lbl) {}

  void AddItem(const std::wstring& path) override;
  void SetCaption(const std::wstring& text) override;
  void Yield() override;
  void ShowMessage(const std::wstring& text) override;

 private:
  DISPID MemberId(IDispatch* object, const wchar_t* name, DISPID& cached, bool& looked_up);

  IDispatch* list_;
  IDispatch* lbl_;
  // A member's id is looked up by name once per call and reused.
  DISPID add_item_ = DISPID_UNKNOWN;
  bool add_item_known_ = false;
  DISPID caption_ = DISPID_UNKNOWN;
  bool caption_known_ = false;
};

}  // namespace trawlbox
