// Forms: the window from the design, its controls, load/show/hide/unload,
// the default and cancel buttons, tab order and access keys.
#include "toolkit/internal.h"

#include <windowsx.h>

#include <algorithm>
#include <cwctype>

namespace tk {

static std::unique_ptr<Control> MakeControl(Form& f, const ControlSpec& design) {
  switch (design.kind) {
    case Kind::Label: return std::make_unique<Label>(f, design);
    case Kind::TextBox: return std::make_unique<TextBox>(f, design);
    case Kind::ComboBox: return std::make_unique<ComboBox>(f, design);
    case Kind::ListBox: return std::make_unique<ListBox>(f, design);
    case Kind::CommandButton: return std::make_unique<CommandButton>(f, design);
    case Kind::CheckBox: return std::make_unique<CheckBox>(f, design);
    case Kind::OptionButton: return std::make_unique<OptionButton>(f, design);
    case Kind::PictureBox: return std::make_unique<PictureBox>(f, design);
    case Kind::Image: return std::make_unique<Image>(f, design);
    case Kind::DriveList: return std::make_unique<DriveList>(f, design);
    case Kind::Timer: return std::make_unique<Timer>(f, design);
  }
  Raise(5);
}

Form::Form(const FormSpec& design, const std::vector<ControlSpec>& controls)
    : spec_(design), name_(design.name ? design.name : L"") {
  AddControls(controls);
  caption_ = spec_.caption ? spec_.caption : L"";
  tag_ = spec_.settings.tag ? spec_.settings.tag : L"";
  back_ = spec_.settings.back;
  font_ = spec_.settings.font;
  windowState_ = spec_.settings.windowState;
  face_ = std::make_unique<DispatchFace>(this);
  detail::RegisterForm(this);
}

Form::~Form() {
  if (loaded_) {
    UnloadHandler = nullptr;
    Unload();
  }
  detail::CancelFlush(this);
  detail::UnregisterForm(this);
}

// Whether two rows name the same container (nullptr: the form).
static bool SameContainer(const wchar_t* a, const wchar_t* b) {
  return a && b ? lstrcmpiW(a, b) == 0 : a == b;
}

void Form::AddControls(const std::vector<ControlSpec>& rows) {
  if (loaded_ || loading_) Raise(5, L"Controls added to " + name_ + L" while it is loaded");
  // All rows or none: the table stays as it was when one of them is wrong.
  const size_t first = controls_.size();
  try {
    for (const ControlSpec& c : rows) {
      if (Find(c.name ? c.name : L"")) Raise(5, std::wstring(L"Two controls named ") + c.name + L" on " + name_);
      controls_.push_back(MakeControl(*this, c));
      controls_.back()->ResetDesign();
    }
    for (size_t i = first; i < controls_.size(); ++i) {
      Control* c = controls_[i].get();
      if (const wchar_t* below = c->Design().settings.below) {
        const auto earlier = controls_.begin() + static_cast<std::ptrdiff_t>(i);
        const auto at = std::find_if(controls_.begin(), earlier,
                                     [&](const auto& e) { return lstrcmpiW(e->Name().c_str(), below) == 0; });
        if (at == earlier || !SameContainer((*at)->Design().settings.parent, c->Design().settings.parent))
          Raise(5, c->Name() + L" is to lie beneath " + below + L", which is no earlier sibling on " + name_);
      }
      const wchar_t* parent = c->Design().settings.parent;
      if (!parent) continue;
      auto* box = dynamic_cast<PictureBox*>(Find(parent));
      if (!box) Raise(5, std::wstring(L"Container ") + parent + L" of " + c->Name() + L" is not a picture box");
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

HWND Form::hWnd() {
  EnsureLoaded();
  return hwnd_;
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
  hwnd_ = CreateWindowExW(ex, detail::kFormClass, caption_.c_str(), style, x, y, w, h, owner, nullptr,
                          App::Instance(), this);
  if (!hwnd_) Raise(7);
  detail::NameWindow(hwnd_, name_);
  if (s.iconResource) {
    HICON big = static_cast<HICON>(LoadImageW(App::Instance(), MAKEINTRESOURCEW(s.iconResource), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    HICON small = static_cast<HICON>(LoadImageW(App::Instance(), MAKEINTRESOURCEW(s.iconResource), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (big) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
  if (s.pictureResource) picture_ = LoadPictureResource(s.pictureResource);
  else if (s.pictureFile) picture_ = LoadPicture(s.pictureFile);
}

void Form::CreateChildren(Container* parent, HWND parentWindow) {
  for (auto& c : controls_) {
    if (c->Parent() != parent) continue;
    c->CreateWindowNow(parentWindow);
    created_.push_back(c.get());
    if (auto* box = dynamic_cast<PictureBox*>(c.get())) CreateChildren(box, box->RawWindow());
  }
}

void Form::Load() {
  if (loaded_ || loading_) return;
  if (!detail::Initialised()) Init(nullptr, L"");
  loading_ = true;
  caption_ = spec_.caption ? spec_.caption : L"";
  tag_ = spec_.settings.tag ? spec_.settings.tag : L"";
  back_ = spec_.settings.back;
  font_ = spec_.settings.font;
  windowState_ = spec_.settings.windowState;
  enabled_ = true;
  visible_ = false;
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
  if (!loaded_) return;
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) (*it)->DestroyWindowNow();
  created_.clear();
  for (auto& c : controls_) c->ResetDesign();
  detail::CancelFlush(this);
  HWND w = hwnd_;
  hwnd_ = nullptr;
  loaded_ = false;
  visible_ = false;
  lastFocus_ = nullptr;
  picture_.reset();
  if (w) {
    detail::UnnameWindow(w);
    SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    DestroyWindow(w);
  }
  caption_ = spec_.caption ? spec_.caption : L"";
  tag_ = spec_.settings.tag ? spec_.settings.tag : L"";
  NoteChange();
  detail::FormUnloaded();
}

void Form::SetCaption(const std::wstring& text) {
  EnsureLoaded();
  if (text == caption_) return;
  caption_ = text;
  NoteChange();
  if (hwnd_) detail::RequestFlush(this);
}
void Form::SetTag(const std::wstring& t) {
  if (t == tag_) return;
  tag_ = t;
  NoteChange();
}

void Form::CatchUp() {
  if (!hwnd_) return;
  const int n = GetWindowTextLengthW(hwnd_);
  if (n == static_cast<int>(caption_.size())) {
    std::wstring shown(static_cast<size_t>(n) + 1, L'\0');
    shown.resize(static_cast<size_t>(GetWindowTextW(hwnd_, &shown[0], n + 1)));
    if (shown == caption_) return;  // a caption that came back to the title shown
  }
  SetWindowTextW(hwnd_, caption_.c_str());
}

void Form::SetEnabled(bool e) {
  EnsureLoaded();
  enabled_ = e;
  if (hwnd_) EnableWindow(hwnd_, e);
}

int Form::WindowState() {
  EnsureLoaded();
  if (hwnd_ && IsWindowVisible(hwnd_)) return IsIconic(hwnd_) ? 1 : IsZoomed(hwnd_) ? 2 : 0;
  return windowState_;
}
void Form::SetWindowState(int state) {
  if (state < 0 || state > 2) Raise(380);
  EnsureLoaded();
  windowState_ = state;
  if (hwnd_ && visible_) ShowWindow(hwnd_, state == 1 ? SW_MINIMIZE : state == 2 ? SW_MAXIMIZE : SW_RESTORE);
}

void Form::SetBackColor(COLORREF c) {
  EnsureLoaded();
  back_ = c;
  if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
void Form::SetPicture(PicturePtr p) {
  EnsureLoaded();
  picture_ = std::move(p);
  if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

static RECT WindowRectOf(HWND w) {
  RECT r = {0, 0, 0, 0};
  GetWindowRect(w, &r);
  return r;
}
int Form::Left() { return PixelsToTwipsX(WindowRectOf(hWnd()).left); }
int Form::Top() { return PixelsToTwipsY(WindowRectOf(hWnd()).top); }
int Form::Width() {
  RECT r = WindowRectOf(hWnd());
  return PixelsToTwipsX(r.right - r.left);
}
int Form::Height() {
  RECT r = WindowRectOf(hWnd());
  return PixelsToTwipsY(r.bottom - r.top);
}

Control* Form::ActiveControl() const {
  HWND f = GetFocus();
  if (!f || !hwnd_) return nullptr;
  Control* c = detail::ControlOf(f);
  return c && &c->ParentForm() == this ? c : nullptr;
}

CommandButton* Form::DefaultButton() const {
  if (!hwnd_ || !IsWindowEnabled(hwnd_)) return nullptr;
  for (auto& c : controls_) {
    auto* b = dynamic_cast<CommandButton*>(c.get());
    if (!b) continue;
    if (b->IsDefault() && b->RawWindow() && IsWindowVisible(b->RawWindow()) && IsWindowEnabled(b->RawWindow()))
      return b;
  }
  return nullptr;
}

bool Form::PressDefault() {
  CommandButton* b = DefaultButton();
  if (!b) return false;
  b->Press();
  return true;
}

bool Form::PressCancel() {
  if (!hwnd_ || !IsWindowEnabled(hwnd_)) return false;
  for (auto& c : controls_) {
    auto* b = dynamic_cast<CommandButton*>(c.get());
    if (b && b->Design().settings.isCancel && b->RawWindow() && IsWindowVisible(b->RawWindow()) &&
        IsWindowEnabled(b->RawWindow())) {
      b->Press();
      return true;
    }
  }
  return false;
}

bool Form::PressAccessKey(wchar_t key) {
  if (!hwnd_ || !IsWindowEnabled(hwnd_)) return false;
  key = static_cast<wchar_t>(std::towlower(key));
  for (auto& c : controls_) {
    HWND w = c->RawWindow();
    if (w && IsWindowVisible(w) && IsWindowEnabled(w) && c->OnAccessKey(key)) return true;
  }
  return false;
}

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
    int i = start < 0 ? (backwards ? n - step : step - 1) : ((start + (backwards ? -step : step)) % n + n) % n;
    if (CanFocus(order[i])) {
      ::SetFocus(order[i]->FocusWindow());
      return;
    }
  }
}

void Form::PaintBackground(HDC dc, int x, int y, int width, int height) {
  RECT rc = {0, 0, width, height};
  COLORREF back = ResolveColor(back_ != kDefaultColor ? back_ : SysColor(COLOR_BTNFACE));
  FillRect(dc, &rc, detail::SolidBrush(back));
  if (picture_) picture_->RenderPart(dc, x, y, width, height);
}

IDispatch* Form::Dispatch() { return face_.get(); }
ULONG Form::DispatchRefCount() const { return face_->Refs(); }

LRESULT CALLBACK FormWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  return Form::WndProc(w, msg, wp, lp);
}

LRESULT CALLBACK Form::WndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Form* f = reinterpret_cast<Form*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (!f || f->hwnd_ != w) return DefWindowProcW(w, msg, wp, lp);
  return f->Handle(msg, wp, lp);
}

LRESULT Form::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (detail::RouteChildMessage(hwnd_, msg, wp, lp, r)) return r;
  int x = PixelsToTwipsX(GET_X_LPARAM(lp)), y = PixelsToTwipsY(GET_Y_LPARAM(lp));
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
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else {
        detail::Raise(Activate);
      }
      return 0;
    case WM_SETFOCUS:
      if (lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_) && IsWindowVisible(lastFocus_) &&
          IsWindowEnabled(lastFocus_))
        ::SetFocus(lastFocus_);
      else
        FocusNext(nullptr, false);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_RETURN && PressDefault()) return 0;
      if (wp == VK_ESCAPE && PressCancel()) return 0;
      if (wp == VK_TAB) {
        FocusNext(nullptr, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return 0;
      }
      break;
    case WM_SYSCHAR:
      if (PressAccessKey(static_cast<wchar_t>(wp))) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      detail::Raise(MouseDown, msg == WM_LBUTTONDOWN ? 1 : 2, detail::ShiftState(), x, y);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      detail::Raise(MouseUp, msg == WM_LBUTTONUP ? 1 : 2, detail::ShiftState(), x, y);
      if (msg == WM_LBUTTONUP) detail::Raise(Click);
      return 0;
    case WM_LBUTTONDBLCLK:
      detail::Raise(DblClick);
      return 0;
    case WM_MOUSEMOVE:
      detail::Raise(MouseMove, detail::MouseButtons(wp), detail::ShiftState(), x, y);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace tk
