// The COM faces of the results list (AddItem, Clear, ListCount) and of the
// form (Caption), called late-bound by name.
#include "toolkit/internal.h"

#include "automation/automation.h"

namespace tk {

// Reports that there is no type information, so callers have to go through GetIDsOfNames and
// Invoke.
HRESULT DispatchBase::GetTypeInfoCount(UINT* n) {
  if (!n) return E_POINTER;
  *n = 0;
  return S_OK;
}

HRESULT DispatchBase::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
  if (out) *out = nullptr;
  return DISP_E_BADINDEX;
}

// Matches the first name against Members() without regard to case. Further names would be argument
// names, which are not supported: they keep DISPID_UNKNOWN and the call reports
// DISP_E_UNKNOWNNAME, even though ids[0] is filled in when the member exists.
HRESULT DispatchBase::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  bool found = false;
  for (const Member& m : Members()) {
    if (names[0] && lstrcmpiW(names[0], m.name) == 0) {
      ids[0] = m.id;
      found = true;
      break;
    }
  }
  if (!found || count > 1) hr = DISP_E_UNKNOWNNAME;  // no named arguments here
  return hr;
}

HRESULT DispatchBase::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* excep, UINT* argErr) {
  if (!params) return E_INVALIDARG;
  if (result) VariantInit(result);
  try {
    return Call(id, flags, *params, result, argErr);
  } catch (...) {
    const Error e = CurrentError();
    return automation::FillException(automation::RunTimeError{e.number, e.description}, App::Title().c_str(), excep);
  }
}

HRESULT DispatchBase::ArgText(DISPPARAMS& params, UINT i, std::wstring& out, UINT* argErr) {
  // For two arguments, argument 0 is at position 1 and argument 1 at position 0. The index must be
  // below cArgs, or the unsigned subtraction wraps round. On failure argErr receives the array
  // position, not the logical index.
  UINT pos = params.cArgs - 1 - i;  // arguments arrive last first
  HRESULT hr = automation::VariantText(&params.rgvarg[pos], out);
  if (FAILED(hr) && argErr) *argErr = pos;
  return hr;
}

// --- the results list ------------------------------------------------------

enum : DISPID { kAddItem = 1, kClear = 2, kListCount = 3, kCaption = 1 };

ListBox::ListBox(Form& form, const ControlSpec& design)
    : Control(form, design), face_(std::make_unique<DispatchFace>(this)) {}
ListBox::~ListBox() {
  // Takes the list box out of the repaint queue, which holds plain pointers. A later flush would
  // otherwise call CatchUp on a destroyed object.
  detail::CancelFlush(this);
}

// Returns the face without adding a reference. The list box owns it.
IDispatch* ListBox::Dispatch() { return face_.get(); }
ULONG ListBox::DispatchRefCount() const { return face_->Refs(); }

template <>
const std::vector<DispatchBase::Member>& OwnerFace<ListBox>::Members() const {
  static const std::vector<Member> members = {{L"AddItem", kAddItem}, {L"Clear", kClear}, {L"ListCount", kListCount}};
  return members;
}

template <>
HRESULT OwnerFace<ListBox>::Call(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argErr) {
  switch (id) {
    case kAddItem: {
      if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
      // Named arguments sit at the front of the array and would upset the positions used below.
      if (params.cNamedArgs) return DISP_E_NONAMEDARGS;
      if (params.cArgs < 1 || params.cArgs > 2) return DISP_E_BADPARAMCOUNT;
      std::wstring item;
      HRESULT hr = ArgText(params, 0, item, argErr);
      if (FAILED(hr)) return hr;
      // -1 stands for a call without an index. With two arguments the index is at rgvarg[0] and
      // the text at rgvarg[1], because they arrive in reverse.
      int index = -1;
      if (params.cArgs == 2) {
        VARIANT idx;
        VariantInit(&idx);
        if (FAILED(VariantChangeType(&idx, &params.rgvarg[0], 0, VT_I4))) {
          if (argErr) *argErr = 0;
          return DISP_E_TYPEMISMATCH;
        }
        index = V_I4(&idx);
      }
      owner_->AddItem(item, index);
      return S_OK;
    }
    case kClear:
      if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
      if (params.cArgs) return DISP_E_BADPARAMCOUNT;
      owner_->Clear();
      return S_OK;
    case kListCount:
      if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
      if (params.cArgs) return DISP_E_BADPARAMCOUNT;
      // A caller that does not want the value may pass no result, and the call still succeeds.
      if (result) {
        V_VT(result) = VT_I4;
        V_I4(result) = owner_->ListCount();
      }
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// --- the form --------------------------------------------------------------

template <>
const std::vector<DispatchBase::Member>& OwnerFace<Form>::Members() const {
  static const std::vector<Member> members = {{L"Caption", kCaption}};
  return members;
}

template <>
HRESULT OwnerFace<Form>::Call(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argErr) {
  if (id != kCaption) return DISP_E_MEMBERNOTFOUND;
  // A property put passes its value as a named argument, so cNamedArgs is not tested here as it is
  // for AddItem.
  if (flags & DISPATCH_PROPERTYPUT) {
    if (params.cArgs != 1) return DISP_E_BADPARAMCOUNT;
    std::wstring text;
    HRESULT hr = ArgText(params, 0, text, argErr);
    if (FAILED(hr)) return hr;
    owner_->SetCaption(text);
    // The hook is optional and runs after the caption is set, so it finds the new text already in
    // place.
    if (owner_->CaptionPut) owner_->CaptionPut(text);
    return S_OK;
  }
  if (flags & DISPATCH_PROPERTYGET) {
    if (params.cArgs) return DISP_E_BADPARAMCOUNT;
    if (result) {
      // The form is loaded before its caption is read, so asking for the caption can itself load
      // the form.
      owner_->EnsureLoaded();
      V_VT(result) = VT_BSTR;
      // The string is a fresh copy that the caller must free. Passing the length keeps any
      // embedded null characters.
      V_BSTR(result) = SysAllocStringLen(owner_->Caption().c_str(), static_cast<UINT>(owner_->Caption().size()));
    }
    return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace tk
