#include "dorvane/startup/kvabout.h"

#include "dorvane/build_settings.h"
#include "dorvane/startup/main_window_link.h"
#include "dorvane/startup/shell_open.h"
#include "dorvane/startup/startup_art.h"
#include "dorvane/ui_constants.h"

namespace dorvane::startup {
namespace {

using tk::Kind;
using tk::Set;

tk::FormSpec kvAboutDesign() {
  return {L"kvAbout", L"Form3", 0, 0, 11865, 5970,
          tk::FormSet()
              .NoBorder()
              .NoControlBox()
              .Centered()
              .NotInTaskbar()
              .Back(kBlack)
              .PictureResource(IDB_ABOUT)
              .Transient()};
}

std::vector<tk::ControlSpec> kvAboutControls() {
  return {
      // name        kind                caption  left  top   width height settings
      {L"Command1", Kind::CommandButton, L"Close", 10680, 5520, 1095, 375,
       Set().Graphical().Back(0x00808080).WithFont(L"Tahoma", 9.75).TabIndex(0)},
      {L"Label2",   Kind::Label,         L"____________________________________", 360, 5160, 3255, 375,
       Set().Transparent()},
      {L"Label1",   Kind::Label,         L"", 120, 5520, 9855, 375,
       Set().Fore(kWhite).Transparent().WithFont(L"Tahoma", 9.75, true)},
  };
}

}  // namespace

KvAbout::KvAbout()
    : tk::Form(kvAboutDesign(), kvAboutControls()),
      Label1(Get<tk::Label>(L"Label1")),
      Label2(Get<tk::Label>(L"Label2")),
      Command1(Get<tk::CommandButton>(L"Command1")) {
  LoadHandler = [this] { load(); };
  Command1.Click = [this] { Unload(); };
  Label2.Click = [this] {
    tk::ResumeNext skip;
    skip([&] { openWebPage(hWnd(), DORVANE_WEB_ADDRESS); });
  };
}

// The line is read once per load: a box that stays open keeps it, even
// across a refresh of the main window.
void KvAbout::load() {
  tk::ResumeNext skip;
  skip([&] { Label1.SetCaption(mainWindow().usageBox().Text()); });
}

KvAbout& kvAbout() {
  static KvAbout* form = new KvAbout;  // lives until the program ends
  return *form;
}

}  // namespace dorvane::startup
