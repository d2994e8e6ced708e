// Forms and controls under Wine: places, events raised by code, keys, timers,
// message boxes, statement skipping, drives and the program's folder.
#include <process.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tests/toolkit/test_support.h"

namespace {

using tk::Kind;
using tk::Set;

// A form with one control of every kind, placed on whole pixels at 96 dpi.
struct SampleForm : tk::Form {
  // Places and sizes are twips, 15 to a pixel at 96 dpi, so each is a multiple of 15: Label1 at
  // 120, 120 sized 1500 by 300 is 8, 8 and 100 by 20 pixels. Other tests lean on these rows: the
  // combo's items stand out of order for the sorting check, Option2 starts chosen, Timer1 runs at
  // 100 ms, and Label3 counts its place from the corner of Picture1.
  SampleForm()
      : tk::Form({L"Sample", L"Sample form", 0, 0, 9000, 6000, tk::FormSet().NoBorder().Centered().Back(0x00C0C0C0)},
                 {
                     {L"Label1", Kind::Label, L"Hello", 120, 120, 1500, 300, Set().Transparent()},
                     {L"Label2", Kind::Label, L"Boxed", 1800, 120, 1500, 300, Set().SingleBorder().Centered()},
                     {L"Text1", Kind::TextBox, L"abc", 120, 600, 2400, 360, Set().Back(0x00FFC0C0)},
                     {L"Text2", Kind::TextBox, L"", 120, 1050, 2400, 900, Set().MultiLine().VScroll().Locked()},
                     {L"Combo1", Kind::ComboBox, L"", 2700, 600, 2400, 360,
                      Set().Sorted().Items({L"*.txt", L"*.bat", L"*.jpg"})},
                     {L"List1", Kind::ListBox, nullptr, 120, 2100, 4500, 1500, Set()},
                     {L"List2", Kind::ListBox, nullptr, 4800, 2100, 3900, 750, Set().Columns(2)},
                     {L"Command1", Kind::CommandButton, L"&Search", 5400, 600, 1200, 375,
                      Set().Graphical().Back(0x00C0C0C0).Default()},
                     {L"Command2", Kind::CommandButton, L"E&xit", 6900, 600, 1200, 375, Set()},
                     {L"Check1", Kind::CheckBox, L"Auto", 120, 3750, 1500, 300, Set()},
                     {L"Option1", Kind::OptionButton, L"Portrait", 1800, 3750, 1500, 300, Set()},
                     {L"Option2", Kind::OptionButton, L"Landscape", 3450, 3750, 1500, 300, Set().Value(1)},
                     {L"Picture1", Kind::PictureBox, nullptr, 4800, 3000, 3900, 1500, Set().Back(0x00404040)},
                     {L"Label3", Kind::Label, L"inside", 150, 150, 1200, 300, Set().Parent(L"Picture1").Transparent()},
                     {L"Image1", Kind::Image, nullptr, 120, 4200, 1500, 1200, Set().Stretch().SingleBorder()},
                     {L"Drive1", Kind::DriveList, nullptr, 1800, 4200, 2655, 360, Set()},
                     {L"Timer1", Kind::Timer, nullptr, 0, 0, 0, 0, Set().Interval(100)},
                 }) {}
  // The references bind by name and kind after the base form has taken its table, because a base
  // is built before the members. A row renamed or given another kind makes Get throw while the
  // form is being built. The references stay good across Unload, so a test can go on using them
  // when the form loads again.
  tk::Label& Label1 = Get<tk::Label>(L"Label1");
  tk::Label& Label2 = Get<tk::Label>(L"Label2");
  tk::TextBox& Text1 = Get<tk::TextBox>(L"Text1");
  tk::TextBox& Text2 = Get<tk::TextBox>(L"Text2");
  tk::ComboBox& Combo1 = Get<tk::ComboBox>(L"Combo1");
  tk::ListBox& List1 = Get<tk::ListBox>(L"List1");
  tk::CommandButton& Command1 = Get<tk::CommandButton>(L"Command1");
  tk::CommandButton& Command2 = Get<tk::CommandButton>(L"Command2");
  tk::CheckBox& Check1 = Get<tk::CheckBox>(L"Check1");
  tk::OptionButton& Option1 = Get<tk::OptionButton>(L"Option1");
  tk::OptionButton& Option2 = Get<tk::OptionButton>(L"Option2");
  tk::DriveList& Drive1 = Get<tk::DriveList>(L"Drive1");
  tk::Timer& Timer1 = Get<tk::Timer>(L"Timer1");
};

// An inch is 1440 twips, so 96 pixels an inch makes one pixel 15 twips. Both axes are asked, since
// the tables of pixels below use that one factor for x and for y.
bool At96Dpi() { return tk::PixelsPerInchX() == 96 && tk::PixelsPerInchY() == 96; }

// The first checks compare the toolkit's figures with those of the screen's own device context and
// hold at any resolution; the table after them is skipped when its factor of 15 does not apply.
TEST(Twips, ConvertWithTheScreensPixelsPerInch) {
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), tk::PixelsPerInchX());
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), tk::PixelsPerInchY());
  ReleaseDC(nullptr, dc);
  if (!At96Dpi()) GTEST_SKIP() << "screen is not at 96 dpi; the table below is for 96 dpi";
  // The conversion rounds to the nearest pixel, also below zero: 7 / 15 is 0.47 and gives 0, 8 /
  // 15 is 0.53 and gives 1, and -2800 / 15 is -186.67 and gives -187, where cutting off the
  // fraction would give -186.
  struct Case { int twips, pixels; } cases[] = {
      {0, 0}, {15, 1}, {1440, 96}, {4575, 305}, {12765, 851}, {8520, 568}, {-2800, -187}, {7, 0}, {8, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.pixels, tk::TwipsToPixelsX(c.twips)) << "x twips " << c.twips;
    EXPECT_EQ(c.pixels, tk::TwipsToPixelsY(c.twips)) << "y twips " << c.twips;
  }
  // The way back is a plain product at this resolution: 568 pixels times 15 is 8520 twips, the
  // same pair as in the table.
  EXPECT_EQ(15, tk::PixelsToTwipsX(1));
  EXPECT_EQ(8520, tk::PixelsToTwipsY(568));
}

TEST(Form, ControlsStandWhereTheTableSays) {
  if (!At96Dpi()) GTEST_SKIP() << "screen is not at 96 dpi";
  SampleForm f;
  f.Load();
  // Each expected figure is the row's twips divided by 15, such as 4800 / 15 = 320 for the left
  // edge of List2. Label3 is measured inside its picture box, so 150 twips gives 10 rather than a
  // place on the form.
  struct Case { const wchar_t* name; int left, top, width, height; } cases[] = {
      {L"Label1", 8, 8, 100, 20},   {L"Label2", 120, 8, 100, 20},  {L"Text1", 8, 40, 160, 24},
      {L"Text2", 8, 70, 160, 60},   {L"List1", 8, 140, 300, 100},  {L"List2", 320, 140, 260, 50},
      {L"Command1", 360, 40, 80, 25}, {L"Check1", 8, 250, 100, 20}, {L"Picture1", 320, 200, 260, 100},
      {L"Label3", 10, 10, 80, 20},  {L"Image1", 8, 280, 100, 80},
  };
  for (const auto& c : cases) {
    HWND w = f.Get<tk::Control>(c.name).hWnd();
    // Asserted rather than expected, because the rectangle read next means nothing without a
    // window.
    ASSERT_TRUE(w) << Narrow(c.name);
    RECT r = ChildRect(w);
    EXPECT_EQ(c.left, r.left) << Narrow(c.name);
    EXPECT_EQ(c.top, r.top) << Narrow(c.name);
    EXPECT_EQ(c.width, r.right - r.left) << Narrow(c.name);
    EXPECT_EQ(c.height, r.bottom - r.top) << Narrow(c.name);
  }
  // The window's outer size equals the design's size because this form has no border: 9000 / 15 is
  // 600 and 6000 / 15 is 400. A frame or title bar would come into these figures.
  RECT fr;
  GetWindowRect(f.hWnd(), &fr);
  EXPECT_EQ(600, fr.right - fr.left);
  EXPECT_EQ(400, fr.bottom - fr.top);
  // Twips read back exactly as set, even where they fall between pixels.
  auto& pic = f.Get<tk::Control>(L"Picture1");
  // A place worked back from the window would fail here: -2800 lands on pixel -187, which is -2805
  // twips, and adding 5 would then give -2800 instead of -2795. The control therefore keeps the
  // twips it was given, and small steps add up without drift.
  pic.SetLeft(-2800);
  EXPECT_EQ(-2800, pic.Left());
  pic.SetLeft(pic.Left() + 5);
  EXPECT_EQ(-2795, pic.Left());
  // The label inside the picture box is its child window.
  EXPECT_EQ(pic.hWnd(), GetParent(f.Get<tk::Control>(L"Label3").hWnd()));
}

