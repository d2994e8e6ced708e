// The picture viewer and its slideshow. The show keeps no state of its own:
// its position is List1's selection, its running state the timer, AutoPlay
// and List1's Enabled.
#include "dorvane/actions/picture_viewer.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <vector>

#include "dorvane/ui_constants.h"

namespace dorvane::actions {
namespace {

using tk::Kind;
using tk::Set;

std::vector<tk::ControlSpec> viewerRows() {
  const auto inPanel = Set().Parent(L"Picture1");
  const auto box = inPanel.Stretch().SingleBorder();
  return {
      // name         kind                caption            left   top  width height settings
      {L"Command5",  Kind::CommandButton, L"Picture Viewer", 4440, 6720, 1935,  735,
       Set().Graphical().Back(kPaleBlue).WithFont(L"Tahoma", 12, true)},
      {L"Picture1",  Kind::PictureBox,    L"",               3360, 3720, 7455, 4335, Set().Hidden()},
      {L"Label23",   Kind::Label,         L"Select File Path",  0,    0, 1455,  375, inPanel.Centered()},
      {L"Option1",   Kind::OptionButton,  L"Portrait",        120,  360, 1455,  375, inPanel},
      {L"Option2",   Kind::OptionButton,  L"Lanscape",        120,  720, 1455,  375, inPanel.Value(1)},
      {L"Check1",    Kind::CheckBox,      L"AutoPlay",        120, 1080, 1455,  375, inPanel},
      {L"Label7",    Kind::Label,         L"Select Interval", 120, 1560, 1455,  375, inPanel},
      {L"Combo1",    Kind::ComboBox,      L"3",               120, 1920, 1215,  360,
       inPanel.Items({L".1", L".3", L".5", L".7", L"1", L"2", L"3", L"4", L"5"})},
      {L"Label19",   Kind::Label,         L"",                120, 2280, 1455,  375, inPanel.Centered()},
      {L"Command15", Kind::CommandButton, L"Command15",      1320, 2400,  255,  255, inPanel},
      {L"Label22",   Kind::Label,         L"Find Filename",   120, 2760, 1455,  375, inPanel.Centered()},
      {L"Text7",     Kind::TextBox,       L"",                120, 3120, 1335,  375, inPanel},
      {L"Label24",   Kind::Label,         L"Ex. home.jpg",    120, 3480, 1815,  375,
       inPanel.Transparent().Fore(kDarkGrey).WithFont(L"Tahoma", 8.25)},
      {L"Command3",  Kind::CommandButton, L"Close",           240, 3720, 1095,  495,
       inPanel.Graphical().Back(kPaleBlue)},
      {L"Image1",    Kind::Image,         L"",               2520,  120, 3615, 4095, box.Hidden()},
      {L"Image2",    Kind::Image,         L"",               1680,  120, 5535, 4095, box},
      {L"Timer1",    Kind::Timer,         L"",                  0,    0,    0,    0, Set().Interval(3000).Off()},
  };
}

// The inside of an image box in pixels: what a stretched picture fills.
SIZE insideOf(tk::Image& box) {
  RECT rc = {};
  GetClientRect(box.hWnd(), &rc);
  return {rc.right, rc.bottom};
}

}  // namespace

PictureViewer::PictureViewer(tk::Form& form)
    : FormPart(form, viewerRows()),
      Command5(form.Get<tk::CommandButton>(L"Command5")),
      Picture1(form.Get<tk::PictureBox>(L"Picture1")),
      Option1(form.Get<tk::OptionButton>(L"Option1")),
      Option2(form.Get<tk::OptionButton>(L"Option2")),
      Check1(form.Get<tk::CheckBox>(L"Check1")),
      Combo1(form.Get<tk::ComboBox>(L"Combo1")),
      Label19(form.Get<tk::Label>(L"Label19")),
      Text7(form.Get<tk::TextBox>(L"Text7")),
      Command3(form.Get<tk::CommandButton>(L"Command3")),
      Image1(form.Get<tk::Image>(L"Image1")),
      Image2(form.Get<tk::Image>(L"Image2")),
      Timer1(form.Get<tk::Timer>(L"Timer1")),
      List1_(form.Get<tk::ListBox>(L"List1")),
      Label4_(form.Get<tk::Label>(L"Label4")) {
  Command5.Click = [this] { command5Click(); };
  Command3.Click = [this] { command3Click(); };
  Option1.Click = [this] { option1Click(); };
  Option2.Click = [this] { option2Click(); };
  Check1.Click = [this] { check1Click(); };
  Combo1.KeyPress = [this](int& keyAscii) { combo1KeyPress(keyAscii); };
  Timer1.Tick = [this] { timer1Tick(); };
}

unsigned showInterval(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  double whole = 0, fraction = 0, scale = 1;
  bool digits = false;
  for (; i < text.size() && iswdigit(text[i]); ++i, digits = true) whole = whole * 10 + (text[i] - L'0');
  if (i < text.size() && text[i] == L'.')
    for (++i; i < text.size() && iswdigit(text[i]); ++i, digits = true) fraction += (text[i] - L'0') * (scale /= 10);
  if (!digits) return 0;
  const double ms = std::round((whole + fraction) * 1000.0);
  return ms >= 4294967295.0 ? 4294967295u : static_cast<unsigned>(ms);
}

bool endsWithStopName(const std::wstring& path, const std::wstring& name) {
  return name.size() <= path.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
}

// One decode serves both boxes, at the size of the larger of them; a file that
// is no picture (or is damaged, or gone) leaves both as they were, an empty
// entry clears them.
void PictureViewer::list1Click() {
  tk::ResumeNext skip;
  std::wstring path;
  skip([&] { path = List1_.List(List1_.ListIndex()); });
  skip([&] {
    const SIZE portrait = insideOf(Image1), landscape = insideOf(Image2);
    tk::PicturePtr picture = tk::DecodePicture(path, std::max(portrait.cx, landscape.cx),
                                               std::max(portrait.cy, landscape.cy));
    Image1.SetPicture(picture);
    Image2.SetPicture(picture);
  });
}

void PictureViewer::command5Click() { Picture1.SetVisible(true); }

void PictureViewer::command3Click() {
  Picture1.SetVisible(false);
  Check1.SetValue(0);  // stops a running show through Check1's Click
}

void PictureViewer::option1Click() {
  Image2.SetVisible(false);
  Image1.SetVisible(true);
}

void PictureViewer::option2Click() {
  Image1.SetVisible(false);
  Image2.SetVisible(true);
}

void PictureViewer::check1Click() {
  const bool play = Check1.Value() == 1;
  Timer1.SetEnabled(play);
  List1_.SetEnabled(!play);
}

// The interval is picked from the list; typed keys never reach the box.
void PictureViewer::combo1KeyPress(int& keyAscii) { keyAscii = 0; }

void PictureViewer::stopShow() {
  Timer1.SetEnabled(false);
  List1_.SetEnabled(true);
}

// One step: the interval from the interval box, the next entry (its Click
// shows it), the position, then the stop test. The show also stops at the
// last entry, as at a stop name, once no search is adding entries: while one
// runs (Form1 disabled), the show waits there for the entries still to come.
void PictureViewer::timer1Tick() {
  tk::ResumeNext skip;
  skip([&] { Timer1.SetInterval(showInterval(Combo1.Text())); });
  skip([&] {
    const int next = List1_.ListIndex() + 1;
    if (next < List1_.ListCount()) List1_.SetListIndex(next);
  });
  skip([&] { Label19.SetCaption(std::to_wstring(List1_.ListIndex()) + L" of " + Label4_.Caption()); });
  bool stop = false;
  skip([&] { stop = endsWithStopName(List1_.List(List1_.ListIndex()), Text7.Text()); });
  skip([&] {
    if (!stop && form_.Enabled()) stop = List1_.ListIndex() + 1 >= List1_.ListCount();
  });
  if (stop) skip([&] { stopShow(); });
}

}  // namespace dorvane::actions
