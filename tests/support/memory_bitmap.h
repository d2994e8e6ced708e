// A 32-bit top-down bitmap in memory, selected into a device context of its
// own, for tests that look at what was drawn: pixels row after row as
// 0x00RRGGBB (blue in the low byte). Either blank, to draw into, or a copy
// of a window's client area as it stands.
#pragma once
#include <windows.h>

#include <cstdint>

namespace testsupport {

class MemoryBitmap {
 public:
  MemoryBitmap(int width, int height) : width_(width), height_(height) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp_ = width > 0 && height > 0 ? CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    ReleaseDC(nullptr, screen);
    bits_ = static_cast<uint32_t*>(bits);
    if (bmp_) old_ = SelectObject(dc_, bmp_);
  }

  // The window's client area: through the window's own device context, or
  // as the screen shows it there (with whatever stands above the window).
  enum class Source { kWindow, kScreen };
  explicit MemoryBitmap(HWND window, Source source = Source::kWindow)
      : MemoryBitmap(ClientWidth(window), ClientHeight(window)) {
    if (!ok()) return;
    if (source == Source::kScreen) {
      POINT origin = {0, 0};
      ClientToScreen(window, &origin);
      HDC screen = GetDC(nullptr);
      copied_ = BitBlt(dc_, 0, 0, width_, height_, screen, origin.x, origin.y, SRCCOPY) != FALSE;
      ReleaseDC(nullptr, screen);
    } else {
      HDC dc = GetDC(window);
      copied_ = BitBlt(dc_, 0, 0, width_, height_, dc, 0, 0, SRCCOPY) != FALSE;
      ReleaseDC(window, dc);
    }
    GdiFlush();
  }

  ~MemoryBitmap() {
    if (bmp_) {
      SelectObject(dc_, old_);
      DeleteObject(bmp_);
    }
    DeleteDC(dc_);
  }
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;

  // False when the bitmap could not be made (or the window has no area),
  // or the copy of a window failed.
  bool ok() const { return bmp_ && bits_; }
  bool copied() const { return ok() && copied_; }
  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int count() const { return ok() ? width_ * height_ : 0; }
  // The pixels, after what was drawn has reached them.
  uint32_t* pixels() const {
    GdiFlush();
    return bits_;
  }

 private:
  static int ClientWidth(HWND w) {
    RECT r = {};
    return GetClientRect(w, &r) ? r.right : 0;
  }
  static int ClientHeight(HWND w) {
    RECT r = {};
    return GetClientRect(w, &r) ? r.bottom : 0;
  }

  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
  bool copied_ = true;
};

}  // namespace testsupport
