// Picture files written by the imaging component (WIC), for tests, benchmarks
// and documentation pictures: any size, in PNG, JPEG, BMP or GIF, with the
// pixels a function gives. The pixel function returns 0x00RRGGBB.
#pragma once
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using PixelAt = std::function<uint32_t(UINT x, UINT y)>;

// An interface pointer released when it goes.
template <class T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

// Writes a width x height picture into path in the container format
// (GUID_ContainerFormatPng, Jpeg, Bmp or Gif). A GIF gets a palette of the
// colours used (at most 256; more give false). False on any failure.
inline bool WritePicture(const std::wstring& path, const GUID& container, UINT width, UINT height,
                         const PixelAt& pixel) {
  Com<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&factory.p))))
    return false;
  Com<IWICStream> stream;
  Com<IWICBitmapEncoder> encoder;
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  if (FAILED(factory->CreateStream(&stream.p)) || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(container, nullptr, &encoder.p)) ||
      FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame.p, &options.p)) || FAILED(frame->Initialize(options.p)) ||
      FAILED(frame->SetSize(width, height)))
    return false;
  const bool indexed = IsEqualGUID(container, GUID_ContainerFormatGif);
  WICPixelFormatGUID format = indexed ? GUID_WICPixelFormat8bppIndexed : GUID_WICPixelFormat24bppBGR;
  const WICPixelFormatGUID wanted = format;
  if (FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, wanted)) return false;
  if (indexed) {
    std::vector<uint32_t> colours;
    std::vector<BYTE> rows(static_cast<size_t>(width) * height);
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        const uint32_t c = pixel(x, y) & 0xFFFFFF;
        auto at = std::find(colours.begin(), colours.end(), c);
        if (at == colours.end()) {
          if (colours.size() == 256) return false;
          at = colours.insert(colours.end(), c);
        }
        rows[static_cast<size_t>(y) * width + x] = static_cast<BYTE>(at - colours.begin());
      }
    std::vector<WICColor> table;
    for (uint32_t c : colours) table.push_back(0xFF000000u | c);
    Com<IWICPalette> palette;
    if (FAILED(factory->CreatePalette(&palette.p)) ||
        FAILED(palette->InitializeCustom(table.data(), static_cast<UINT>(table.size()))) ||
        FAILED(frame->SetPalette(palette.p)) ||
        FAILED(frame->WritePixels(height, width, static_cast<UINT>(rows.size()), rows.data())))
      return false;
  } else {
    // In bands, so that a large picture needs little memory.
    const UINT stride = width * 3, band = 256;
    std::vector<BYTE> rows(static_cast<size_t>(stride) * band);
    for (UINT top = 0; top < height; top += band) {
      const UINT lines = std::min(band, height - top);
      for (UINT y = 0; y < lines; ++y)
        for (UINT x = 0; x < width; ++x) {
          const uint32_t c = pixel(x, top + y);
          BYTE* p = &rows[static_cast<size_t>(y) * stride + x * 3];
          p[0] = static_cast<BYTE>(c);        // blue
          p[1] = static_cast<BYTE>(c >> 8);   // green
          p[2] = static_cast<BYTE>(c >> 16);  // red
        }
      if (FAILED(frame->WritePixels(lines, stride, stride * lines, rows.data()))) return false;
    }
  }
  return SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// A picture of one colour.
inline bool WriteSolidPicture(const std::wstring& path, const GUID& container, UINT width, UINT height,
                              uint32_t rgb) {
  return WritePicture(path, container, width, height, [rgb](UINT, UINT) { return rgb; });
}

}  // namespace testsupport
