// A click on a 24-megapixel JPEG result, shown in the picture viewer, against
// one bare decode and scale of the same file by the imaging component (WIC):
//   viewer_bench [RUNS] [WIDTH HEIGHT]
// Writes the JPEG (6000 x 4000 unless told) into the temporary folder, then
// times RUNS of each and prints the medians and their ratio:
//   (a) bare: decoder, scaler to the landscape box's inside, conversion to
//       32-bit pixels, pixels copied out;
//   (b) the toolkit's DecodePicture for the viewer's two boxes;
//   (c) the click: List1's Click on Form1 with the viewer panel open, from
//       the selection to both boxes holding the picture and the shown one
//       painted.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "tests/support/bench_clock.h"
#include "tests/support/picture_files.h"

namespace {

using testsupport::Seconds;

double median(int runs, const std::function<void()>& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double start = Seconds();
    f();
    times.push_back(Seconds() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

using testsupport::Com;

// The floor: one decode and scale by WIC, nothing else.
bool bareDecode(const std::wstring& path, UINT width, UINT height, std::vector<BYTE>& pixels) {
  Com<IWICImagingFactory> factory;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICBitmapScaler> scaler;
  Com<IWICFormatConverter> converter;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&factory.p))) ||
      FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                &decoder.p)) ||
      FAILED(decoder->GetFrame(0, &frame.p)) || FAILED(factory->CreateBitmapScaler(&scaler.p)) ||
      FAILED(scaler->Initialize(frame.p, width, height, WICBitmapInterpolationModeFant)) ||
      FAILED(factory->CreateFormatConverter(&converter.p)) ||
      FAILED(converter->Initialize(scaler.p, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return false;
  pixels.resize(static_cast<size_t>(width) * height * 4);
  return SUCCEEDED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()));
}

// A photograph-like picture: smooth light and shade with fine grain, so that
// the JPEG holds as much detail as a camera's would.
uint32_t scene(UINT x, UINT y, UINT w, UINT h) {
  const UINT grain = ((x * 2654435761u) ^ (y * 40503u)) >> 26;
  const UINT r = 40 + 150 * x / w + grain, g = 60 + 120 * y / h + grain, b = 200 - 120 * y / h + grain;
  return (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

SIZE inside(tk::Image& box) {
  RECT rc = {};
  GetClientRect(box.hWnd(), &rc);
  return {rc.right, rc.bottom};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const UINT w = argc > 3 ? static_cast<UINT>(std::atoi(argv[2])) : 6000;
  const UINT h = argc > 3 ? static_cast<UINT>(std::atoi(argv[3])) : 4000;
  tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE);

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring path = std::wstring(temp) + L"viewer-bench-" + std::to_wstring(GetCurrentProcessId()) + L".jpg";
  double start = Seconds();
  if (!testsupport::WritePicture(path, GUID_ContainerFormatJpeg, w, h,
                                 [w, h](UINT x, UINT y) { return scene(x, y, w, h); })) {
    std::fprintf(stderr, "viewer_bench: cannot write the JPEG\n");
    return 1;
  }
  WIN32_FILE_ATTRIBUTE_DATA info = {};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info);
  std::printf("JPEG %ux%u (%.1f megapixels), %.1f MB, written in %.1f s; %d runs each, medians\n", w, h,
              w * static_cast<double>(h) / 1e6, info.nFileSizeLow / 1048576.0, Seconds() - start, runs);

  dorvane::Form1& f = dorvane::form1();
  dorvane::actions::PictureViewer& v = f.viewer;
  f.Show();
  v.Command5.Press();
  f.List1.Clear();
  f.List1.AddItem(path);
  tk::DoEvents();
  const SIZE portrait = inside(v.Image1), landscape = inside(v.Image2);
  const UINT boxW = static_cast<UINT>(std::max(portrait.cx, landscape.cx));
  const UINT boxH = static_cast<UINT>(std::max(portrait.cy, landscape.cy));

  std::vector<BYTE> pixels;
  if (!bareDecode(path, boxW, boxH, pixels)) {
    std::fprintf(stderr, "viewer_bench: the bare decode failed\n");
    return 1;
  }
  const double bare = median(runs, [&] { bareDecode(path, boxW, boxH, pixels); });
  const double decode = median(runs, [&] { tk::DecodePicture(path, static_cast<int>(boxW), static_cast<int>(boxH)); });
  const double click = median(runs, [&] {
    v.Image1.SetPicture(nullptr);
    v.Image2.SetPicture(nullptr);
    f.List1.SetListIndex(0);
    UpdateWindow(v.Image2.hWnd());
  });
  const bool shown = v.Image1.GetPicture() && v.Image1.GetPicture() == v.Image2.GetPicture();
  std::printf("(a) bare WIC decode and scale to %ux%u   %8.1f ms\n", boxW, boxH, bare * 1e3);
  std::printf("(b) DecodePicture for both boxes          %8.1f ms   %.2f x (a)\n", decode * 1e3, decode / bare);
  std::printf("(c) click on the result, viewer open      %8.1f ms   %.2f x (a)   (goal: within 1.5 x)%s\n",
              click * 1e3, click / bare, shown ? "" : "   NOT SHOWN");
  f.Unload();
  dorvane::form2().Unload();
  DeleteFileW(path.c_str());
  return shown ? 0 : 1;
}
