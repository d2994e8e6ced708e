// Forms: the window from the design, its controls, load/show/hide/unload,
// the tab order; their keys go to the keyboard rules (keys.cpp).
#include "toolkit/internal.h"


#include <algorithm>

namespace tk {

// Carries a form through repeated lives: the control objects are built once from the table, Load
// gives them and the form their windows, and Unload destroys the windows and restores the design
// values, so the same object can load again. Show, Hide and the property setters load the form
// first if need be. loading_ and loaded_ keep Load and Unload from running inside a load. Window
// messages come through WndProc to Handle, which offers them to child routing and the mouse before
// the form's own cases, and the focus moves by TabOrder and FocusNext.
Form::Form(const FormSpec& design, const std::vector<ControlSpec>& controls) : Window(design.name), spec_(design) {
  AddControls(controls);
  ResetDesign();
  face_ = std::make_unique<DispatchFace>(this);
  detail::RegisterForm(this);
}

// Runs at construction, at the start of Load and at the end of Unload. The picture is not covered:
// CreateWindowNow loads it and Unload drops it.
void Form::ResetDesign() {
  const FormSettings& s = spec_.settings;
  caption_ = spec_.caption ? spec_.caption : L"";
  tag_ = s.tag ? s.tag : L"";
  back_ = s.back;
  fore_ = s.fore;
  font_ = s.font;
  windowState_ = s.windowState;
  enabled_ = true;
  visible_ = false;
  left_ = spec_.left;
  top_ = spec_.top;
  width_ = spec_.width;
  height_ = spec_.height;
}

// Reads the outer rectangle in screen pixels into the twips fields. Handle calls it on each
// position change, so the fields follow a user's moves and sizing.
void Form::TakePlace() {
  RECT r;
  if (!hwnd_ || !GetWindowRect(hwnd_, &r)) return;
  left_ = PixelsToTwipsX(r.left);
  top_ = PixelsToTwipsY(r.top);
  width_ = PixelsToTwipsX(r.right - r.left);
  height_ = PixelsToTwipsY(r.bottom - r.top);
}

Form::~Form() {
  if (loaded_) {
    // Dropped first, so that Unload does not call the handler for a form that is being destroyed.
    UnloadHandler = nullptr;
    Unload();
  }
  detail::CancelFlush(this);
  detail::UnregisterForm(this);
}

// Whether two rows name the same container (nullptr: the form).
static bool SameContainer(const wchar_t* a, const wchar_t* b) {
  // With either name null the pointers themselves are compared, which is true only when both are
  // null, that is, both lie on the form.
  return a && b ? lstrcmpiW(a, b) == 0 : a == b;
}

void Form::AddControls(const std::vector<ControlSpec>& rows) {
  if (loaded_ || loading_) Raise(automation::kInvalidProcedureCall,
      L"Controls added to " + name_ + L" while it is loaded");
  // All rows or none: the table stays as it was when one of them is wrong.
  const size_t first = controls_.size();
  try {
    for (const ControlSpec& c : rows) {
      if (Find(c.name ? c.name : L"")) Raise(automation::kInvalidProcedureCall,
          std::wstring(L"Two controls named ") + c.name + L" on " + name_);
      controls_.push_back(detail::MakeControl(*this, c));
      controls_.back()->ResetDesign();
    }
    for (size_t i = first; i < controls_.size(); ++i) {
      Control* c = controls_[i].get();
      if (const wchar_t* below = c->Design().settings.below) {
        const auto earlier = controls_.begin() + static_cast<std::ptrdiff_t>(i);
        const auto at = std::find_if(controls_.begin(), earlier,
                                     [&](const auto& e) { return lstrcmpiW(e->Name().c_str(), below) == 0; });
        if (at == earlier || !SameContainer((*at)->Design().settings.parent, c->Design().settings.parent))
          Raise(automation::kInvalidProcedureCall,
              c->Name() + L" is to lie beneath " + below + L", which is no earlier sibling on " + name_);
      }
      const wchar_t* parent = c->Design().settings.parent;
      if (!parent) continue;
      auto* box = dynamic_cast<PictureBox*>(Find(parent));
      if (!box) Raise(automation::kInvalidProcedureCall,
          std::wstring(L"Container ") + parent + L" of " + c->Name() + L" is not a picture box");
      c->SetParentContainer(box);
    }
  } catch (...) {
    controls_.resize(first);
    throw;
  }
}

Control* Form::Find(const std::wstring& name) const {
  for (auto& c : controls_)
    if (lstrcmpiW(c->Name().c_str(), name.c_str()) == 0) return c.get();
  return nullptr;
}

static DWORD FormStyle(const FormSettings& s, DWORD& ex) {
  ex = s.showInTaskbar ? WS_EX_APPWINDOW : 0;
  DWORD style = WS_CLIPCHILDREN;
  switch (s.borderStyle) {
    case 0: style |= WS_POPUP; break;
    case 1: style |= WS_OVERLAPPED | WS_CAPTION | WS_BORDER; break;
    case 3: style |= WS_POPUP | WS_CAPTION | WS_DLGFRAME; ex |= WS_EX_DLGMODALFRAME; break;
    case 4: style |= WS_POPUP | WS_CAPTION; ex |= WS_EX_TOOLWINDOW; break;
    default: style |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME; break;
  }
  if (s.borderStyle != 0 && s.controlBox) {
    style |= WS_SYSMENU;
    if (s.minButton) style |= WS_MINIMIZEBOX;
    // Only the sizable border gets a maximise box, whatever maxButton says.
    if (s.maxButton && s.borderStyle == 2) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

void Form::CreateWindowNow() {
  const FormSettings& s = spec_.settings;
  DWORD ex = 0;
  DWORD style = FormStyle(s, ex);
  if (s.transient && s.borderStyle == 0) ex &= ~static_cast<DWORD>(WS_EX_APPWINDOW);
  int w = TwipsToPixelsX(spec_.width), h = TwipsToPixelsY(spec_.height);
  int x = TwipsToPixelsX(spec_.left), y = TwipsToPixelsY(spec_.top);
  if (s.startUpPosition == 1 || s.startUpPosition == 2) {
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    x = work.left + ((work.right - work.left) - w) / 2;
    y = work.top + ((work.bottom - work.top) - h) / 2;
  } else if (s.startUpPosition == 3) {
    x = y = static_cast<int>(CW_USEDEFAULT);
  }
  HWND owner = s.showInTaskbar ? nullptr : detail::HiddenWindow();
  HWND window = CreateWindowExW(ex, detail::kFormClass, caption_.c_str(), style, x, y, w, h, owner, nullptr,
                                App::Instance(), nullptr);
  if (!window) Raise(automation::kOutOfMemory);
  Adopt(window);
  TakePlace();
  if (s.iconResource) {
    HICON big = static_cast<HICON>(LoadImageW(App::Instance(), MAKEINTRESOURCEW(s.iconResource), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    HICON small = static_cast<HICON>(LoadImageW(App::Instance(), MAKEINTRESOURCEW(s.iconResource), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (big) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
  picture_ = DesignPicture(s.pictureResource, s.pictureFile);
}

// Goes depth first: for each container found, the whole table is searched again for its children,
// so the order of rows does not decide whether a child finds its parent's window.
void Form::CreateChildren(Container* parent, HWND parentWindow) {
  for (auto& c : controls_) {
    if (c->Parent() != parent) continue;
    c->Create(parentWindow);
    created_.push_back(c.get());
    if (auto* box = dynamic_cast<PictureBox*>(c.get())) CreateChildren(box, box->RawWindow());
  }
}

void Form::Load() {
  if (loaded_ || loading_) return;
  if (!detail::Initialised()) Init(nullptr, L"");
  loading_ = true;
  ResetDesign();
  shownOnce_ = false;
  try {
    CreateWindowNow();
    loaded_ = true;  // timers created below may start
    created_.clear();
    CreateChildren(nullptr, hwnd_);
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
  NoteChange();  // every control took its design values
  detail::Raise(LoadHandler);
  // Each caption's font, for the captions the form opens with, now that
  // everything that may lie over them is there (a load that unloads the form
  // again leaves nothing to fit).
  const std::vector<Control*> made = created_;
  for (Control* c : made)
    if (auto* captioned = dynamic_cast<CaptionHolder*>(c)) captioned->FitCaption();
}

void Form::Show() {
  EnsureLoaded();
  if (!hwnd_) return;
  int cmd = windowState_ == 1 ? SW_SHOWMINIMIZED : windowState_ == 2 ? SW_SHOWMAXIMIZED : SW_SHOW;
  visible_ = true;
  if (spec_.settings.transient && spec_.settings.borderStyle == 0 && cmd == SW_SHOW && !IsWindowVisible(hwnd_)) {
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    SetForegroundWindow(hwnd_);
  } else {
    ShowWindow(hwnd_, cmd);
  }
  shownOnce_ = true;
  HWND focus = GetFocus();
  // Focus already on a child stays there; otherwise the first control that can take it gets it.
  // This must follow ShowWindow, since CanFocus refuses controls of a hidden window.
  if (!focus || (focus != hwnd_ && !IsChild(hwnd_, focus)) || focus == hwnd_) FocusNext(nullptr, false);
  UpdateWindow(hwnd_);
}

void Form::Hide() {
  EnsureLoaded();
  visible_ = false;
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

void Form::SetVisible(bool v) {
  if (v) Show();
  else Hide();
}

void Form::Unload() {
  if (!loaded_ || loading_) return;
  detail::Raise(UnloadHandler);
  // The form may have been unloaded while the handler ran; the teardown must not run twice.
  if (!loaded_) return;
  // Backwards through creation order, so children go before the container that holds them.
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) (*it)->DestroyWindowNow();
  created_.clear();
  for (auto& c : controls_) c->ResetDesign();
  detail::CancelFlush(this);
  loaded_ = false;
  lastFocus_ = nullptr;
  picture_.reset();
  DestroyOwnWindow();
  ResetDesign();
  NoteChange();
  detail::FormUnloaded();
}

void Form::SetCaption(const std::wstring& text) {
  // Loading comes first because Load resets the caption to the design's and would overwrite the
  // new text.
  EnsureLoaded();
  if (text == caption_) return;
  caption_ = text;
  NoteChange();
  if (hwnd_) detail::RequestFlush(this);
}

void Form::CatchUp() {
  if (!hwnd_) return;
  const int n = GetWindowTextLengthW(hwnd_);
  // Texts of different length cannot be equal, so the title is fetched only when the lengths
  // match. The buffer has one place more for the terminator: a title of 4 characters needs 5.
  if (n == static_cast<int>(caption_.size())) {
    std::wstring shown(static_cast<size_t>(n) + 1, L'\0');
    shown.resize(static_cast<size_t>(GetWindowTextW(hwnd_, &shown[0], n + 1)));
    if (shown == caption_) return;  // a caption that came back to the title shown
  }
  SetWindowTextW(hwnd_, caption_.c_str());
}

int Form::WindowState() {
  EnsureLoaded();
  if (hwnd_ && IsWindowVisible(hwnd_)) return IsIconic(hwnd_) ? 1 : IsZoomed(hwnd_) ? 2 : 0;
  return windowState_;
}
void Form::SetWindowState(int state) {
  if (state < 0 || state > 2) Raise(automation::kInvalidPropertyValue);
  EnsureLoaded();
  windowState_ = state;
  if (hwnd_ && visible_) ShowWindow(hwnd_, state == 1 ? SW_MINIMIZE : state == 2 ? SW_MAXIMIZE : SW_RESTORE);
}

void Form::SetPicture(PicturePtr p) {
  EnsureLoaded();
  picture_ = std::move(p);
  Redraw();
}

Control* Form::ActiveControl() const {
  HWND f = GetFocus();
  if (!f || !hwnd_) return nullptr;
  Control* c = detail::ControlOf(f);
  return c && &c->ParentForm() == this ? c : nullptr;
}

// Controls with a TabIndex of 0 or more come first, equal ones in table order, then the negative
// ones. Indexes -1, 2, 0, 2 for A, B, C, D give C, B, D, A.
std::vector<Control*> Form::TabOrder() const {
  std::vector<Control*> explicitOrder, tableOrder;
  for (auto& c : controls_) {
    if (!c->TakesFocus()) continue;
    (c->TabIndex() >= 0 ? explicitOrder : tableOrder).push_back(c.get());
  }
  std::stable_sort(explicitOrder.begin(), explicitOrder.end(),
                   [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
  explicitOrder.insert(explicitOrder.end(), tableOrder.begin(), tableOrder.end());
  return explicitOrder;
}

static bool CanFocus(Control* c) {
  HWND w = c->RawWindow();
  if (!w || !c->IsTabStop()) return false;
  // IsWindowEnabled looks at one window only, so the walk up is what refuses a control inside a
  // disabled picture box. It ends at the first window that is not a child.
  for (HWND p = w; p && (GetWindowLongW(p, GWL_STYLE) & WS_CHILD); p = GetParent(p))
    if (!IsWindowVisible(p) || !IsWindowEnabled(p)) return false;
  return true;
}

void Form::FocusNext(Control* from, bool backwards) {
  std::vector<Control*> order = TabOrder();
  if (order.empty()) return;
  int n = static_cast<int>(order.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (order[i] == from) start = i;
  for (int step = 1; step <= n; ++step) {
    // Without a starting control the search begins at the first, or at the last when going
    // backwards. The added n keeps the remainder from being negative: from 0 backwards among 4,
    // (-1 % 4 + 4) % 4 is 3. The last step comes back to the starting control itself.
    int i = start < 0 ? (backwards ? n - step : step - 1) : ((start + (backwards ? -step : step)) % n + n) % n;
    if (CanFocus(order[i])) {
      ::SetFocus(order[i]->FocusWindow());
      return;
    }
  }
}

IDispatch* Form::Dispatch() { return face_.get(); }
ULONG Form::DispatchRefCount() const { return face_->Refs(); }

LRESULT CALLBACK FormWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return Form::WndProc(w, msg, wp, lp); }

// Until its window is adopted (during CreateWindowEx) and once it is let go,
// a form's window has the system's own handling.
LRESULT CALLBACK Form::WndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Form* f = static_cast<Form*>(detail::WindowOf(w));  // only forms are of the form class
  if (!f || f->hwnd_ != w) return DefWindowProcW(w, msg, wp, lp);
  return f->Handle(msg, wp, lp);
}

LRESULT Form::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (detail::RouteChildMessage(hwnd_, msg, wp, lp, r)) return r;
  if (OnMouse(hwnd_, msg, wp, lp)) return 0;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd_, &rc);
      PaintBackground(reinterpret_cast<HDC>(wp), 0, 0, rc.right, rc.bottom);
      return 1;
    }
    case WM_CLOSE: {
      int cancel = 0;
      if (QueryUnload) detail::Guard([&] { QueryUnload(cancel, 0); });
      if (!cancel) Unload();
      // Returned even after a cancel: the default handling would destroy the window without going
      // through Unload.
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembered when the form loses activation, so that WM_SETFOCUS can give the focus back
        // to the same control.
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else {
        detail::Raise(Activate);
      }
      return 0;
    case WM_SETFOCUS:
      // The remembered window may have been destroyed, hidden or disabled since; the tab order
      // then decides.
      if (lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_) && IsWindowVisible(lastFocus_) &&
          IsWindowEnabled(lastFocus_))
        ::SetFocus(lastFocus_);
      else
        FocusNext(nullptr, false);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSCHAR: {
      WPARAM key = wp;
      if (detail::KeyRouter::Route(*this, nullptr, msg, key)) return 0;
      break;
    }
    case WM_WINDOWPOSCHANGED:
      TakePlace();
      // Goes on to the default handling, which sends WM_SIZE and WM_MOVE out of this message.
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace tk
