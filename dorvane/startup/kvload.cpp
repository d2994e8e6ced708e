#include "dorvane/startup/kvload.h"

#include "dorvane/build_settings.h"
#include "dorvane/startup/kvterms.h"
#include "dorvane/resource_ids.h"
#include "dorvane/startup/startup_art.h"
#include "dorvane/ui_constants.h"

namespace dorvane::startup {
namespace {

using tk::Kind;
using tk::Set;

tk::FormSpec kvLoadDesign() {
  return {L"kvLoad", DORVANE_TITLE, 0, 0, 5685, 3660,
          tk::FormSet()
              .NoBorder()
              .NoControlBox()
              .Centered()
              .Back(kBlack)
              .PictureResource(IDB_SPLASH)
              .Icon(IDI_DORVANE)
              .Transient()};
}

std::vector<tk::ControlSpec> kvLoadControls() {
  return {
      // name        kind              caption  left  top   width height settings
      {L"Timer1",   Kind::Timer,       L"",        0,    0,    0,    0, Set().Interval(1)},
      {L"Picture1", Kind::PictureBox,  L"",     3120, 2280, 3735,  255, Set().Back(kDarkGrey).SingleBorder()},
      {L"Picture2", Kind::PictureBox,  L"",    KvLoad::kStartOffset, 0, 2175, 255,
       Set().Parent(L"Picture1").Back(kBlack).NoBorder()},
      {L"Label3",   Kind::Label,       L"Loading Program..", 3480, 1920, 2415, 375,
       Set().Fore(kWhite).Transparent().WithFont(L"Tahoma", 9.75)},
  };
}

// The status captions at their offsets, in the order they are compared.
struct CaptionStep {
  int offset;
  const wchar_t* caption;
};
constexpr CaptionStep kCaptions[] = {
    {-600, L"Verifying License.."},
    {-500, L"Freeware..."},
    {-400, L"Loading Resources..."},
    {-300, L"Starting Program..."},
};

}  // namespace

KvLoad::KvLoad()
    : tk::Form(kvLoadDesign(), kvLoadControls()),
      Timer1(Get<tk::Timer>(L"Timer1")),
      Picture2(Get<tk::PictureBox>(L"Picture2")),
      Label3(Get<tk::Label>(L"Label3")) {
  LoadHandler = [this] { load(); };
  Timer1.Tick = [this] { timer1Tick(); };
}

void KvLoad::load() {
  tk::ResumeNext skip;
  // A second copy says so and ends before anything is shaped, made or shown;
  // the copy already running goes on undisturbed. The progress timer runs
  // from the load, and the box's modal loop would let it slide the bar and
  // hand over to the agreement and the main window behind the box: it is
  // stopped first, so that nothing of this copy runs while the box stands.
  if (tk::App::PrevInstance()) {
    skip([&] { Timer1.SetEnabled(false); });
    skip([] { tk::MsgBox(L"This application is already running!", kExclamationStyle, DORVANE_TITLE); });
    tk::End();
    return;
  }
  // The region belongs to the window once it is set. Its corners are pixels
  // at 96 to the inch, where the artwork was drawn; at another resolution they
  // stretch with the window and its picture.
  skip([&] {
    POINT corners[3] = {{300, 200}, {0, 0}, {500, 0}};
    for (POINT& p : corners) {
      p.x = MulDiv(p.x, tk::PixelsPerInchX(), 96);
      p.y = MulDiv(p.y, tk::PixelsPerInchY(), 96);
    }
    HRGN triangle = CreatePolygonRgn(corners, 3, ALTERNATE);
    SetWindowRgn(hWnd(), triangle, TRUE);
  });
  // Made at every start, never written; one that exists or cannot be made
  // (a read-only folder) is passed over in silence.
  skip([] { CreateDirectoryW((tk::App::Path() + L"\\Logs").c_str(), nullptr); });
}

void KvLoad::timer1Tick() {
  tk::ResumeNext skip;
  int offset = 0;
  skip([&] {
    Picture2.SetLeft(Picture2.Left() + kStep);
    offset = Picture2.Left();
  });
  for (const CaptionStep& step : kCaptions) {
    if (offset == step.offset) {
      skip([&] { Label3.SetCaption(step.caption); });
      return;
    }
  }
  if (offset != 0) return;
  skip([&] { Label3.SetCaption(L"System Ready.."); });
  // On a later start the agreement form hands over and unloads inside its own
  // load, so that this Show has no form left to show; that is passed over.
  skip([] { kvTerms().Show(); });
  skip([&] { Unload(); });
}

KvLoad& kvLoad() {
  static KvLoad* form = new KvLoad;  // lives until the program ends
  return *form;
}

}  // namespace dorvane::startup
