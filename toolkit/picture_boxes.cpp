// Picture boxes (containers of their own class) and image boxes.
#include "toolkit/internal.h"

namespace tk {

// Keeps a picture with a window: creation takes the design's picture, SetPicture swaps it and
// destruction drops it. Both window procedures find their object from the handle, and offer
// messages they do not handle to OwnClassMouse before DefWindowProcW. The picture box paints when
// its background is erased, while the image box composes its whole content in WM_PAINT.
void PictureHolder::CreateBox(HWND parentWindow, const wchar_t* cls, DWORD style, DWORD exStyle) {
  picture_.reset();
  CreateChild(parentWindow, cls, style, exStyle, L"");
  picture_ = DesignPicture(spec_.settings.pictureResource, spec_.settings.pictureFile);
}
void PictureHolder::DestroyWindowNow() {
  picture_.reset();
  Control::DestroyWindowNow();
}
void PictureHolder::SetPicture(PicturePtr p) {
  // Loads the form before the assignment: loading creates the box, and CreateBox would put the
  // design's picture over p.
  hWnd();
  picture_ = std::move(p);
  Redraw();
}

void PictureBox::CreateWindowNow(HWND parentWindow) {
  const DWORD ex = spec_.settings.border == Border::None ? 0 : WS_EX_CLIENTEDGE;
  CreateBox(parentWindow, detail::kPictureClass, WS_CLIPCHILDREN, ex | WS_EX_CONTROLPARENT);
}
const Font& PictureBox::ContainerFont() const {
  // A font without a name defers to the enclosing container, level by level, and at last to the
  // form.
  if (font_.name) return font_;
  return parent_ ? parent_->ContainerFont() : form_->ContainerFont();
}

LRESULT CALLBACK PictureWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  if (detail::RouteChildMessage(w, msg, wp, lp, r)) return r;
  switch (msg) {
    case WM_ERASEBKGND: {
      auto* self = dynamic_cast<PictureBox*>(detail::ControlOf(w));
      RECT rc;
      GetClientRect(w, &rc);
      if (self) self->PaintBackground(reinterpret_cast<HDC>(wp), 0, 0, rc.right, rc.bottom);
      // Non-zero tells Windows the erasing is done, so it does not fill with the class brush.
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
  CreateBox(parentWindow, detail::kImageClass, spec_.settings.border == Border::Single ? WS_BORDER : 0, 0);
}

LRESULT CALLBACK ImageWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      auto* self = dynamic_cast<Image*>(detail::ControlOf(w));
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT rc;
      GetClientRect(w, &rc);
      // A box without area draws nothing, yet BeginPaint and EndPaint still run: they validate the
      // window, and without them WM_PAINT would keep coming.
      if (self && rc.right > 0 && rc.bottom > 0) {
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
        HGDIOBJ old = SelectObject(mem, bmp);
        detail::PaintBehind(*self, mem, rc.right, rc.bottom);
        if (const PicturePtr& p = self->GetPicture()) {
          // A picture shrunk to the box is smoothed, not thinned out; one
          // enlarged keeps its pixels sharp.
          if (self->Stretch() && (p->WidthPixels() > rc.right || p->HeightPixels() > rc.bottom)) {
            SetStretchBltMode(mem, HALFTONE);
            // HALFTONE needs the brush origin set again after the mode, or the brush pattern can
            // be misaligned.
            SetBrushOrgEx(mem, 0, 0, nullptr);
          }
          if (self->Stretch()) p->Render(mem, 0, 0, rc.right, rc.bottom);
          else p->Render(mem, 0, 0, p->WidthPixels(), p->HeightPixels());
        }
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        // The bitmap must leave the DC first, since DeleteObject fails on one still selected.
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
      }
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the erasing without doing it; WM_PAINT copies over the whole client area, so a
      // separate erase would only flicker.
      return 1;
    default:
      if (detail::OwnClassMouse(w, msg, wp, lp)) return 0;
      return DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace tk
