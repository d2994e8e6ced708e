// Picture boxes (containers with a picture) and image boxes.
#pragma once

#include "toolkit/control.h"
#include "toolkit/picture.h"

namespace tk {

// Picture box: a container with its own back colour and a picture drawn from
// the top-left; single border unless NoBorder.
class PictureBox : public Control, public Container {
 public:
  using Control::Control;
  const PicturePtr& GetPicture() const { return picture_; }
  void SetPicture(PicturePtr p);  // nullptr clears

  HWND ContainerWindow() override { return hWnd(); }
  void PaintBackground(HDC dc, int x, int y, int width, int height) override;
  const Font& ContainerFont() const override;
  COLORREF ContainerBackColor() const override;
  void CreateWindowNow(HWND parentWindow) override;
  void DestroyWindowNow() override;
  bool TakesFocus() const override { return false; }

 private:
  PicturePtr picture_;
};

// Image box: shows a picture, stretched to the box when Stretch is set.
class Image : public Control {
 public:
  using Control::Control;
  const PicturePtr& GetPicture() const { return picture_; }
  void SetPicture(PicturePtr p);
  bool Stretch() const { return stretch_; }

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  void DestroyWindowNow() override;
  bool TakesFocus() const override { return false; }

 private:
  PicturePtr picture_;
  bool stretch_ = false;
};

}  // namespace tk
