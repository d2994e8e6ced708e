// Pictures through OLE's picture object: files of the common formats and
// bitmap resources of the program; and picture files decoded by the imaging
// component (WIC), scaled for the boxes that show them.
#include "toolkit/exact_file.h"
#include "toolkit/exact_path.h"
#include "toolkit/internal.h"

#include <olectl.h>
#include <wincodec.h>

#include <cstdint>
#include <algorithm>
#include <vector>

namespace tk {

// Each loader here ends in a shared Picture holding one IPicture reference, which the constructor
// takes over without AddRef and the destructor releases. LoadPicture reads a whole file into
// memory and lets OLE parse it, while DecodePicture runs the first frame through a WIC chain into
// a 32-bit bitmap and flattens its transparency. Bitmaps from DecodePicture and from resources are
// both wrapped by PictureOfBitmap. Failures leave through Raise with a numbered error, so handles
// not held by a Ref are freed before it is called.
Picture::Picture(IPicture* owned) : pic_(owned) {}
Picture::~Picture() {
  if (pic_) pic_->Release();
}

// OLE measures pictures in hundredths of a millimetre, 2540 to the inch. MulDiv rounds to nearest:
// 1000 units at 96 dpi are 37.8, so 38 pixels.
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
  // The source rectangle starts at height h and runs by -h because OLE's vertical axis points up;
  // with 0 and h the picture would come out upside down.
  pic_->Render(dc, x, y, width, height, 0, h, w, -h, nullptr);
}

void Picture::RenderPart(HDC dc, int x, int y, int width, int height) const {
  const int w = WidthPixels(), h = HeightPixels();
  // Rectangles that only touch at an edge do not meet. Width and height serve this test alone;
  // what falls outside the rectangle is left to the clipping of dc.
  if (x >= w || y >= h || x + width <= 0 || y + height <= 0) return;
  // The whole picture is drawn, shifted so that its point (x, y) lands on dc's origin: for x 30
  // and y 10 it starts at (-30, -10).
  Render(dc, -x, -y, w, h);
}

PicturePtr LoadPicture(const std::wstring& path) {
  if (path.empty()) return nullptr;  // no picture: clears a box
  HANDLE file = CreateFileW(ExactPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    if (e == ERROR_PATH_NOT_FOUND) Raise(automation::kPathNotFound);
    if (e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION) Raise(automation::kPathFileAccessError);
    Raise(automation::kFileNotFound);
  }
  LARGE_INTEGER size = {};
  GetFileSizeEx(file, &size);
  if (size.QuadPart <= 0 || size.QuadPart > 256 * 1024 * 1024) {
    CloseHandle(file);
    Raise(automation::kInvalidPicture);
  }
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size.QuadPart));
  if (!mem) {
    CloseHandle(file);
    Raise(automation::kOutOfMemory);
  }
  DWORD got = 0;
  void* p = GlobalLock(mem);
  BOOL ok = ReadFile(file, p, static_cast<DWORD>(size.QuadPart), &got, nullptr);
  GlobalUnlock(mem);
  CloseHandle(file);
  if (!ok || got != size.QuadPart) {
    GlobalFree(mem);
    Raise(automation::kDeviceIoError);
  }
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(mem, TRUE, &stream))) {
    GlobalFree(mem);
    Raise(automation::kOutOfMemory);
  }
  IPicture* pic = nullptr;
  HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(size.QuadPart), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&pic));
  stream->Release();
  if (FAILED(hr) || !pic) Raise(automation::kInvalidPicture);
  return std::make_shared<Picture>(pic);
}

namespace {

// A COM reference released when it goes out of scope.
template <class T>
class Ref {
 public:
  Ref() = default;
  ~Ref() {
    if (p_) p_->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // For calls that return a new reference. The old pointer is overwritten without a release, so
  // use this only on an empty Ref.
  T** put() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// The error a failed open of a picture file stands for.
[[noreturn]] void RaiseOpenFailure(HRESULT hr) {
  switch (hr) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): Raise(automation::kFileNotFound);
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_INVALID_NAME): Raise(automation::kPathNotFound);
    case E_ACCESSDENIED:
    case HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION): Raise(automation::kPathFileAccessError);
    case E_OUTOFMEMORY:
    case HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY): Raise(automation::kOutOfMemory);
    default: Raise(automation::kInvalidPicture);
  }
}

// The largest picture file read whole for decoding (as LoadPicture's).
constexpr uint64_t kLargestPictureFile = 256ull * 1024 * 1024;

