// Picture boxes (containers with a picture) and image boxes.
#pragma once

#include "toolkit/control.h"
#include "toolkit/picture.h"

namespace tk {

// What picture and image boxes share: a window of our own class and the
// picture it shows, the design's at first.
class PictureHolder : public Control {
 public:
  using Control::Control;
  const PicturePtr& GetPicture() const { return picture_; }
  void SetPicture(PicturePtr p);  // nullptr clears
  void DestroyWindowNow() override;

 protected:
  void CreateBox(HWND parentWindow, const wchar_t* cls, DWORD style, DWORD exStyle);
  PicturePtr picture_;
};

// Picture box: a container with its own back colour and a picture drawn from
// the top-left; single border unless NoBorder.
class PictureBox : public PictureHolder, public Container {
 public:
  using PictureHolder::PictureHolder;

  HWND ContainerWindow() override { return hWnd(); }
  const Font& ContainerFont() const override;
  COLORREF ContainerBackColor() const override { return back_; }
  const Picture* ContainerPicture() const override { return picture_.get(); }
  void CreateWindowNow(HWND parentWindow) override;
};

// Image box: shows a picture, stretched to the box when Stretch is set.
class Image : public PictureHolder {
 public:
  using PictureHolder::PictureHolder;
  bool Stretch() const { return stretch_; }

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;

 private:
  bool stretch_ = false;
};

}  // namespace tk
