// Form2: the hidden timer host. Its mirror copies the main window's state from
// control to control and shows the number of folders the search has entered
// (its label's counter follows the status changes it happens to see), and its
// clock and duration timers time the search for the summary.
#include "dorvane/main_window/form2.h"

#include "dorvane/main_window/form1.h"
#include "dorvane/main_window/search_times.h"
#include "dorvane/ui_constants.h"

#include <string>

namespace dorvane {
namespace {

using tk::Kind;
using tk::Set;

tk::FormSpec form2Design() {
  return {L"Form2", L"Form2", 0, 0, 90, 90,
          tk::FormSet().NoBorder().StartUp(3).NotInTaskbar()};
}

std::vector<tk::ControlSpec> form2Controls() {
  return {
      // name      kind          caption    left   top  width height settings
      {L"Timer1", Kind::Timer,   L"",          0,    0,    0,    0, Set().Interval(1)},
      {L"Label1", Kind::Label,   L"",        720, 1440, 2895,  735, Set().Tag(L"-1")},
      {L"Timer2", Kind::Timer,   L"",          0,    0,    0,    0, Set().Interval(110)},
      {L"Timer4", Kind::Timer,   L"",          0,    0,    0,    0, Set().Interval(1000)},
      {L"Timer5", Kind::Timer,   L"",          0,    0,    0,    0, Set().Interval(100).Off()},
      {L"Text1",  Kind::TextBox, L"",       2040, 5160, 2775,  495, Set()},
      {L"Text2",  Kind::TextBox, L"",       5400, 5160, 2535,  495, Set()},
      {L"Label2", Kind::Label,   L"Label2", 3000, 6120, 4575,  975, Set()},
  };
}

// A time text as a date-time value; a text that is no time is error 13.
DATE timeValue(const std::wstring& text) {
  DATE value = 0;
  if (!readTimeText(text, &value)) tk::Raise(automation::kTypeMismatch, L"Type mismatch");
  return value;
}

}  // namespace

Form2::Form2()
    : tk::Form(form2Design(), form2Controls()),
      Timer1(Get<tk::Timer>(L"Timer1")),
      Label1(Get<tk::Label>(L"Label1")),
      Timer2(Get<tk::Timer>(L"Timer2")),
      Timer4(Get<tk::Timer>(L"Timer4")),
      Timer5(Get<tk::Timer>(L"Timer5")),
      Text1(Get<tk::TextBox>(L"Text1")),
      Text2(Get<tk::TextBox>(L"Text2")),
      Label2(Get<tk::Label>(L"Label2")),
      readout(*this, []() -> sysinfo::StatusStrip& { return form1().statusStrip; }) {
  LoadHandler = [this] { load(); };
  // The mirror and the running duration only copy and compute control values
  // (and the folder tally, which announces its changes): each rests while
  // nothing it could copy has changed, instead of waking the program a
  // hundred times a second to find so.
  Timer1.SetRestsWhenUnchanged(true);
  Timer4.SetRestsWhenUnchanged(true);
  Timer1.Tick = [this] { mirror(); };
  Label1.Change = [this] { label1Change(); };
  Timer2.Tick = [this] { pulse(); };
  Timer4.Tick = [this] { runningDuration(); };
  Timer5.Tick = [this] { clock(); };
}

// Form2 is loaded only by the hide request of Form1's load, which takes
// effect right after this handler, so a request to be shown here would be
// undone at once: it is left out. (Showing and hiding again would flash the
// window and, under Wine without a window manager, hold the start up: closing
// a window Wine manages waits for a window manager; see the finding on closing
// a shown top-level window under Xvfb in docs/measurements.md.)
void Form2::load() { start_ = end_ = duration_ = 0; }

void Form2::mirror() {
  Form1& main = form1();
  tk::ResumeNext skip;
  skip([&] { Label1.SetCaption(main.Label6.Caption()); });
  skip([&] { main.Label4.SetCaption(std::to_wstring(main.List1.ListCount())); });
  skip([&] { main.Label12.SetCaption(std::to_wstring(main.Drive1.ListCount())); });
  skip([&] { main.Label6.SetCaption(main.Caption()); });
  skip([&] { main.Text2.SetText(main.Drive1.Drive().substr(0, 3)); });
  skip([&] { main.Label20.SetCaption(std::to_wstring(main.folders.count())); });
  skip([&] { main.Label31.SetCaption(main.List1.List(main.List1.ListIndex())); });
}

void Form2::label1Change() {
  Label1.SetTag(std::to_wstring(tk::LeadingNumber(Label1.Tag()) + 1));
}

// Title pulse (Timer2): the counter in Form2's Tag runs 1 to 12 and names the
// title's grey, black to white and back; at 12 it starts again from 0.
void Form2::pulse() {
  static const BYTE kLevels[12] = {0x00, 0x40, 0x80, 0xC0, 0xE0, 0xFF, 0xFF, 0xE0, 0xC0, 0x80, 0x40, 0x00};
  SetTag(std::to_wstring(tk::LeadingNumber(Tag()) + 1));
  for (int step = 1; step <= 12; ++step) {
    if (Tag() != std::to_wstring(step)) continue;
    const BYTE level = kLevels[step - 1];
    form1().lblTitle.SetForeColor(RGB(level, level, level));
    if (step == 12) SetTag(L"0");
    break;
  }
}

void Form2::clock() { Text2.SetText(currentTimeText()); }

void Form2::computeDuration(tk::ResumeNext& skip) {
  skip([&] { start_ = timeValue(Text1.Text()); });
  skip([&] { end_ = timeValue(Text2.Text()); });
  skip([&] { duration_ = end_ - start_; });
  skip([&] {
    std::wstring text = durationText(duration_);
    if (text.empty()) tk::Raise(automation::kTypeMismatch, L"Type mismatch");
    Label2.SetCaption(text);
  });
  skip([&] { form1().Label29.SetCaption(Label2.Caption()); });
}

void Form2::runningDuration() {
  tk::ResumeNext skip;
  computeDuration(skip);
}

void Form2::compu() {
  tk::ResumeNext skip;
  computeDuration(skip);
  skip([&] { Timer5.SetEnabled(false); });
  skip([&] {
    Form1& main = form1();
    SearchSummary s;
    s.startTime = Text1.Text();
    s.endTime = Text2.Text();
    s.duration = Label2.Caption();
    s.keyword = main.Text1.Text();
    s.resultCount = main.List1.ListCount();
    s.lookIn = main.Text2.Text();
    tk::MsgBox(summaryText(s), kInformationStyle, kSummaryTitle);
  });
}

Form2& form2() {
  static Form2* form = new Form2;  // lives until the program ends
  return *form;
}

}  // namespace dorvane