void Check(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) Raise(automation::kOutOfMemory);
  if (FAILED(hr)) Raise(automation::kInvalidPicture);
}

// The picture object that takes over bmp (it frees the bitmap; so does a failure, 481).
PicturePtr PictureOfBitmap(HBITMAP bmp) {
  PICTDESC desc = {};
  desc.cbSizeofstruct = sizeof(desc);
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bmp;
  IPicture* pic = nullptr;
  if (FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&pic))) || !pic) {
    DeleteObject(bmp);
    Raise(automation::kInvalidPicture);
  }
  return std::make_shared<Picture>(pic);
}

bool Indexed(const WICPixelFormatGUID& f) {
  return IsEqualGUID(f, GUID_WICPixelFormat1bppIndexed) || IsEqualGUID(f, GUID_WICPixelFormat2bppIndexed) ||
         IsEqualGUID(f, GUID_WICPixelFormat4bppIndexed) || IsEqualGUID(f, GUID_WICPixelFormat8bppIndexed);
}

}  // namespace

PicturePtr DecodePicture(const std::wstring& path, int width, int height) {
  if (path.empty()) return nullptr;  // no picture: clears a box
  Ref<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.put()))))
    Raise(automation::kCannotCreateObject);
  // A folder is no picture; opening it would report it as access denied.
  const DWORD attributes = GetFileAttributesW(ExactPath(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      Raise(automation::kInvalidPicture);
  // The bytes of exactly the listed file (never a twin that differs only in
  // letter case), read through its checked handle, decoded from memory.
  std::vector<uint8_t> bytes;
  DWORD error = ERROR_SUCCESS;
  if (!ReadExactFile(path, kLargestPictureFile, bytes, error)) {
    if (error == ERROR_FILE_TOO_LARGE) Raise(automation::kInvalidPicture);
    RaiseOpenFailure(HRESULT_FROM_WIN32(error));
  }
  if (bytes.empty()) Raise(automation::kInvalidPicture);
  Ref<IWICStream> stream;
  Check(factory->CreateStream(stream.put()));
  Check(stream->InitializeFromMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
  Ref<IWICBitmapDecoder> decoder;
  HRESULT hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.put());
  if (FAILED(hr)) RaiseOpenFailure(hr);
  Ref<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, frame.put()));
  UINT w = 0, h = 0;
  Check(frame->GetSize(&w, &h));
  if (w == 0 || h == 0) Raise(automation::kInvalidPicture);
  const UINT outW = width > 0 && static_cast<UINT>(width) < w ? static_cast<UINT>(width) : w;
  const UINT outH = height > 0 && static_cast<UINT>(height) < h ? static_cast<UINT>(height) : h;
  // 32-bit premultiplied pixels, scaled; the scaler sits on the decoder itself
  // where it can (a JPEG decoder may then decode at a reduced size), but after
  // the conversion for palette pictures, whose indices it cannot blend.
  WICPixelFormatGUID format = {};
  Check(frame->GetPixelFormat(&format));
  auto convert = [&](IWICBitmapSource* from, Ref<IWICFormatConverter>& to) {
    Check(factory->CreateFormatConverter(to.put()));
    Check(to->Initialize(from, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                         WICBitmapPaletteTypeCustom));
  };
  auto scale = [&](IWICBitmapSource* from, Ref<IWICBitmapScaler>& to) {
    Check(factory->CreateBitmapScaler(to.put()));
    Check(to->Initialize(from, outW, outH, WICBitmapInterpolationModeFant));
  };
  Ref<IWICFormatConverter> converter;
  Ref<IWICBitmapScaler> scaler;
  IWICBitmapSource* last = frame.get();
  const bool scaled = outW != w || outH != h;
  if (Indexed(format)) {
    convert(last, converter);
    last = converter.get();
    if (scaled) {
      scale(last, scaler);
      last = scaler.get();
    }
  } else {
    if (scaled) {
      scale(last, scaler);
      last = scaler.get();
    }
    convert(last, converter);
    last = converter.get();
  }

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(outW);
  info.bmiHeader.biHeight = -static_cast<LONG>(outH);  // top-down, as WIC gives the rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) Raise(automation::kOutOfMemory);
  const UINT stride = outW * 4;
  hr = last->CopyPixels(nullptr, stride, stride * outH, static_cast<BYTE*>(bits));
  if (FAILED(hr)) {
    DeleteObject(bmp);
    Check(hr);
  }
  // Premultiplied pixels over white: each channel gains what the alpha leaves.
  BYTE* px = static_cast<BYTE*>(bits);
  for (size_t i = 0, n = static_cast<size_t>(outW) * outH; i < n; ++i, px += 4) {
    const BYTE rest = static_cast<BYTE>(255 - px[3]);
    if (rest) {
      px[0] = static_cast<BYTE>(px[0] + rest);
      px[1] = static_cast<BYTE>(px[1] + rest);
      px[2] = static_cast<BYTE>(px[2] + rest);
      px[3] = 255;
    }
  }
  return PictureOfBitmap(bmp);
}

