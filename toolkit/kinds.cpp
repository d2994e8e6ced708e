// The kinds of control as one table: the class a row of each kind makes, the
// name errors give the kind, and which settings of its row it reads. A row
// that sets something its kind never reads is refused when the form is built,
// so that a setting that would do nothing is not taken for one that works.
#include "toolkit/internal.h"

#include <iterator>

namespace tk {
namespace detail {
namespace {

template <class T>
std::unique_ptr<Control> Make(Form& form, const ControlSpec& row) {
  return std::make_unique<T>(form, row);
}

constexpr unsigned Bits(std::initializer_list<Field> fields) {
  unsigned bits = 0;
  for (Field f : fields) bits |= Bit(f);
  return bits;
}

// What every kind reads: its container, whether it starts enabled (a timer:
// running) and its tag.
constexpr unsigned kEvery = Bits({Field::Parent, Field::Enabled, Field::Tag});
// Every kind with a window: whether it is shown, the pointer over it and the
// sibling it lies beneath.
constexpr unsigned kWindowed = kEvery | Bits({Field::Visible, Field::MousePointer, Field::Below});
// Those that draw text: their colours and font.
constexpr unsigned kLettered = kWindowed | Bits({Field::Back, Field::Fore, Field::Font});
// Those that take the focus: their place in the tab order.
constexpr unsigned kFocused = kLettered | Bits({Field::TabIndex, Field::TabStop});

struct KindRow {
  Kind kind;
  const wchar_t* name;  // as errors call it, with its article
  std::unique_ptr<Control> (*make)(Form&, const ControlSpec&);
  unsigned reads;  // bits of Field
};

const KindRow kKinds[] = {
    {Kind::Label, L"a label", Make<Label>,
     kLettered | Bits({Field::Caption, Field::Transparent, Field::Border, Field::Align})},
    {Kind::TextBox, L"a text box", Make<TextBox>,
     kFocused | Bits({Field::Caption, Field::Border, Field::Align, Field::Locked, Field::MultiLine, Field::VScroll,
                      Field::HScroll})},
    {Kind::ComboBox, L"a combo box", Make<ComboBox>,
     kFocused | Bits({Field::Caption, Field::Sorted, Field::ComboStyle, Field::Items})},
    {Kind::ListBox, L"a list box", Make<ListBox>,
     kFocused | Bits({Field::Border, Field::Sorted, Field::Columns, Field::Capacity, Field::Items})},
    {Kind::CommandButton, L"a command button", Make<CommandButton>,
     kFocused | Bits({Field::Caption, Field::Graphical, Field::Default, Field::Cancel})},
    {Kind::CheckBox, L"a check box", Make<CheckBox>, kFocused | Bits({Field::Caption, Field::Value})},
    {Kind::OptionButton, L"an option button", Make<OptionButton>, kFocused | Bits({Field::Caption, Field::Value})},
    // Its font is its controls' when theirs is not set.
    {Kind::PictureBox, L"a picture box", Make<PictureBox>,
     kWindowed | Bits({Field::Back, Field::Font, Field::Border, Field::Picture})},
    {Kind::Image, L"an image box", Make<Image>, kWindowed | Bits({Field::Border, Field::Stretch, Field::Picture})},
    {Kind::DriveList, L"a drive list", Make<DriveList>, kFocused},
    {Kind::Timer, L"a timer", Make<Timer>, kEvery | Bits({Field::Interval})},
};

// Settings' member names, in the order of Field.
const wchar_t* const kFieldNames[] = {
    L"parent",   L"back",      L"fore",       L"font",    L"transparent", L"border",    L"align",
    L"locked",   L"multiLine", L"vScroll",    L"hScroll", L"sorted",      L"columns",   L"capacity",
    L"comboStyle", L"items",   L"graphical",  L"isDefault", L"isCancel",  L"visible",   L"enabled",
    L"interval", L"stretch",   L"value",      L"tag",     L"tabIndex",    L"tabStop",   L"mousePointer",
    L"picture",  L"below",     L"caption",
};
static_assert(std::size(kFieldNames) == static_cast<size_t>(Field::Caption) + 1, "a name for every field");

const KindRow& RowOf(Kind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row;
  tk::Raise(automation::kInvalidProcedureCall, L"A control of no kind the toolkit knows");
}

}  // namespace

std::unique_ptr<Control> MakeControl(Form& form, const ControlSpec& row) {
  const KindRow& kind = RowOf(row.kind);
  unsigned given = row.settings.given;
  if (row.caption && *row.caption) given |= Bit(Field::Caption);
  if (const unsigned unread = given & ~kind.reads) {
    unsigned field = 0;
    while (!(unread & (1u << field))) ++field;
    tk::Raise(automation::kInvalidProcedureCall,
              form.Name() + L": row " + (row.name ? row.name : L"") + L" sets " + kFieldNames[field] +
                  L", which " + kind.name + L" never reads");
  }
  return kind.make(form, row);
}

// The kinds whose tab order settings count are those that take the focus.
bool KindTakesFocus(Kind kind) { return (RowOf(kind).reads & Bit(Field::TabStop)) != 0; }

}  // namespace detail
}  // namespace tk
