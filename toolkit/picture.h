// Pictures: bitmap resources and picture files, through OLE's picture object,
// and picture files decoded by the imaging component (WIC) for image boxes.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <memory>
#include <string>

namespace tk {

// Pictures (bitmap resources and picture files: BMP, JPG, GIF, ICO, WMF).
class Picture {
 public:
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  int WidthPixels() const;
  int HeightPixels() const;
  // Draws the picture into the rectangle (pixels), scaled to it.
  void Render(HDC dc, int x, int y, int width, int height) const;
  // Draws the part of the picture, at its own size from the top-left, that
  // lies in the rectangle at (x, y) of width by height; dc's origin is (x, y).
  // Nothing is drawn when they do not meet.
  void RenderPart(HDC dc, int x, int y, int width, int height) const;
  IPicture* Get() const { return pic_; }
  explicit Picture(IPicture* owned);

 private:
  IPicture* pic_;
};
using PicturePtr = std::shared_ptr<Picture>;
// Picture files are opened by exactly the name given (ExactPath).
// Loads a picture file; an empty path gives no picture (nullptr). Error 53 "File not found" when it is missing, 481
// "Invalid picture" when it cannot be read as a picture.
PicturePtr LoadPicture(const std::wstring& path);
// A BITMAP resource of the program (module of tk::Init), artwork drawn for 96
// pixels to the inch: at another resolution it is stretched as the twips are.
// Error 326 when missing.
PicturePtr LoadPictureResource(int resourceId);
// The picture a design names: its BITMAP resource, else its file; nullptr
// when it names neither. Errors as those of the loads.
PicturePtr DesignPicture(int resourceId, const wchar_t* file);
// Decodes a picture file with the system's imaging component (BMP, GIF, JPEG,
// PNG, and whatever else it reads; the first frame), for boxes that stretch it
// to at most width x height pixels: a larger picture is scaled down to that
// size in each direction on its own (a stretched box ignores proportions), a
// smaller one keeps its own size. The file is exactly the one listed
// (ExactFile), read whole through its checked handle (at most 256 MB); a
// twin of another letter case is never decoded in its place, the listed file
// is missing then. Transparent parts lie on white. An empty path
// gives no picture (nullptr); errors as LoadPicture's (53, 75, 76, and 481 when
// the file is not a picture or is damaged), 429 when the component is missing.
PicturePtr DecodePicture(const std::wstring& path, int width, int height);

}  // namespace tk
