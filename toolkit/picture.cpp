// Pictures through OLE's picture object: files of the common formats and
// bitmap resources of the program.
#include "internal.h"

#include <olectl.h>

namespace tk {

Picture::Picture(IPicture* owned) : pic_(owned) {}
Picture::~Picture() {
  if (pic_) pic_->Release();
}

static int HimetricToPixels(OLE_XSIZE_HIMETRIC v, int dpi) { return MulDiv(v, dpi, 2540); }

int Picture::WidthPixels() const {
  OLE_XSIZE_HIMETRIC w = 0;
  pic_->get_Width(&w);
  return HimetricToPixels(w, PixelsPerInchX());
}
int Picture::HeightPixels() const {
  OLE_YSIZE_HIMETRIC h = 0;
  pic_->get_Height(&h);
  return HimetricToPixels(h, PixelsPerInchY());
}

void Picture::Render(HDC dc, int x, int y, int width, int height) const {
  OLE_XSIZE_HIMETRIC w = 0;
  OLE_YSIZE_HIMETRIC h = 0;
  pic_->get_Width(&w);
  pic_->get_Height(&h);
  pic_->Render(dc, x, y, width, height, 0, h, w, -h, nullptr);
}

void Picture::RenderPart(HDC dc, int x, int y, int width, int height) const {
  const int w = WidthPixels(), h = HeightPixels();
  if (x >= w || y >= h || x + width <= 0 || y + height <= 0) return;
  Render(dc, -x, -y, w, h);
}

PicturePtr LoadPicture(const std::wstring& path) {
  if (path.empty()) return nullptr;  // no picture: clears a box
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    if (e == ERROR_PATH_NOT_FOUND) Raise(76);
    if (e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION) Raise(75);
    Raise(53);
  }
  LARGE_INTEGER size = {};
  GetFileSizeEx(file, &size);
  if (size.QuadPart <= 0 || size.QuadPart > 256 * 1024 * 1024) {
    CloseHandle(file);
    Raise(481);
  }
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size.QuadPart));
  if (!mem) {
    CloseHandle(file);
    Raise(7);
  }
  DWORD got = 0;
  void* p = GlobalLock(mem);
  BOOL ok = ReadFile(file, p, static_cast<DWORD>(size.QuadPart), &got, nullptr);
  GlobalUnlock(mem);
  CloseHandle(file);
  if (!ok || got != size.QuadPart) {
    GlobalFree(mem);
    Raise(57);
  }
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(mem, TRUE, &stream))) {
    GlobalFree(mem);
    Raise(7);
  }
  IPicture* pic = nullptr;
  HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(size.QuadPart), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&pic));
  stream->Release();
  if (FAILED(hr) || !pic) Raise(481);
  return std::make_shared<Picture>(pic);
}

PicturePtr LoadPictureResource(int resourceId) {
  HBITMAP bmp = static_cast<HBITMAP>(
      LoadImageW(App::Instance(), MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!bmp) Raise(326);
  PICTDESC desc = {};
  desc.cbSizeofstruct = sizeof(desc);
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bmp;
  IPicture* pic = nullptr;
  if (FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&pic))) || !pic) {
    DeleteObject(bmp);
    Raise(481);
  }
  return std::make_shared<Picture>(pic);
}

}  // namespace tk