namespace {

// How much of each source pixel along one axis goes into each of `to` pixels
// when `from` pixels are stretched over them: each output pixel averages the
// stretch of the source it covers, so a whole-number factor repeats pixels
// exactly and other factors blend only at the seams.
struct Share {
  int first = 0;              // the first source pixel it covers
  std::vector<double> parts;  // how much of it and of those after it
};
std::vector<Share> Shares(int from, int to) {
  std::vector<Share> out(static_cast<size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double a = i * step, b = (i + 1) * step;
    Share& s = out[static_cast<size_t>(i)];
    s.first = static_cast<int>(a);
    for (int k = s.first; k < from && k < b; ++k) {
      const double part = (std::min<double>(b, k + 1) - std::max<double>(a, k)) / step;
      s.parts.push_back(part);
    }
  }
  return out;
}

// The artwork is drawn for 96 pixels to the inch, where a twip is 1/15 pixel:
// at another resolution it is stretched by the same factor as the twips, so
// that what it draws stays under the controls placed over it. nullptr when
// no stretch is needed or it cannot be made (the bitmap is then kept as it is).
HBITMAP StretchedForScreen(HBITMAP bmp) {
  const int dpiX = PixelsPerInchX(), dpiY = PixelsPerInchY();
  if (dpiX == 96 && dpiY == 96) return nullptr;
  BITMAP bm = {};
  if (!GetObjectW(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
  const int sw = bm.bmWidth, sh = bm.bmHeight;
  const int dw = MulDiv(sw, dpiX, 96), dh = MulDiv(sh, dpiY, 96);
  if (dw <= 0 || dh <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = sw;
  info.bmiHeader.biHeight = -sh;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<BYTE> src(static_cast<size_t>(sw) * sh * 4);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bmp, 0, static_cast<UINT>(sh), src.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != sh) return nullptr;
  info.bmiHeader.biWidth = dw;
  info.bmiHeader.biHeight = -dh;
  void* bits = nullptr;
  HBITMAP out = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!out || !bits) return nullptr;
  const std::vector<Share> across = Shares(sw, dw), down = Shares(sh, dh);
  BYTE* px = static_cast<BYTE*>(bits);
  for (int y = 0; y < dh; ++y) {
    const Share& sy = down[static_cast<size_t>(y)];
    for (int x = 0; x < dw; ++x, px += 4) {
      const Share& sx = across[static_cast<size_t>(x)];
      double sum[3] = {0, 0, 0};
      for (size_t j = 0; j < sy.parts.size(); ++j) {
        const BYTE* row = &src[(static_cast<size_t>(sy.first + static_cast<int>(j)) * sw) * 4];
        for (size_t i = 0; i < sx.parts.size(); ++i) {
          const BYTE* p = row + static_cast<size_t>(sx.first + static_cast<int>(i)) * 4;
          const double w = sy.parts[j] * sx.parts[i];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
        }
      }
      for (int c = 0; c < 3; ++c) px[c] = static_cast<BYTE>(std::min(255.0, sum[c] + 0.5));
      px[3] = 255;
    }
  }
  return out;
}

}  // namespace

PicturePtr LoadPictureResource(int resourceId) {
  HBITMAP bmp = static_cast<HBITMAP>(
      LoadImageW(App::Instance(), MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!bmp) Raise(automation::kResourceNotFound);
  if (HBITMAP stretched = StretchedForScreen(bmp)) {
    DeleteObject(bmp);
    bmp = stretched;
  }
  return PictureOfBitmap(bmp);
}

PicturePtr DesignPicture(int resourceId, const wchar_t* file) {
  // The resource wins when a design gives both, and the file is then not opened.
  if (resourceId) return LoadPictureResource(resourceId);
  if (file) return LoadPicture(file);
  return nullptr;
}

}  // namespace tk