// A part of the form in a file of its own: its rows join the table, in a
// picture box of the table too, and it binds them by name and kind.
struct SamplePart : tk::FormPart {
  // The base class hands the rows to the form before List9 is bound, so the lookup finds a row
  // that is already there. Label9 names Picture1, a row of the form's own table, which must have
  // been added earlier.
  explicit SamplePart(tk::Form& form)
      : FormPart(form, {{L"Picture9", Kind::PictureBox, nullptr, 120, 5400, 3000, 450, Set().Hidden()},
                        {L"List9", Kind::ListBox, nullptr, 0, 0, 1500, 300, Set().Parent(L"Picture9")},
                        {L"Label9", Kind::Label, L"in the part", 1600, 0, 1200, 300, Set().Parent(L"Picture1")}}),
        List9(form.Get<tk::ListBox>(L"List9")) {
    // The handler keeps the address of this part, so the part must stay where it was built for as
    // long as the label can raise Click.
    form.Get<tk::Label>(L"Label9").Click = [this] { ++clicks; };
  }
  tk::ListBox& List9;
  int clicks = 0;
};

// A member is built after the base class, so SampleForm's table is complete when the part adds its
// rows, and the form is not yet loaded, which is when rows are accepted.
struct FormWithPart : SampleForm {
  SamplePart part{*this};
};

TEST(Form, APartAddsItsRowsAndBindsThemByNameAndKind) {
  FormWithPart f;
  // Find and Get look up the same way but differ on a miss: Find returns null and Get throws.
  // Asking for List9 as a label counts as a miss, though the name exists.
  EXPECT_EQ(&f.part.List9, f.Find<tk::ListBox>(L"List9"));
  EXPECT_EQ(nullptr, f.Find<tk::Label>(L"List9")) << "a lookup of another kind finds nothing";
  EXPECT_EQ(nullptr, f.Find<tk::ListBox>(L"List8"));
  EXPECT_THROW(f.Get<tk::Label>(L"List9"), tk::Error);
  // Adding an entry touches the control and so loads the form. The parent checks after it need
  // real windows, and the refusal of late rows further down needs a loaded form.
  f.part.List9.AddItem(L"entry");
  EXPECT_EQ(f.Get<tk::Control>(L"Picture9").hWnd(), GetParent(f.part.List9.hWnd()));
  EXPECT_EQ(f.Get<tk::Control>(L"Picture1").hWnd(), GetParent(f.Get<tk::Control>(L"Label9").hWnd()));
  f.Get<tk::Label>(L"Label9").RaiseClick();
  EXPECT_EQ(1, f.part.clicks);
  // Rows come while the form is being built, and names stay unique.
  try {
    // The call is in a try block because the error number matters as well as the throw.
    // ADD_FAILURE catches the case where the rows are accepted and nothing is thrown.
    f.AddControls({{L"Late", Kind::Label, L"", 0, 0, 100, 100, Set()}});
    ADD_FAILURE() << "rows added to a loaded form";
  } catch (const tk::Error& e) {
    EXPECT_EQ(5, e.number);
  }
  f.Unload();
  // The form must be unloaded first, otherwise the refusal could come from its being loaded
  // instead of from the name. The new row is a label and the existing List9 a list box, so names
  // are unique across kinds.
  EXPECT_THROW(f.AddControls({{L"List9", Kind::Label, L"", 0, 0, 100, 100, Set()}}), tk::Error);
  // Label10 is a good row by itself. Label11 names a label as its container, and that one bad row
  // turns the whole batch away.
  EXPECT_THROW(f.AddControls({{L"Label10", Kind::Label, L"", 0, 0, 100, 100, Set()},
                              {L"Label11", Kind::Label, L"", 0, 0, 100, 100, Set().Parent(L"Label1")}}),
               tk::Error);
  EXPECT_EQ(nullptr, f.Find(L"Label10")) << "a refused batch adds none of its rows";
  // Reading the list loads the form again from its table, so the entry added before Unload is
  // gone.
  EXPECT_EQ(L"", f.part.List9.List(0)) << "the part's controls go back to the design with the form";
}

// A later row lies above the earlier ones it overlaps, unless it names an
// earlier sibling to lie beneath: a panel keeps covering a button that a
// later part adds where the panel opens.
TEST(Form, ARowNamedBeneathAnEarlierSiblingLiesUnderIt) {
  // Picture1 covers 0 to 3000 by 0 to 1500 twips, and both buttons added next lie wholly inside
  // that area. Which window is found at a button's middle therefore depends on the stacking alone.
  tk::Form f({L"Stacking", L"", 0, 0, 6000, 3000, tk::FormSet().NoBorder()},
             {{L"Picture1", Kind::PictureBox, nullptr, 0, 0, 3000, 1500, Set()},
              {L"Label1", Kind::Label, L"in the panel", 0, 0, 900, 300, Set().Parent(L"Picture1")}});
  f.AddControls({{L"Command1", Kind::CommandButton, L"beneath", 600, 600, 1200, 450, Set().Below(L"Picture1")},
                 {L"Command2", Kind::CommandButton, L"above", 1800, 600, 600, 450, Set()}});
  f.Show();
  // Turns the middle of a control into form pixels and asks which child lies on top there.
  // Command1's middle is 600 + 600 = 1200 across and 600 + 225 = 825 down, or pixel 80, 55 at 96
  // dpi. The search looks at the form's direct children, so a label inside the panel cannot be the
  // answer.
  auto topAt = [&](const wchar_t* name) {
    const tk::Control& c = f.Get<tk::Control>(name);
    POINT middle = {tk::TwipsToPixelsX(c.Left() + c.Width() / 2), tk::TwipsToPixelsY(c.Top() + c.Height() / 2)};
    return ChildWindowFromPointEx(f.hWnd(), middle, CWP_SKIPINVISIBLE);
  };
  // The panel is found at Command1, which named it to lie beneath, while Command2, added in the
  // same batch without naming anyone, is found at its own middle.
  EXPECT_EQ(f.Get<tk::Control>(L"Picture1").hWnd(), topAt(L"Command1"));
  EXPECT_EQ(f.Get<tk::Control>(L"Command2").hWnd(), topAt(L"Command2"));
  f.Unload();
  // Made anew, the windows stack the same way.
  f.Show();
  EXPECT_EQ(f.Get<tk::Control>(L"Picture1").hWnd(), topAt(L"Command1"));
  f.Unload();
  // Only an earlier control of the same container can be named.
  for (const wchar_t* sibling : {L"Nowhere", L"Label1", L"Command9"}) {
    try {
      // The three names fail for different reasons: Nowhere does not exist, Label1 lives in the
      // panel and not on the form, and Command9 is the row itself and so not an earlier one.
      f.AddControls({{L"Command9", Kind::CommandButton, L"", 0, 0, 600, 450, Set().Below(sibling)}});
      ADD_FAILURE() << "beneath " << Narrow(sibling) << " was taken";
    } catch (const tk::Error& e) {
      EXPECT_EQ(5, e.number) << Narrow(sibling);
    }
    // The refused row leaves nothing behind, which also lets the next turn of the loop use the
    // same name again.
    EXPECT_EQ(nullptr, f.Find(L"Command9"));
  }
}

