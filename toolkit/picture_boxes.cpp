// Picture boxes (containers of their own class) and image boxes.
#include "toolkit/internal.h"

namespace tk {

void PictureBox::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  picture_.reset();
  const Settings& s = spec_.settings;
  DWORD ex = s.border == Border::None ? 0 : WS_EX_CLIENTEDGE;
  CreateChild(parentWindow, detail::kPictureClass, WS_CLIPCHILDREN, ex | WS_EX_CONTROLPARENT, L"");
  if (s.pictureResource) picture_ = LoadPictureResource(s.pictureResource);
  else if (s.pictureFile) picture_ = LoadPicture(s.pictureFile);
}
void PictureBox::DestroyWindowNow() {
  picture_.reset();
  Control::DestroyWindowNow();
}
void PictureBox::SetPicture(PicturePtr p) {
  HWND w = hWnd();
  picture_ = std::move(p);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
void PictureBox::PaintBackground(HDC dc, int x, int y, int width, int height) {
  RECT rc = {0, 0, width, height};
  COLORREF back = ResolveColor(back_ != kDefaultColor ? back_ : SysColor(COLOR_BTNFACE));
  FillRect(dc, &rc, detail::SolidBrush(back));
  if (picture_) picture_->RenderPart(dc, x, y, width, height);
}
const Font& PictureBox::ContainerFont() const {
  if (font_.name) return font_;
  return parent_ ? parent_->ContainerFont() : form_->ContainerFont();
}
COLORREF PictureBox::ContainerBackColor() const { return back_; }

LRESULT CALLBACK PictureWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (detail::RouteChildMessage(w, msg, wp, lp, r)) return r;
  switch (msg) {
    case WM_ERASEBKGND: {
      auto* self = dynamic_cast<PictureBox*>(detail::ControlOf(w));
      RECT rc;
      GetClientRect(w, &rc);
      if (self) self->PaintBackground(reinterpret_cast<HDC>(wp), 0, 0, rc.right, rc.bottom);
      return 1;
    }
    default:
      if (detail::OwnClassMouse(w, msg, wp, lp)) return 0;
      return DefWindowProcW(w, msg, wp, lp);
  }
}

void Image::ResetDesign() {
  Control::ResetDesign();
  stretch_ = spec_.settings.stretch;
}
void Image::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  picture_.reset();
  const Settings& s = spec_.settings;
  DWORD style = s.border == Border::Single ? WS_BORDER : 0;
  CreateChild(parentWindow, detail::kImageClass, style, 0, L"");
  if (s.pictureResource) picture_ = LoadPictureResource(s.pictureResource);
  else if (s.pictureFile) picture_ = LoadPicture(s.pictureFile);
}
void Image::DestroyWindowNow() {
  picture_.reset();
  Control::DestroyWindowNow();
}
void Image::SetPicture(PicturePtr p) {
  HWND w = hWnd();
  picture_ = std::move(p);
  InvalidateRect(w, nullptr, FALSE);
}

LRESULT CALLBACK ImageWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      auto* self = dynamic_cast<Image*>(detail::ControlOf(w));
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT rc;
      GetClientRect(w, &rc);
      if (self && rc.right > 0 && rc.bottom > 0) {
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
        HGDIOBJ old = SelectObject(mem, bmp);
        detail::PaintBehind(w, self->Parent() ? self->Parent() : static_cast<Container*>(&self->ParentForm()), mem,
                    rc.right, rc.bottom);
        if (const PicturePtr& p = self->GetPicture()) {
          // A picture shrunk to the box is smoothed, not thinned out; one
          // enlarged keeps its pixels sharp.
          if (self->Stretch() && (p->WidthPixels() > rc.right || p->HeightPixels() > rc.bottom)) {
            SetStretchBltMode(mem, HALFTONE);
            SetBrushOrgEx(mem, 0, 0, nullptr);
          }
          if (self->Stretch()) p->Render(mem, 0, 0, rc.right, rc.bottom);
          else p->Render(mem, 0, 0, p->WidthPixels(), p->HeightPixels());
        }
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
      }
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      if (detail::OwnClassMouse(w, msg, wp, lp)) return 0;
      return DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace tk
