#include "dorvane/startup/form1_part.h"

#include "dorvane/startup/kvabout.h"
#include "dorvane/ui_constants.h"

namespace dorvane::startup {
namespace {

using tk::Kind;
using tk::Set;

std::vector<tk::ControlSpec> form1Rows() {
  return {
      // name        kind                caption   left  top   width height settings
      {L"kvIns",    Kind::TextBox,       L"",      5640,  120, 1575,  360, Set().Hidden()},
      {L"Command6", Kind::CommandButton, L"About",  360, 7560, 1335,  495, Set().Graphical().Back(kPaleBlue)},
  };
}

}  // namespace

Form1Part::Form1Part(tk::Form& form)
    : FormPart(form, form1Rows()),
      kvIns(form.Get<tk::TextBox>(L"kvIns")),
      Command6(form.Get<tk::CommandButton>(L"Command6")) {
  Command6.Click = [this] { command6Click(); };
}

// One box however often About is clicked: a loaded box is only shown again
// and brought forward.
void Form1Part::command6Click() {
  KvAbout& about = kvAbout();
  about.Show();
  SetForegroundWindow(about.hWnd());
}

}  // namespace dorvane::startup