TEST(Control, TheMousePointerIsTheControlsOwnOverItsWindow) {
  tk::Form f({L"Pointers", L"", 0, 0, 6000, 3000, tk::FormSet().NoBorder()},
             {{L"Text1", Kind::TextBox, L"read me", 120, 120, 2400, 900, Set().MultiLine().MousePointer(13)},
              {L"Label1", Kind::Label, L"label", 120, 1200, 2400, 300, Set().MousePointer(11)},
              {L"Text2", Kind::TextBox, L"", 2700, 120, 2400, 360, Set()}});
  f.Show();
  // The rows pair a design setting with the system cursor it stands for: 13 the arrow with an
  // hourglass, 11 the wait cursor. Text2 sets no pointer and keeps the I-beam of an edit window.
  struct Row { const wchar_t* name; const wchar_t* cursor; } rows[] = {
      {L"Text1", IDC_APPSTARTING}, {L"Label1", IDC_WAIT}, {L"Text2", IDC_IBEAM}};
  for (const Row& r : rows) {
    // The cursor is cleared before each row, so a window that sets none cannot pass with the
    // cursor left by the row before.
    SetCursor(nullptr);
    HWND w = f.Get<tk::Control>(r.name).hWnd();
    // This is the message the system sends when the mouse moves over a window: the low word says
    // the pointer is in the client area, the high word which mouse message caused it. Sending it
    // directly needs no real mouse.
    SendMessageW(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // Loading a system cursor gives a shared handle, so comparing handles is enough to tell which
    // cursor is set.
    EXPECT_EQ(LoadCursorW(nullptr, r.cursor), GetCursor()) << Narrow(r.name);
  }
  try {
    // A pointer number outside those the toolkit knows raises error 380, invalid property value,
    // when it is set.
    f.Get<tk::Control>(L"Text2").SetMousePointer(98);
    ADD_FAILURE() << "an unknown pointer was taken";
  } catch (const tk::Error& e) {
    EXPECT_EQ(380, e.number);
  }
  f.Unload();
}

TEST(Form, EveryWindowCarriesItsName) {
  SampleForm f;
  f.Load();
  EXPECT_EQ(L"Sample", tk::WindowName(f.hWnd()));
  // ReadListChild finds its form and list by these window names, so a control whose window lost
  // its name could not be reached from another process. Timers are passed over.
  for (auto& c : f.Controls()) {
    if (c->GetKind() == Kind::Timer) continue;
    EXPECT_EQ(c->Name(), tk::WindowName(c->hWnd())) << Narrow(c->Name());
  }
  // The title is the form's caption and is kept apart from the window name checked above: the name
  // is Sample and the title Sample form.
  EXPECT_EQ(L"Sample form", [&] {
    wchar_t buf[64];
    GetWindowTextW(f.hWnd(), buf, 64);
    return std::wstring(buf);
  }());
}

TEST(Form, LoadsOnFirstTouchAndUnloadGoesBackToTheDesign) {
  SampleForm f;
  int loads = 0;
  // The handler is set before anything touches a control, so that the first load is counted too.
  f.LoadHandler = [&] { ++loads; };
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(L"abc", f.Text1.Text());  // touching a control loads its form
  EXPECT_TRUE(f.IsLoaded());
  // Loading a loaded form does nothing, and neither does reading a caption, so the count stays at
  // 1.
  f.Load();
  f.Label1.Caption();
  EXPECT_EQ(1, loads);
  f.Text1.SetText(L"changed");
  f.Label1.SetTag(L"7");
  f.SetCaption(L"Searching C:\\");
  f.Unload();
  // This must be asked before the next line, since reading the text box loads the form a second
  // time. That reload is why the count is 2 afterwards.
  EXPECT_FALSE(f.IsLoaded());
  EXPECT_EQ(L"abc", f.Text1.Text());
  EXPECT_EQ(2, loads);
  EXPECT_EQ(L"", f.Label1.Tag());
  EXPECT_EQ(L"Sample form", f.Caption());
}

TEST(Form, ACloseFromOutsideAsksQueryUnloadAndHonoursItsCancel) {
  SampleForm f;
  f.Show();
  std::vector<int> modes;
  int cancelWith = 1;
  // The handler answers through its first argument: 1 keeps the form, 0 lets it go. The variable
  // is captured by reference, so changing it between the two closes changes the answer without a
  // new handler.
  f.QueryUnload = [&](int& cancel, int mode) {
    modes.push_back(mode);
    cancel = cancelWith;
  };
  // SendMessage returns after the form has dealt with the close, so its state can be checked at
  // once without running the event loop.
  SendMessageW(f.hWnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(f.IsLoaded()) << "a cancelled close keeps the form";
  cancelWith = 0;
  SendMessageW(f.hWnd(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(f.IsLoaded()) << "a close that is not cancelled unloads the form";
  EXPECT_EQ((std::vector<int>{0, 0}), modes);
}

TEST(Events, ListIndexSetInCodeRaisesClick) {
  SampleForm f;
  int clicks = 0;
  f.List1.Click = [&] { ++clicks; };
  for (const wchar_t* s : {L"a", L"b", L"c"}) f.List1.AddItem(s);
  // Setting the index raises Click each time, even when it is the same one again, as the second 2
  // shows, and also when -1 takes the selection away. A check box differs here, as the next test
  // shows.
  struct Case { int index, clicks; } cases[] = {{0, 1}, {2, 2}, {2, 3}, {-1, 4}};
  for (const auto& c : cases) {
    f.List1.SetListIndex(c.index);
    EXPECT_EQ(c.index, f.List1.ListIndex()) << "index " << c.index;
    EXPECT_EQ(c.clicks, clicks) << "index " << c.index;
  }
  // Three entries give indexes 0 to 2, so 3 is refused. The call is made a second time to read the
  // error number, and the count after both shows that a refused index raises no Click.
  EXPECT_THROW(f.List1.SetListIndex(3), tk::Error);
  try {
    f.List1.SetListIndex(3);
  } catch (const tk::Error& e) {
    EXPECT_EQ(380, e.number);
  }
  EXPECT_EQ(4, clicks);
}

TEST(Events, CheckValueRaisesClickOnlyWhenItChanges) {
  SampleForm f;
  int clicks = 0;
  f.Check1.Click = [&] { ++clicks; };
  // The box starts at 0, so the first 0 raises nothing. Each new value then adds one and each
  // repeated value none: 1, 1, 0, 2, 2 brings the count to 1, 1, 2, 3, 3.
  struct Case { int value, clicks; } cases[] = {{0, 0}, {1, 1}, {1, 1}, {0, 2}, {2, 3}, {2, 3}};
  for (const auto& c : cases) {
    f.Check1.SetValue(c.value);
    EXPECT_EQ(c.clicks, clicks) << "value " << c.value;
    // The window must agree with the control's value. The numbers match the system's own button
    // states: 0 unchecked, 1 checked, 2 indeterminate.
    EXPECT_EQ(c.value, static_cast<int>(SendMessageW(f.Check1.hWnd(), BM_GETCHECK, 0, 0))) << "value " << c.value;
  }
  // A user's click toggles it and raises Click once.
  SendMessageW(f.Check1.hWnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(0, f.Check1.Value());
  EXPECT_EQ(4, clicks);
}

TEST(Events, LabelRaisesChangeOnlyForADifferentText) {
  SampleForm f;
  int changes = 0;
  f.Label1.Change = [&] { ++changes; };
  // The label starts as Hello, so the first row is no change. An empty caption is a text like
  // others: going to it counts once, staying on it does not, and coming back from it counts again.
  struct Case { const wchar_t* text; int changes; } cases[] = {
      {L"Hello", 0}, {L"World", 1}, {L"World", 1}, {L"", 2}, {L"", 2}, {L"Hello", 3}};
  for (const auto& c : cases) {
    f.Label1.SetCaption(c.text);
    EXPECT_EQ(c.changes, changes) << Narrow(c.text);
    wchar_t buf[32];
    GetWindowTextW(f.Label1.hWnd(), buf, 32);
    EXPECT_EQ(std::wstring(c.text), buf) << "window text follows the caption";
  }
}

TEST(Events, OptionButtonsFormOneGroup) {
  SampleForm f;
  int clicks1 = 0, clicks2 = 0;
  f.Option1.Click = [&] { ++clicks1; };
  f.Option2.Click = [&] { ++clicks2; };
  EXPECT_TRUE(f.Option2.Value());
  // Choosing one button clears the other in its container, both in the toolkit's value and in the
  // window's state.
  f.Option1.SetValue(true);
  EXPECT_TRUE(f.Option1.Value());
  EXPECT_FALSE(f.Option2.Value());
  EXPECT_EQ(BST_UNCHECKED, SendMessageW(f.Option2.hWnd(), BM_GETCHECK, 0, 0));
  SendMessageW(f.Option2.hWnd(), BM_CLICK, 0, 0);
  EXPECT_TRUE(f.Option2.Value());
  EXPECT_FALSE(f.Option1.Value());
  // Each button raised Click for its own choice and not for being cleared: Option1 was chosen once
  // in code, Option2 once by the simulated click.
  EXPECT_EQ(1, clicks1);
  EXPECT_EQ(1, clicks2);
}

TEST(Keys, KeyPressCanReplaceOrDropTheKey) {
  SampleForm f;
  f.Show();
  // Takes away the design's abc, so that the final text holds the typed characters alone.
  f.Text1.SetText(L"");
  std::vector<int> seen;
  // The handler gets the key by reference, and what it leaves there is what the text box receives;
  // 0 means no character. Typing a, x, a, 1 turns into b, nothing, b, 1, while the record keeps
  // the keys as they arrived.
  f.Text1.KeyPress = [&](int& key) {
    seen.push_back(key);
    if (key == 'a') key = 'b';
    else if (key == 'x') key = 0;
  };
  // Posted messages wait in the queue until DoEvents runs them through the toolkit's event loop,
  // the way typed keys arrive.
  for (wchar_t ch : std::wstring(L"axa1")) PostMessageW(f.Text1.hWnd(), WM_CHAR, ch, 1);
  tk::DoEvents();
  EXPECT_EQ(L"bb1", f.Text1.Text());
  EXPECT_EQ((std::vector<int>{'a', 'x', 'a', '1'}), seen);
}

TEST(Keys, EnterPressesTheDefaultButtonOnce) {
  SampleForm f;
  f.Show();
  int clicks = 0;
  std::vector<int> keys;
  f.Command1.Click = [&] { ++clicks; };
  f.Combo1.KeyPress = [&](int& k) { keys.push_back(k); };
  f.Combo1.SetFocus();
  // The focus sits on the edit window inside the combo box, not on the combo's own window. Keys
  // must go to that inner window to travel the path of real ones, while ActiveControl still
  // reports the combo box.
  HWND edit = GetFocus();
  ASSERT_TRUE(edit);
  EXPECT_EQ(&f.Combo1, f.ActiveControl());
  // As the keyboard delivers it: key down, translated to a character, key up.
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  // The two high bits mark a key that was down and is now released, and the low 1 is the repeat
  // count, as in a real key-up message.
  PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
  tk::DoEvents();
  EXPECT_EQ(1, clicks);
  EXPECT_TRUE(keys.empty()) << "Enter reached KeyPress although a default button takes it";
  // A driver posting the character too still makes one press.
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  // The extra character comes on top of the key-down that already pressed the button. It must be
  // swallowed, otherwise Enter would press twice or reach KeyPress.
  PostMessageW(edit, WM_CHAR, 13, 1);
  tk::DoEvents();
  EXPECT_EQ(2, clicks);
  // Without a usable default button, Enter is an ordinary key.
  f.Command1.SetEnabled(false);
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  tk::DoEvents();
  EXPECT_EQ(2, clicks);
  // The list holds one 13, from the press with the default button disabled, so none of the earlier
  // presses came through to KeyPress.
  EXPECT_EQ((std::vector<int>{13}), keys);
}

TEST(Keys, TabFollowsTheTabOrderAndAccessKeysPress) {
  SampleForm f;
  f.Show();
  f.Text1.SetFocus();
  // Text2 follows Text1 in the form's table, and no row sets a tab index of its own, so Tab goes
  // there.
  PostMessageW(f.Text1.hWnd(), WM_KEYDOWN, VK_TAB, 1);
  tk::DoEvents();
  EXPECT_EQ(&f.Text2, f.ActiveControl());
  int exits = 0;
  f.Command2.Click = [&] { ++exits; };
  // Bit 29 says that Alt is held, which makes this Alt+X. It is sent to the text box that has the
  // focus, and still presses the button whose caption marks x as its access key.
  PostMessageW(GetFocus(), WM_SYSCHAR, 'x', 1 << 29);
  tk::DoEvents();
  EXPECT_EQ(1, exits);
  int got = 0;
  f.Text1.GotFocus = [&] { ++got; };
  f.Text1.SetFocus();
  // GotFocus has been raised by the time SetFocus returns, so no event loop is needed before the
  // check.
  EXPECT_EQ(1, got);
  f.Text1.SetVisible(false);
  // A hidden control cannot take the focus, and asking for it throws instead of being ignored.
  EXPECT_THROW(f.Text1.SetFocus(), tk::Error);
  // A disabled form takes no focus either: keys would reach the control.
  f.Text1.SetVisible(true);
  f.SetEnabled(false);
  EXPECT_THROW(f.Text2.SetFocus(), tk::Error);
  f.SetEnabled(true);
  f.Text2.SetFocus();
  EXPECT_EQ(&f.Text2, f.ActiveControl());
}

TEST(Clock, ManualClockFiresDueTimersInOrder) {
  // The clock is declared before the form and so outlives it, since locals go in reverse order.
  // Time stands still until Advance is called, which makes the order of ticks exact.
  tk::ManualClock clock;
  struct Three : tk::Form {
    Three()
        : tk::Form({L"Three", L"", 0, 0, 900, 900, tk::FormSet()},
                   {{L"A", Kind::Timer, nullptr, 0, 0, 0, 0, Set().Interval(20)},
                    {L"B", Kind::Timer, nullptr, 0, 0, 0, 0, Set().Interval(30)},
                    {L"C", Kind::Timer, nullptr, 0, 0, 0, 0, Set().Interval(50)},
                    {L"D", Kind::Timer, nullptr, 0, 0, 0, 0, Set().Interval(10).Off()}}) {}
  } f;
  std::wstring log;
  for (const wchar_t* n : {L"A", L"B", L"C", L"D"}) {
    auto& t = f.Get<tk::Timer>(n);
    std::wstring name = n;
    // The name is copied into the handler because the loop's string ends with each turn; the log
    // and the clock outlive the loop and are held by reference.
    t.Tick = [&log, name, &clock] { log += name + std::to_wstring(clock.Now()) + L" "; };
  }
  f.Load();
  clock.Advance(100);
  // At 60 and at 100 two timers fall due together, and the one whose last tick lies further back
  // goes first: B ticked at 30 and A at 40, then C at 50 and A at 80. D was designed off and does
  // not appear.
  EXPECT_EQ(L"A20 B30 A40 C50 B60 A60 A80 B90 C100 A100 ", log);
  // A stopped timer stays silent; a started one counts from its start.
  log.clear();
  f.Get<tk::Timer>(L"A").SetEnabled(false);
  f.Get<tk::Timer>(L"B").SetEnabled(false);
  f.Get<tk::Timer>(L"C").SetEnabled(false);
  clock.Advance(5);
  // The clock stands at 105 here, so D with its interval of 10 ticks at 115 and 125. The advance
  // ends at 130, before the next one at 135.
  f.Get<tk::Timer>(L"D").SetEnabled(true);
  clock.Advance(25);
  EXPECT_EQ(L"D115 D125 ", log);
  // Unloading the form stops its timers.
  f.Unload();
  log.clear();
  clock.Advance(100);
  EXPECT_EQ(L"", log);
}

TEST(Clock, SystemTimersTickAsFastAsTheSystemAllows) {
  struct OneMs : tk::Form {
    OneMs() : tk::Form({L"OneMs", L"", 0, 0, 900, 900, tk::FormSet()},
                       {{L"Timer1", Kind::Timer, nullptr, 0, 0, 0, 0, Set().Interval(1)}}) {}
  } f;
  int ticks = 0;
  f.Get<tk::Timer>(L"Timer1").Tick = [&] { ++ticks; };
  f.Load();
  DWORD start = GetTickCount();
  PumpFor(500);
  DWORD elapsed = GetTickCount() - start;
  printf("[ figures ] 1 ms timer: %d ticks in %lu ms (%.1f ms a tick)\n", ticks, elapsed,
         ticks ? static_cast<double>(elapsed) / ticks : 0.0);
  // How often a 1 ms timer really ticks depends on the machine, so the rate is only printed and
  // the test asks for no more than one tick.
  EXPECT_GT(ticks, 0);
}

TEST(MsgBox, ScriptedBoxesAnswerAndTimersRunWhileOneStandsOpen) {
  tk::ManualClock clock;
  // While the script is in place, MsgBox takes its answers from it and records each call instead
  // of opening a window.
  tk::MsgBoxScript script;
  SampleForm f;
  int ticks = 0;
  f.Timer1.Tick = [&] { ++ticks; };
  f.Load();
  int ticksInside = -1;
  // The action runs while the box counts as open. Advancing 350 ms passes the ends of three 100 ms
  // intervals, at 100, 200 and 300, so three ticks must have run before MsgBox returns.
  script.Answer(IDNO, [&] {
    clock.Advance(350);
    ticksInside = ticks;
  });
  EXPECT_EQ(IDNO, tk::MsgBox(L"Delete it?", 36, L"Select!"));
  EXPECT_EQ(3, ticksInside);
  EXPECT_EQ(IDOK, tk::MsgBox(L"line 1\r\nline 2", 64));  // queue empty: the default button
  // Asserted, because the loop below reads both entries by index. The second call gave no title,
  // and its entry carries the one passed to tk::Init in main.
  ASSERT_EQ(2u, script.Shown().size());
  struct Case { const wchar_t* prompt; int style; const wchar_t* title; } cases[] = {
      {L"Delete it?", 36, L"Select!"}, {L"line 1\r\nline 2", 64, L"Toolkit Tests"}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(cases[i].prompt, script.Shown()[i].prompt) << i;
    EXPECT_EQ(cases[i].style, script.Shown()[i].style) << i;
    EXPECT_EQ(cases[i].title, script.Shown()[i].title) << i;
  }
}

// The real box: a helper thread finds the dialog, reads its text and presses
// a button, while a system timer keeps ticking in the box's modal loop.
TEST(MsgBox, TheSystemsBoxShowsTextAndTitleAndKeepsTimersRunning) {
  SampleForm f;
  int ticks = 0;
  f.Timer1.SetInterval(10);
  f.Timer1.Tick = [&] { ++ticks; };
  f.Load();
  std::wstring seenText, seenTitle;
  // Both threads use this flag, so it is atomic. The two strings are plain: the helper writes them
  // and this thread reads them only after the join, which puts the writes first.
  std::atomic<bool> pressed{false};
  // A message box holds the calling thread until it is answered, so the button must be pressed
  // from another one. The helper looks every 20 ms, up to 500 times, which gives the box about ten
  // seconds to appear.
  std::thread helper([&] {
    for (int i = 0; i < 500 && !pressed; ++i) {
      Sleep(20);
      // #32770 is the window class of the system's dialogs, and the title is the program's own,
      // since the call below names none.
      HWND box = FindWindowW(L"#32770", L"Toolkit Tests");
      if (!box) continue;
      Sleep(300);  // let the timer run inside the modal loop
      wchar_t buf[256] = {0};
      // In the system's message box the text has the identifier 0xFFFF.
      GetDlgItemTextW(box, 0xFFFF, buf, 256);
      seenText = buf;
      GetWindowTextW(box, buf, 256);
      seenTitle = buf;
      // Posted rather than sent, so the helper does not wait while the box closes.
      PostMessageW(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
      pressed = true;
    }
  });
  int answer = tk::MsgBox(L"Really?", 36);
  helper.join();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(IDNO, answer);
  EXPECT_EQ(L"Really?", seenText);
  EXPECT_EQ(L"Toolkit Tests", seenTitle);
  printf("[ figures ] timer ticks while the box stood open: %d\n", ticks);
  // The 300 ms pause leaves room for far more than five ticks of a 10 ms timer, so the limit holds
  // on a slow machine and still fails if the box stops the timers.
  EXPECT_GT(ticks, 5);
}

TEST(Errors, ResumeNextSkipsTheFailingStatementAndRunsTheNext) {
  std::vector<int> ran;
  tk::ResumeNext skip;
  // Each call of skip is one statement: a tk::Error thrown in it ends that lambda and goes no
  // further. The 99 after the raise is therefore not reached, while the next call runs as usual.
  skip([&] { ran.push_back(1); });
  skip([&] {
    tk::Raise(53);
    ran.push_back(99);
  });
  skip([&] { ran.push_back(3); });
  EXPECT_EQ((std::vector<int>{1, 3}), ran);
  EXPECT_EQ(1, skip.Skipped());
  // The error stays readable after a later statement has succeeded, since the third call ran
  // without clearing it.
  EXPECT_EQ(53, skip.Err().number);
  EXPECT_EQ(L"File not found", skip.Err().description);
  // Without skipping a failure passes to the caller.
  auto handler = [] { tk::Raise(9); };
  EXPECT_THROW(handler(), tk::Error);
}

TEST(Errors, NumbersCarryTheirDescriptions) {
  struct Case { long number; const wchar_t* text; } cases[] = {
      {5, L"Invalid procedure call or argument"}, {7, L"Out of memory"}, {9, L"Subscript out of range"},
      {53, L"File not found"}, {68, L"Device unavailable"}, {380, L"Invalid property value"},
      {31000, L"Application-defined or object-defined error"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, tk::ErrorDescription(c.number)) << c.number;
  EXPECT_EQ(7, tk::ErrorFromHResult(E_OUTOFMEMORY).number);
  // The error number is in the low word of the result code: 0x01AD is 429.
  EXPECT_EQ(429, tk::ErrorFromHResult(static_cast<HRESULT>(0x800A01AD)).number);
  // The number is read as far as it goes: leading blanks are passed over, reading stops at the
  // first character that does not belong, no digits give 0, and a value past the largest 32-bit
  // long is held at that limit.
  struct Lead { const wchar_t* text; long value; } leads[] = {
      {L"", 0}, {L"-1", -1}, {L"12abc", 12}, {L"abc", 0}, {L" 7", 7}, {L"2147483648", 2147483647}};
  for (const auto& l : leads) EXPECT_EQ(l.value, tk::LeadingNumber(l.text)) << Narrow(l.text);
}

TEST(Drives, TheDriveListShowsTheDrivesPresent) {
  SampleForm f;
  DWORD mask = GetLogicalDrives();
  int expected = 0;
  // Bit 0 stands for A:, bit 1 for B: and so on, so the number of set bits is the number of drives
  // the list must show.
  for (int i = 0; i < 26; ++i) expected += (mask >> i) & 1;
  ASSERT_EQ(expected, f.Drive1.ListCount());
  for (int i = 0; i < f.Drive1.ListCount(); ++i) {
    std::wstring e = f.Drive1.List(i);
    // The characters at 0 and 1 are read next, so a shorter entry has to stop the test. An entry
    // is either the bare letter and colon, such as c:, or the same followed by a label in square
    // brackets.
    ASSERT_GE(e.size(), 2u);
    EXPECT_TRUE(e[0] >= L'a' && e[0] <= L'z' && e[1] == L':') << Narrow(e);
    EXPECT_TRUE(e.size() == 2 || (e.substr(2, 2) == L" [" && e.back() == L']')) << Narrow(e);
  }
  EXPECT_EQ(L'c', f.Drive1.List(0)[0]) << "C: is the prefix's first drive";
  int changes = 0;
  f.Drive1.Change = [&] { ++changes; };
  f.Drive1.SetDrive(L"C:");
  // Whether choosing C: counts as a change depends on what was selected at the start, so the count
  // is taken here and later checks are made against it.
  int afterC = changes;
  // A full path in another case still means the same drive: only its letter counts.
  f.Drive1.SetDrive(L"c:\\windows");
  EXPECT_EQ(afterC, changes) << "the same drive again is no change";
  EXPECT_EQ(L'c', f.Drive1.Drive()[0]);
  if (f.Drive1.ListCount() > 1) {
    // The last entry is another drive than C:, which stands first, so selecting it by index must
    // raise Change exactly once.
    f.Drive1.SetListIndex(f.Drive1.ListCount() - 1);
    EXPECT_EQ(afterC + 1, changes);
  }
  wchar_t missing = 0;
  // Searches from Z: down to A: for a letter without a drive. The check needs at least one such
  // letter on the machine.
  for (int i = 25; i >= 0 && !missing; --i)
    if (!((mask >> i) & 1)) missing = static_cast<wchar_t>(L'A' + i);
  try {
    f.Drive1.SetDrive(std::wstring(1, missing) + L":");
    ADD_FAILURE() << "no error for a missing drive";
  } catch (const tk::Error& e) {
    EXPECT_EQ(68, e.number);
  }
}

TEST(App, PathIsTheProgramsFolderWithoutATrailingBackslash) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring full = exe;
  std::wstring folder = full.substr(0, full.find_last_of(L'\\'));
  if (folder.size() == 2) folder += L'\\';
  EXPECT_EQ(folder, tk::App::Path());
  EXPECT_TRUE(tk::App::Path().back() != L'\\' || tk::App::Path().size() == 3);
  // This holds only while the program is built under this name, and the title only while main
  // passes the same one to tk::Init.
  EXPECT_EQ(L"toolkit_tests", tk::App::EXEName());
  EXPECT_EQ(L"Toolkit Tests", tk::App::Title());
  EXPECT_FALSE(tk::App::PrevInstance());
}

// A second copy of this program sees the first one running.
TEST(App, ASecondCopySeesTheFirst) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The path is quoted, since a blank in it would otherwise split it into several arguments. The
  // switch makes main return its answer as the exit code without running tests.
  std::wstring cmd = std::wstring(L"\"") + exe + L"\" --report-prev-instance";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 60000);
  // Starts at a value the copy does not return, so a failed query cannot look like success. If the
  // copy is still running after the minute's wait, the code is the system's still-active value,
  // which is not 1 either.
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(1u, code) << "exit code 1 means the copy saw a previous instance";
}


// The point is counted from the client area of the window, and the colour comes back as
// 0x00BBGGRR, with red in the lowest byte. The device context is given back before returning.
COLORREF PixelAt(HWND w, int x, int y) {
  HDC dc = GetDC(w);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(w, dc);
  return c;
}

TEST(Paint, ColoursStandAsGivenAndTransparentLabelsShowTheirContainer) {
  SampleForm f;
  f.Show();
  PumpFor(100);
  // Repaints the form and all its children before the call returns, so the pixels read below come
  // from a finished paint.
  RedrawWindow(f.hWnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The points keep clear of text and edges. In the 100 by 20 pixel Label1, for example, 95, 15
  // lies to the right of the short caption, so the background is what is read.
  struct Case { const wchar_t* name; int x, y; COLORREF expected; } cases[] = {
      {L"Label1", 95, 15, 0x00C0C0C0},    // transparent: the form's back colour
      {L"Label3", 75, 15, 0x00404040},    // transparent inside a picture box: the box's colour
      {L"Command1", 6, 12, 0x00C0C0C0},   // graphical button in its back colour
      {L"Picture1", 200, 80, 0x00404040},
  };
  for (const auto& c : cases) {
    HWND w = f.Get<tk::Control>(c.name).hWnd();
    UpdateWindow(w);
    EXPECT_EQ(c.expected, PixelAt(w, c.x, c.y)) << Narrow(c.name);
  }
  // Changing the colour while the form is shown must repaint the box by itself. The test only lets
  // the event loop run; 0x000000FF is red.
  f.Get<tk::Control>(L"Picture1").SetBackColor(0x000000FF);
  PumpFor(50);
  EXPECT_EQ(0x000000FFu, PixelAt(f.Get<tk::Control>(L"Picture1").hWnd(), 200, 80));
}

// A 2x2 bitmap file: red, green / blue, white (bottom-up rows).
std::wstring WriteBitmap() {
  wchar_t temp[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // With 0 as the number, the system picks a free name and creates the file. It ends in .tmp, so a
  // loader has to recognise the bitmap by its contents.
  GetTempFileNameW(temp, L"tkb", 0, path);
  // A pixel is stored as blue, green, red, and a row is filled up to a multiple of four bytes: two
  // pixels take 6 bytes, plus 2 of padding.
  const unsigned char pixels[] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,     // bottom: blue, white (+pad)
                                  0, 0, 0xFF, 0, 0xFF, 0, 0, 0};          // top: red, green (+pad)
  BITMAPFILEHEADER fh = {};
  BITMAPINFOHEADER ih = {};
  ih.biSize = sizeof(ih);
  ih.biWidth = 2;
  ih.biHeight = 2;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  fh.bfType = 0x4D42;
  // The pixels follow directly after the two headers, at 14 + 40 = 54 bytes, and with 16 bytes of
  // pixels the file is 70 bytes long.
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = fh.bfOffBits + sizeof(pixels);
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put;
  WriteFile(h, &fh, sizeof(fh), &put, nullptr);
  WriteFile(h, &ih, sizeof(ih), &put, nullptr);
  WriteFile(h, pixels, sizeof(pixels), &put, nullptr);
  CloseHandle(h);
  // The file stays on disk; whoever calls this deletes it.
  return path;
}

TEST(Pictures, AStretchingImageFillsItsBoxAndBadFilesGiveTheirErrors) {
  std::wstring bmp = WriteBitmap();
  SampleForm f;
  f.Show();
  auto& image = f.Get<tk::Image>(L"Image1");
  image.SetPicture(tk::LoadPicture(bmp));
  ASSERT_TRUE(image.GetPicture());
  EXPECT_EQ(2, image.GetPicture()->WidthPixels());
  PumpFor(50);
  HWND w = image.hWnd();
  UpdateWindow(w);
  RECT rc;
  GetClientRect(w, &rc);
  // Each of the four source pixels is stretched over a quarter of the box, so a point 5 pixels in
  // from a corner has that pixel's pure colour.
  struct Case { const char* corner; int x, y; COLORREF expected; } cases[] = {
      {"top left", 5, 5, 0x000000FF}, {"top right", rc.right - 5, 5, 0x0000FF00},
      {"bottom left", 5, rc.bottom - 5, 0x00FF0000}, {"bottom right", rc.right - 5, rc.bottom - 5, 0x00FFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(c.expected, PixelAt(w, c.x, c.y)) << c.corner;
  // The two paths tell two errors apart: a missing folder gives 76, a missing file in a folder
  // that exists gives 53.
  struct Bad { std::wstring path; long number; } bad[] = {
      {L"C:\\no\\such\\folder\\x.bmp", 76}, {L"C:\\no-such-picture.bmp", 53}};
  for (const auto& b : bad) {
    try {
      tk::LoadPicture(b.path);
      ADD_FAILURE() << Narrow(b.path);
    } catch (const tk::Error& e) {
      EXPECT_EQ(b.number, e.number) << Narrow(b.path);
    }
  }
  EXPECT_EQ(nullptr, tk::LoadPicture(L"")) << "an empty path is no picture";
  // The same file is filled with text, so this error comes from the contents and not from a
  // missing file. It is opened without sharing, which requires that the earlier load no longer
  // holds it open.
  HANDLE h = CreateFileW(bmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put;
  WriteFile(h, "not a picture", 13, &put, nullptr);
  CloseHandle(h);
  try {
    tk::LoadPicture(bmp);
    ADD_FAILURE() << "a text file loaded as a picture";
  } catch (const tk::Error& e) {
    EXPECT_EQ(481, e.number);
  }
  DeleteFileW(bmp.c_str());
}

TEST(Form, StylesFollowTheDesign) {
  SampleForm f;
  f.Load();
  LONG style = GetWindowLongW(f.hWnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP) << "no border: a popup";
  // WS_CAPTION is made of two style bits, so the test fails if either of them is set, not only for
  // a full title bar.
  EXPECT_FALSE(style & WS_CAPTION) << "no border: no title bar";
  // The sorted combo box lists its entries in order.
  struct Case { int i; const wchar_t* text; } order[] = {{0, L"*.bat"}, {1, L"*.jpg"}, {2, L"*.txt"}};
  for (const auto& c : order) EXPECT_EQ(c.text, f.Combo1.List(c.i)) << c.i;
  EXPECT_TRUE(GetWindowLongW(f.Get<tk::Control>(L"List2").hWnd(), GWL_STYLE) & LBS_MULTICOLUMN);
  EXPECT_TRUE(GetWindowLongW(f.Text2.hWnd(), GWL_STYLE) & ES_READONLY);
  EXPECT_TRUE(GetWindowLongW(f.Text2.hWnd(), GWL_STYLE) & WS_VSCROLL);
  struct Hidden : tk::Form {
    Hidden() : tk::Form({L"Hidden", L"Form2", 0, 0, 90, 90, tk::FormSet().NoBorder().NotInTaskbar()}, {}) {}
  } h;
  h.Load();
  EXPECT_TRUE(GetWindow(h.hWnd(), GW_OWNER)) << "owned windows stay out of the taskbar";
  EXPECT_FALSE(IsWindowVisible(h.hWnd())) << "loading does not show";
  // This extended style would put a window in the taskbar even though it has an owner.
  EXPECT_FALSE(GetWindowLongW(h.hWnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

TEST(Clock, ATimerIsNotReenteredWhileItsHandlerRuns) {
  tk::ManualClock clock;
  SampleForm f;
  int ticks = 0, depth = 0, deepest = 0;
  f.Timer1.Tick = [&] {
    // The first tick, at 100, moves the clock on by 1000 while it is still running. Ten more ticks
    // fall due in that time and none runs, so the count stays at 1 and the depth at 1. The next
    // interval after the handler has returned ticks as usual.
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) clock.Advance(1000);  // a yield inside the handler
    --depth;
  };
  f.Load();
  clock.Advance(100);
  EXPECT_EQ(1, deepest);
  EXPECT_EQ(1, ticks) << "the ticks due during its own run are dropped";
  clock.Advance(100);
  EXPECT_EQ(2, ticks);
}

TEST(Clock, AReentrantTimerTicksOnInsideItsOwnHandler) {
  tk::ManualClock clock;
  SampleForm f;
  // The same arrangement as in the test before, with the one setting that lets the timer run
  // inside its own handler.
  f.Timer1.SetReentrant(true);
  int ticks = 0, depth = 0, deepest = 0;
  f.Timer1.Tick = [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    // Only the first tick advances the clock. The ticks at 200, 300 and 400 run one after another
    // inside it and return at once, so the depth reaches 2 and no more, and the total is 4.
    if (ticks == 1) clock.Advance(f.Timer1.Interval() * 3);  // a message box standing open
    --depth;
  };
  f.Load();
  clock.Advance(f.Timer1.Interval());
  EXPECT_EQ(2, deepest);
  EXPECT_EQ(4, ticks) << "three ticks ran inside the first";
  clock.Advance(f.Timer1.Interval());
  EXPECT_EQ(5, ticks);
}

// A timer that only copies values rests after a tick that changed nothing,
// and every kind of value change, in code, by the user or by a message from
// outside, wakes it for its next tick; other changes leave it resting.
TEST(Clock, ATimerThatOnlyCopiesRestsUntilAValueChanges) {
  tk::ManualClock clock;
  SampleForm f;
  f.Timer1.SetRestsWhenUnchanged(true);
  int ticks = 0;
  f.Timer1.Tick = [&] {
    ++ticks;
    // The copy is itself a change when it writes something new. The first tick turns Boxed into
    // Hello/0 and so keeps the timer awake; the second writes the same text again and lets it
    // rest.
    f.Label2.SetCaption(f.Label1.Caption() + L"/" + std::to_wstring(f.List1.ListCount()));
  };
  f.Load();
  const unsigned step = f.Timer1.Interval();
  clock.Advance(step);
  EXPECT_EQ(L"Hello/0", f.Label2.Caption());
  EXPECT_FALSE(f.Timer1.Resting()) << "the first tick copied";
  clock.Advance(step);
  EXPECT_EQ(2, ticks);
  EXPECT_TRUE(f.Timer1.Resting()) << "the second changed nothing";
  // Resting is a state apart from being switched off: code that asks whether the timer runs gets
  // the same answer as before.
  EXPECT_TRUE(f.Timer1.Running() && f.Timer1.Enabled()) << "to the program it runs on";
  clock.Advance(step * 50);
  EXPECT_EQ(2, ticks);

  // The copy follows a change within one interval, then rests again.
  f.Label1.SetCaption(L"Bye");
  // The change ends the rest at once, before the clock moves; the tick itself still waits for the
  // interval.
  EXPECT_FALSE(f.Timer1.Resting());
  clock.Advance(step);
  EXPECT_EQ(L"Bye/0", f.Label2.Caption());
  clock.Advance(step);
  EXPECT_TRUE(f.Timer1.Resting());

  HWND edit = f.Text1.hWnd(), list = f.List1.hWnd();
  struct Row { const char* what; std::function<void()> change; bool wakes; };
  // The rows run in order on one form and build on each other. The list gets two entries, so index
  // 1 can be selected, then 0 by a message, before one is removed and the rest cleared. A row put
  // in between must leave the state the later ones expect.
  const Row rows[] = {
      {"label caption", [&] { f.Label1.SetCaption(L"Again"); }, true},
      {"text in code", [&] { f.Text1.SetText(L"typed in code"); }, true},
      {"a key typed into the text box", [&] { SendMessageW(edit, WM_CHAR, L'q', 0); }, true},
      {"WM_SETTEXT from outside the toolkit", [&] { SendMessageW(edit, WM_SETTEXT, 0, (LPARAM)L"from outside"); }, true},
      {"an entry added", [&] { f.List1.AddItem(L"C:\\one.txt"); }, true},
      {"an entry inserted", [&] { f.List1.AddItem(L"C:\\zero.txt", 0); }, true},
      {"the selection set in code", [&] { f.List1.SetListIndex(1); }, true},
      {"the selection set by a message", [&] { SendMessageW(list, LB_SETCURSEL, 0, 0); }, true},
      {"an entry removed", [&] { f.List1.RemoveItem(0); }, true},
      {"the list cleared", [&] { f.List1.Clear(); }, true},
      {"a combo entry", [&] { f.Combo1.AddItem(L"*.png"); }, true},
      {"a check value", [&] { f.Check1.SetValue(1); }, true},
      {"an option value", [&] { f.Option1.SetValue(true); }, true},
      {"a button caption", [&] { f.Command2.SetCaption(L"&Quit"); }, true},
      {"the form's caption", [&] { f.SetCaption(L"Renamed"); }, true},
      {"a control's tag", [&] { f.Label1.SetTag(L"7"); }, true},
      {"the form's tag", [&] { f.SetTag(L"8"); }, true},
      {"a value outside the controls", [] { tk::NoteChange(); }, true},
      {"the same caption again", [&] { f.Label1.SetCaption(f.Label1.Caption()); }, false},
      {"the same tag again", [&] { f.Label1.SetTag(f.Label1.Tag()); }, false},
      {"values only read", [&] { (void)f.Text1.Text(); (void)f.List1.ListCount(); (void)f.List1.ListIndex(); }, false},
      {"a colour", [&] { f.Label1.SetForeColor(0x000000FF); }, false},
      {"a place", [&] { f.Label1.SetLeft(240); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row must start from rest, otherwise its waking would prove nothing and the count of
    // ticks would be off.
    ASSERT_TRUE(f.Timer1.Resting());
    const int before = ticks;
    const std::wstring copied = f.Label2.Caption();
    row.change();
    EXPECT_EQ(!row.wakes, f.Timer1.Resting());
    // Three intervals are enough for the longest case, one tick that copies and one that finds
    // nothing new, and leave one over to show that no further tick comes.
    clock.Advance(step * 3);
    EXPECT_EQ(f.Label1.Caption() + L"/" + std::to_wstring(f.List1.ListCount()), f.Label2.Caption());
    // Woken, it ticks once to find nothing new, or twice when it copied.
    const int expected = !row.wakes ? before : f.Label2.Caption() == copied ? before + 1 : before + 2;
    // A new tag wakes the timer but is not part of the copy, so one tick suffices. A new caption
    // needs two: the first writes Label2, which is a change, and the second finds nothing left to
    // do.
    EXPECT_EQ(expected, ticks);
    EXPECT_TRUE(f.Timer1.Resting());
  }

  // Stopped and started while resting: it counts from its start as always.
  f.Timer1.SetEnabled(false);
  f.Timer1.SetEnabled(true);
  EXPECT_FALSE(f.Timer1.Resting());
  const int before = ticks;
  // One millisecond short of the interval nothing may happen, so the interval is counted from the
  // restart and not from an older tick.
  clock.Advance(step - 1);
  EXPECT_EQ(before, ticks);
  clock.Advance(1);
  EXPECT_EQ(before + 1, ticks);
  // A timer without the setting never rests.
  f.Timer1.SetRestsWhenUnchanged(false);
  clock.Advance(step * 10);
  // One tick came after the restart and ten more in these ten intervals, though no value changed.
  // Taking the setting away must therefore also end a rest that has already begun.
  EXPECT_EQ(before + 11, ticks);
}

// The same on the system's timers: a resting timer holds no system timer and
// wakes on a change made in code while the event loop turns.
TEST(Clock, ARestingTimerWakesOnTheSystemClock) {
  SampleForm f;
  f.Timer1.SetRestsWhenUnchanged(true);
  f.Timer1.SetInterval(20);
  int ticks = 0;
  f.Timer1.Tick = [&] {
    ++ticks;
    f.Label2.SetCaption(f.Label1.Caption());
  };
  f.Load();
  // Waits for the state itself, up to 100 turns of 20 ms, instead of a fixed time, so a slow
  // machine gets more time and a fast one does not wait.
  for (int i = 0; i < 100 && !f.Timer1.Resting(); ++i) PumpFor(20);
  ASSERT_TRUE(f.Timer1.Resting());
  const int rested = ticks;
  // 300 ms would hold about fifteen intervals of this timer, so one that had not stopped would
  // show itself here.
  PumpFor(300);
  EXPECT_EQ(rested, ticks) << "no tick while nothing changes";
  f.Label1.SetCaption(L"Woken");
  for (int i = 0; i < 100 && f.Label2.Caption() != L"Woken"; ++i) PumpFor(20);
  EXPECT_EQ(L"Woken", f.Label2.Caption());
  for (int i = 0; i < 100 && !f.Timer1.Resting(); ++i) PumpFor(20);
  EXPECT_TRUE(f.Timer1.Resting());
  // Two ticks follow the change: one copies the new caption, the next finds nothing new and lets
  // the timer rest again.
  EXPECT_EQ(rested + 2, ticks);
}

// A row that sets what its kind never reads is refused when the form is
// built, naming the form, the row and the setting; the table stays as it was.
TEST(Design, ARowSettingWhatItsKindNeverReadsIsRefused) {
  // What counts is that a setting was named, not its value: Value(0) and TabIndex(0) are refused
  // for a label like other values. The timer's row with an interval and a back colour is refused
  // for the colour alone. The messages use the settings' inner names, so Hidden is reported as
  // visible.
  struct Row { Kind kind; const wchar_t* caption; tk::Settings settings; const wchar_t* message; } rows[] = {
      {Kind::Label, L"x", Set().Locked(), L"Rows: row Bad1 sets locked, which a label never reads"},
      {Kind::Label, L"x", Set().Value(0), L"Rows: row Bad1 sets value, which a label never reads"},
      {Kind::Label, L"x", Set().TabIndex(0), L"Rows: row Bad1 sets tabIndex, which a label never reads"},
      {Kind::TextBox, L"", Set().Items({L"a"}), L"Rows: row Bad1 sets items, which a text box never reads"},
      {Kind::ComboBox, L"", Set().Columns(2), L"Rows: row Bad1 sets columns, which a combo box never reads"},
      {Kind::ListBox, L"an entry", Set(), L"Rows: row Bad1 sets caption, which a list box never reads"},
      {Kind::CommandButton, L"OK", Set().Value(1), L"Rows: row Bad1 sets value, which a command button never reads"},
      {Kind::CheckBox, L"Auto", Set().Graphical(), L"Rows: row Bad1 sets graphical, which a check box never reads"},
      {Kind::OptionButton, L"One", Set().Cancel(), L"Rows: row Bad1 sets isCancel, which an option button never reads"},
      {Kind::PictureBox, nullptr, Set().Fore(0), L"Rows: row Bad1 sets fore, which a picture box never reads"},
      {Kind::Image, nullptr, Set().WithFont(L"Tahoma", 9), L"Rows: row Bad1 sets font, which an image box never reads"},
      {Kind::DriveList, nullptr, Set().Sorted(), L"Rows: row Bad1 sets sorted, which a drive list never reads"},
      {Kind::Timer, L"", Set().Interval(10).Back(0x00FF0000), L"Rows: row Bad1 sets back, which a timer never reads"},
      {Kind::Timer, L"", Set().Hidden(), L"Rows: row Bad1 sets visible, which a timer never reads"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.message));
    const tk::ControlSpec bad = {L"Bad1", r.kind, r.caption, 120, 120, 1200, 300, r.settings};
    try {
      // The form's constructor throws, so no form comes into being when a row of its table is bad.
      tk::Form built({L"Rows", L"", 0, 0, 3000, 2000, tk::FormSet()}, {bad});
      ADD_FAILURE() << "the form was built";
    } catch (const tk::Error& e) {
      EXPECT_EQ(5, e.number);
      EXPECT_EQ(std::wstring(r.message), e.description);
    }
    tk::Form f({L"Rows", L"", 0, 0, 3000, 2000, tk::FormSet()},
               {{L"Text1", Kind::TextBox, L"", 120, 120, 1200, 300, Set()}});
    // The good row stands before the bad one, so rows added one by one would leave Good1 behind.
    // The form must still hold its single row afterwards, and loading it shows that the refusal
    // left it usable.
    EXPECT_THROW(f.AddControls({{L"Good1", Kind::Label, L"fine", 0, 0, 600, 300, Set()}, bad}), tk::Error);
    EXPECT_EQ(1u, f.Controls().size()) << "all rows or none";
    EXPECT_EQ(nullptr, f.Find(L"Good1"));
    f.Load();
    f.Unload();
  }
}

// Each kind takes a row with everything it reads, a value equal to the
// default included, and every form still loads with it.
TEST(Design, ARowSettingWhatItsKindReadsIsTaken) {
  // Each call in a chain returns a new set of settings and leaves the one it was called on as it
  // was, so these constants can serve several rows and be extended in each.
  const auto common = Set().Disabled().Tag(L"t").Hidden().MousePointer(2).Below(L"Picture1");
  const auto lettered = common.Back(0x00C0C0C0).Fore(0x00000080).WithFont(L"Tahoma", 9);
  const auto focused = lettered.TabIndex(1).NoTabStop();
  // Rows made from these settings lie beneath Picture1, which therefore has to be the first row
  // and does not use them itself. Label1 stands inside Picture1, where it is no sibling, so its
  // row takes the setting back with Below(nullptr).
  tk::Form f({L"Taken", L"", 0, 0, 6000, 4000, tk::FormSet()},
             {
                 {L"Picture1", Kind::PictureBox, L"", 0, 0, 3000, 2000,
                  Set().Back(0x00404040).WithFont(L"Tahoma", 9).NoBorder().PictureFile(nullptr).MousePointer(1)},
                 {L"Label1", Kind::Label, L"a", 0, 0, 600, 300,
                  lettered.Transparent().SingleBorder().Centered().Parent(L"Picture1").Below(nullptr)},
                 {L"Text1", Kind::TextBox, L"b", 0, 0, 600, 300,
                  focused.NoBorder().Alignment(tk::Align::Right).Locked().MultiLine().VScroll().HScroll()},
                 {L"Combo1", Kind::ComboBox, L"c", 0, 0, 600, 300,
                  focused.Sorted().Style(tk::ComboStyle::Simple).Items({L"x"})},
                 {L"List1", Kind::ListBox, L"", 0, 0, 600, 300,
                  focused.SingleBorder().Sorted().Columns(0).Capacity(10).Items({L"y"})},
                 {L"Command1", Kind::CommandButton, L"d", 0, 0, 600, 300, focused.Graphical().Default().Cancel()},
                 {L"Check1", Kind::CheckBox, L"e", 0, 0, 600, 300, focused.Value(2)},
                 {L"Option1", Kind::OptionButton, L"f", 0, 0, 600, 300, focused.Value(0)},
                 {L"Image1", Kind::Image, nullptr, 0, 0, 600, 300, common.SingleBorder().Stretch().PictureResource(0)},
                 {L"Drive1", Kind::DriveList, nullptr, 0, 0, 600, 300, focused},
                 {L"Timer1", Kind::Timer, L"", 0, 0, 0, 0, Set().Interval(50).Off().Tag(L"u").Parent(L"Picture1")},
             });
  EXPECT_EQ(11u, f.Controls().size());
  f.Load();
  EXPECT_TRUE(f.IsLoaded());
  // A few values are read back to show that the settings were applied and not merely accepted; the
  // timer was designed off and must not run after loading.
  EXPECT_EQ(L"t", f.Get<tk::Label>(L"Label1").Tag());
  EXPECT_EQ(0x00000080u, f.Get<tk::TextBox>(L"Text1").ForeColor());
  EXPECT_FALSE(f.Get<tk::Timer>(L"Timer1").Running());
  f.Unload();
}

// The keyboard rules hold wherever the key arrives: Esc presses the cancel
// button once and its character is typed nowhere; Enter on a command button
// that has the focus presses that one, not the default; the form's own
// window follows the same rules.
TEST(Keys, EscPressesTheCancelButtonAndEnterTheFocusedButton) {
  tk::Form f({L"KeyRules", L"", 0, 0, 6000, 3000, tk::FormSet().NoBorder()},
             {
                 {L"Text1", Kind::TextBox, L"", 120, 120, 2400, 360, Set()},
                 {L"Command1", Kind::CommandButton, L"OK", 120, 600, 1200, 375, Set().Default()},
                 {L"Command2", Kind::CommandButton, L"Cancel", 1500, 600, 1200, 375, Set().Cancel()},
                 {L"Command3", Kind::CommandButton, L"Other", 2880, 600, 1200, 375, Set()},
             });
  f.Show();
  std::vector<std::wstring> clicks;
  std::vector<int> keys;
  // The names are string literals, so the handlers can keep the pointers after the loop has ended.
  for (const wchar_t* name : {L"Command1", L"Command2", L"Command3"})
    f.Get<tk::CommandButton>(name).Click = [&clicks, name] { clicks.push_back(name); };
  auto& text = f.Get<tk::TextBox>(L"Text1");
  text.KeyPress = [&](int& k) { keys.push_back(k); };
  // As the keyboard delivers them: key down, translated to a character, key up.
  auto press = [](HWND w, WPARAM key) {
    // The key goes to the window given, and the event loop makes the character from it, unless a
    // button has taken the key first. That is how an unwanted character would show up in the
    // KeyPress record.
    PostMessageW(w, WM_KEYDOWN, key, 1);
    PostMessageW(w, WM_KEYUP, key, 0xC0000001);
    tk::DoEvents();
  };
  text.SetFocus();
  press(text.hWnd(), VK_ESCAPE);
  EXPECT_EQ((std::vector<std::wstring>{L"Command2"}), clicks);
  EXPECT_TRUE(keys.empty()) << "Esc reached KeyPress although the cancel button took it";
  auto& other = f.Get<tk::CommandButton>(L"Command3");
  other.SetFocus();
  // Command1 is the default button, yet the press must go to Command3 because it has the focus.
  press(other.hWnd(), VK_RETURN);
  EXPECT_EQ((std::vector<std::wstring>{L"Command2", L"Command3"}), clicks);
  // Sent straight to the form's window, past the event loop, so the window itself has to apply the
  // rule.
  SendMessageW(f.hWnd(), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_EQ((std::vector<std::wstring>{L"Command2", L"Command3", L"Command2"}), clicks);
  // Without a usable cancel button, Esc is an ordinary key.
  f.Get<tk::CommandButton>(L"Command2").SetEnabled(false);
  text.SetFocus();
  press(text.hWnd(), VK_ESCAPE);
  EXPECT_EQ(3u, clicks.size());
  EXPECT_EQ((std::vector<int>{27}), keys);
  f.Unload();
}

// A form's place is its window's, as it stands; unloaded, the design's.
TEST(Form, ItsPlaceFollowsItsWindow) {
  tk::Form f({L"Placed", L"", 300, 450, 4500, 3000, tk::FormSet().NoBorder().StartUp(0)}, {});
  // Before the form is shown, its place comes from the design, in the twips given there.
  EXPECT_EQ(300, f.Left());
  EXPECT_EQ(4500, f.Width());
  f.Show();
  // The window is moved by a system call that does not go through the form, so the new place can
  // only come from the window itself. At 96 dpi, 40 pixels read back as 600 twips; using the
  // conversion functions keeps the check good at other resolutions.
  MoveWindow(f.hWnd(), 40, 60, 320, 200, TRUE);
  EXPECT_EQ(tk::PixelsToTwipsX(40), f.Left());
  EXPECT_EQ(tk::PixelsToTwipsY(60), f.Top());
  EXPECT_EQ(tk::PixelsToTwipsX(320), f.Width());
  EXPECT_EQ(tk::PixelsToTwipsY(200), f.Height());
  f.Unload();
  // After Unload the figures of the moved window are dropped and the design's 450 and 3000 are
  // back.
  EXPECT_EQ(450, f.Top());
  EXPECT_EQ(3000, f.Height());
}

}  // namespace

int main(int argc, char** argv) {
  // Init comes before everything else, since both the child modes and the tests use the toolkit,
  // and the title given here is the one the message box and App tests expect.
  tk::Init(GetModuleHandleW(nullptr), L"Toolkit Tests");
  // The child modes are looked for before the test library sees the arguments. A copy started with
  // one of them does its single task, returns its result as the exit code and runs no tests.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--report-prev-instance") return tk::App::PrevInstance() ? 1 : 0;
    if (std::string(argv[i]) == "--read-list") return ReadListChild(argc, argv);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
