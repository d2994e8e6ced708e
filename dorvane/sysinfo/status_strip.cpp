// The status readout's controls on Form1 and Form2, and the readout timer.
#include "dorvane/sysinfo/status_strip.h"

#include <utility>

#include "dorvane/sysinfo/readout.h"

namespace dorvane::sysinfo {
namespace {

using tk::Kind;
using tk::Set;

std::vector<tk::ControlSpec> stripRows() {
  return {
      // name        kind              caption     left   top  width height settings
      {L"Picture3", Kind::PictureBox, L"",           0, 8160, 4095,  375, Set()},
      {L"Label26",  Kind::Label,      L"Label26",  120,    0, 3615,  375, Set().Parent(L"Picture3")},
      {L"Label25",  Kind::Label,      L"Label25", 5280,  360, 4935,  135, Set().Parent(L"Picture4").Hidden()},
      {L"Picture5", Kind::PictureBox, L"",        9360, 8160, 3375,  375, Set()},
      {L"Label27",  Kind::Label,      L"Label27",  120,    0, 2895,  375, Set().Parent(L"Picture5")},
  };
}

std::vector<tk::ControlSpec> readoutRows() {
  return {
      {L"Timer3",   Kind::Timer,         L"",    0,    0,    0,   0, Set().Interval(110)},
      {L"Command1", Kind::CommandButton, L"", 7200, 1560, 2295, 615, Set()},
  };
}

}  // namespace

StatusStrip::StatusStrip(tk::Form& form)
    : FormPart(form, stripRows()),
      Label26(form.Get<tk::Label>(L"Label26")),
      Label25(form.Get<tk::Label>(L"Label25")),
      Label27(form.Get<tk::Label>(L"Label27")) {}

StatusReadout::StatusReadout(tk::Form& form, std::function<StatusStrip&()> strip)
    : FormPart(form, readoutRows()),
      Timer3(form.Get<tk::Timer>(L"Timer3")),
      Command1(form.Get<tk::CommandButton>(L"Command1")),
      strip_(std::move(strip)) {
  Timer3.Tick = [this] { tick(); };
  // While a socket message of one tick stands open the next ticks still
  // refresh the memory and user texts (they skip the host name meanwhile).
  Timer3.SetReentrant(true);
}

void StatusReadout::tick() {
  StatusStrip& strip = strip_();
  readoutTick(strip.Label26, Command1, strip.Label25, strip.Label27);
}

}  // namespace dorvane::sysinfo
