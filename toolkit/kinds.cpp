// The kinds of control and their design settings as two tables: the class a
// row of each kind makes and the name errors give the kind; each setting's
// name and the kinds that read it. A row that sets something its kind never
// reads is refused when the form is built, so that a setting that would do
// nothing is not taken for one that works.
#include "toolkit/internal.h"

#include <iterator>

namespace tk {
namespace detail {
namespace {

template <class T>
std::unique_ptr<Control> Make(Form& form, const ControlSpec& row) {
  return std::make_unique<T>(form, row);
}

constexpr unsigned KindBit(Kind k) { return 1u << static_cast<unsigned>(k); }
constexpr unsigned Kinds(std::initializer_list<Kind> kinds) {
  unsigned bits = 0;
  for (Kind k : kinds) bits |= KindBit(k);
  return bits;
}

// Those that take the focus, with their place in the tab order.
constexpr unsigned kFocused = Kinds({Kind::TextBox, Kind::ComboBox, Kind::ListBox, Kind::CommandButton,
                                     Kind::CheckBox, Kind::OptionButton, Kind::DriveList});
// Those that draw text in colours and a font of their own.
constexpr unsigned kLettered = kFocused | Kinds({Kind::Label});
// Every kind with a window: shown or not, a pointer over it, beneath a sibling.
constexpr unsigned kWindowed = kLettered | Kinds({Kind::PictureBox, Kind::Image});
constexpr unsigned kEvery = kWindowed | Kinds({Kind::Timer});

// One row per design setting: its field, the name errors give it (the member
// of Settings) and the kinds that read it.
struct SettingRow {
  Field field;
  const wchar_t* name;
  unsigned kinds;  // bits of Kind
};

constexpr SettingRow kSettings[] = {
    {Field::Parent, L"parent", kEvery},
    {Field::Back, L"back", kLettered | Kinds({Kind::PictureBox})},
    {Field::Fore, L"fore", kLettered},
    // A picture box's font is its controls' when theirs is not set.
    {Field::Font, L"font", kLettered | Kinds({Kind::PictureBox})},
    {Field::Transparent, L"transparent", Kinds({Kind::Label})},
    {Field::Border, L"border", Kinds({Kind::Label, Kind::TextBox, Kind::ListBox, Kind::PictureBox, Kind::Image})},
    {Field::Align, L"align", Kinds({Kind::Label, Kind::TextBox})},
    {Field::Locked, L"locked", Kinds({Kind::TextBox})},
    {Field::MultiLine, L"multiLine", Kinds({Kind::TextBox})},
    {Field::VScroll, L"vScroll", Kinds({Kind::TextBox})},
    {Field::HScroll, L"hScroll", Kinds({Kind::TextBox})},
    {Field::Sorted, L"sorted", Kinds({Kind::ComboBox, Kind::ListBox})},
    {Field::Columns, L"columns", Kinds({Kind::ListBox})},
    {Field::Capacity, L"capacity", Kinds({Kind::ListBox})},
    {Field::ComboStyle, L"comboStyle", Kinds({Kind::ComboBox})},
    {Field::Items, L"items", Kinds({Kind::ComboBox, Kind::ListBox})},
    {Field::Graphical, L"graphical", Kinds({Kind::CommandButton})},
    {Field::Default, L"isDefault", Kinds({Kind::CommandButton})},
    {Field::Cancel, L"isCancel", Kinds({Kind::CommandButton})},
    {Field::Visible, L"visible", kWindowed},
    // A timer: running from the load.
    {Field::Enabled, L"enabled", kEvery},
    {Field::Interval, L"interval", Kinds({Kind::Timer})},
    {Field::Stretch, L"stretch", Kinds({Kind::Image})},
    {Field::Value, L"value", Kinds({Kind::CheckBox, Kind::OptionButton})},
    {Field::Tag, L"tag", kEvery},
    {Field::TabIndex, L"tabIndex", kFocused},
    {Field::TabStop, L"tabStop", kFocused},
    {Field::MousePointer, L"mousePointer", kWindowed},
    {Field::Picture, L"picture", Kinds({Kind::PictureBox, Kind::Image})},
    {Field::Below, L"below", kWindowed},
    {Field::Caption, L"caption",
     Kinds({Kind::Label, Kind::TextBox, Kind::ComboBox, Kind::CommandButton, Kind::CheckBox, Kind::OptionButton})},
};

// Every field, from the first to Caption (the last), has exactly one row.
constexpr bool EachFieldHasOneRow() {
  for (unsigned f = 0; f <= static_cast<unsigned>(Field::Caption); ++f) {
    int rows = 0;
    for (const SettingRow& row : kSettings)
      if (static_cast<unsigned>(row.field) == f) ++rows;
    if (rows != 1) return false;
  }
  return std::size(kSettings) == static_cast<size_t>(Field::Caption) + 1;
}
static_assert(EachFieldHasOneRow(), "one row for every field of a design row");
static_assert(static_cast<unsigned>(Field::Caption) < 32, "a bit of Settings::given for every field");

// The settings a kind reads: bits of Field.
constexpr unsigned ReadBy(Kind kind) {
  unsigned bits = 0;
  for (const SettingRow& row : kSettings)
    if (row.kinds & KindBit(kind)) bits |= Bit(row.field);
  return bits;
}

const SettingRow& SettingOf(Field field) {
  for (const SettingRow& row : kSettings)
    if (row.field == field) return row;
  tk::Raise(5, L"A setting the toolkit does not know");
}

struct KindRow {
  Kind kind;
  const wchar_t* name;  // as errors call it, with its article
  std::unique_ptr<Control> (*make)(Form&, const ControlSpec&);
};

const KindRow kKinds[] = {
    {Kind::Label, L"a label", Make<Label>},
    {Kind::TextBox, L"a text box", Make<TextBox>},
    {Kind::ComboBox, L"a combo box", Make<ComboBox>},
    {Kind::ListBox, L"a list box", Make<ListBox>},
    {Kind::CommandButton, L"a command button", Make<CommandButton>},
    {Kind::CheckBox, L"a check box", Make<CheckBox>},
    {Kind::OptionButton, L"an option button", Make<OptionButton>},
    {Kind::PictureBox, L"a picture box", Make<PictureBox>},
    {Kind::Image, L"an image box", Make<Image>},
    {Kind::DriveList, L"a drive list", Make<DriveList>},
    {Kind::Timer, L"a timer", Make<Timer>},
};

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
  if (const unsigned unread = given & ~ReadBy(kind.kind)) {
    unsigned field = 0;
    while (!(unread & (1u << field))) ++field;
    const wchar_t* const setting = SettingOf(static_cast<Field>(field)).name;
    tk::Raise(automation::kInvalidProcedureCall, form.Name() + L": row " + (row.name ? row.name : L"") +
                                                     L" sets " + setting + L", which " + kind.name +
                                                     L" never reads");
  }
  return kind.make(form, row);
}

// The kinds whose tab order settings count are those that take the focus.
bool KindTakesFocus(Kind kind) { return (SettingOf(Field::TabStop).kinds & KindBit(kind)) != 0; }

}  // namespace detail
}  // namespace tk
