// The database panel: its rows, the report list adapter and the handlers, in
// the order of the panel.
#include "dorvane/database/database_panel.h"

#include "dataaccess/sourced_error.h"
#include "dorvane/database/table_list.h"
#include "dorvane/application_folder.h"
#include "dorvane/ui_constants.h"

namespace dorvane {
namespace {

using tk::Kind;
using tk::Set;

// The report list holds a report of a large table whole (the standard
// capacity is a 16-bit index); a table larger still ends the report with its
// error reports (ListBoxLines).
constexpr int kReportCapacity = 1000000;

// The message of Select on a damaged database: the file as picked, and the
// engine's reason.
std::wstring damagedDatabaseText(const std::wstring& path, const std::wstring& reason) {
  return L"The tables of " + path + L" could not be read!\r\n" + reason;
}

std::vector<tk::ControlSpec> databaseRows() {
  const auto inPanel = Set().Parent(L"Picture6");
  const auto label = inPanel.Transparent();
  const auto button = inPanel.Graphical().Back(kPaleBlue);
  return {
      // name          kind                caption                     left   top  width height settings
      // Among the action buttons, which the viewer panel covers when shown.
      {L"Command17",  Kind::CommandButton, L"Open MDB",                6360, 6720,  2055,  735,
       Set().Graphical().Back(kPaleBlue).WithFont(L"Tahoma", 12, true).Below(L"Picture1")},
      // The panel lies above the controls it covers, so its rows follow theirs.
      {L"Picture6",   Kind::PictureBox,    L"",                         240, 3840, 12255, 4215,
       Set().Hidden().NoBorder().Back(kGrey)},
      {L"Label35",    Kind::Label,         L"Select database file path above", 9240, 120, 4215, 375,
       label.Fore(kDarkGrey)},
      {L"Label33",    Kind::Label,         L"DESCRIPTION:",             240,  120,  1335,  375, label},
      {L"Label34",    Kind::Label,         L"0",                       1560,  120,  1335,  375, label},
      {L"Label32",    Kind::Label,         L"TABLES:",                  240, 2040,   855,  375, label},
      {L"Label30",    Kind::Label,         L"0",                       1080, 2040,  1935,  255, label},
      // Labels lie beneath the lists they touch.
      {L"List3",      Kind::ListBox,       L"",                         240,  360, 11895, 1710,
       inPanel.Capacity(kReportCapacity)},
      {L"List2",      Kind::ListBox,       L"",                         240, 2400, 11895,  750, inPanel.Columns(2)},
      {L"Command18",  Kind::CommandButton, L"Select",                   240, 3360,  1575,  495, button},
      {L"Command20",  Kind::CommandButton, L"Database Information",    1920, 3360,  2055,  495, button},
      {L"Command21",  Kind::CommandButton, L"Database Properties",     4080, 3360,  2055,  495, button},
      {L"Command19",  Kind::CommandButton, L"Close",                  10560, 3360,  1575,  495, button},
  };
}

// The list's run-time errors as failures of the report, so that its general
// error report names them (7 "Out of memory" for a full list).
template <class Statement>
void asReportFailure(Statement statement) {
  try {
    statement();
  } catch (const tk::Error& e) {
    throw dataaccess::SourcedError(static_cast<int32_t>(e.number), L"Dorvane",
                                   e.description.empty() ? tk::ErrorDescription(e.number) : e.description);
  }
}

}  // namespace

ListBoxLines::ListBoxLines(tk::ListBox& list, unsigned yieldInterval)
    : list_(list), window_(list.hWnd()), interval_(yieldInterval), lastYield_(GetTickCount()),
      count_(list.ListCount()) {}

bool ListBoxLines::Stopped() const { return tk::Ended() || list_.RawWindow() != window_; }

void ListBoxLines::checkAlive() const {
  if (Stopped()) tk::Raise(automation::kInvalidProcedureCall);
}

void ListBoxLines::Clear() {
  asReportFailure([&] {
    checkAlive();
    list_.Clear();
  });
  count_ = 0;
  overflowed_ = false;
}

void ListBoxLines::AddItem(const std::wstring& line) {
  asReportFailure([&] {
    checkAlive();
    if (!overflowed_ && count_ >= list_.Capacity() - kReserve) {
      overflowed_ = true;
      tk::Raise(automation::kOutOfMemory);
    }
    list_.AddItem(line);
  });
  ++count_;
  yieldIfDue();
}

void ListBoxLines::RowRead() {
  if (yieldIfDue()) asReportFailure([&] { checkAlive(); });
}

bool ListBoxLines::yieldIfDue() {
  const DWORD now = GetTickCount();
  if (now - lastYield_ < interval_) return false;
  tk::DoEvents();
  lastYield_ = GetTickCount();
  return true;
}

size_t ListBoxLines::ListCount() const { return static_cast<size_t>(list_.ListCount()); }

DatabasePanel::DatabasePanel(tk::Form& form)
    : FormPart(form, databaseRows()),
      Command17(form.Get<tk::CommandButton>(L"Command17")),
      Picture6(form.Get<tk::PictureBox>(L"Picture6")),
      Label34(form.Get<tk::Label>(L"Label34")),
      List3(form.Get<tk::ListBox>(L"List3")),
      Label30(form.Get<tk::Label>(L"Label30")),
      List2(form.Get<tk::ListBox>(L"List2")),
      Command18(form.Get<tk::CommandButton>(L"Command18")),
      Command20(form.Get<tk::CommandButton>(L"Command20")),
      Command21(form.Get<tk::CommandButton>(L"Command21")),
      Command19(form.Get<tk::CommandButton>(L"Command19")),
      Text3_(form.Get<tk::TextBox>(L"Text3")),
      Label31_(form.Get<tk::Label>(L"Label31")) {
  Command17.Click = [this] { command17Click(); };
  Command18.Click = [this] { command18Click(); };
  Command19.Click = [this] { command19Click(); };
  Command20.Click = [this] { command20Click(); };
  Command21.Click = [this] { command21Click(); };
}

std::wstring DatabasePanel::folder() const {
  static ReportFolder none;
  const std::wstring& named = automation::Replaceable<ReportFolder>::current(none).path;
  if (!named.empty()) return named;
  // An application-path box left empty stands for the program's folder.
  const std::wstring folder = applicationFolder(form_);
  return folder.empty() ? tk::App::Path() : folder;
}

// Open MDB and Close only show and hide the panel.
void DatabasePanel::command17Click() { Picture6.SetVisible(true); }
void DatabasePanel::command19Click() { Picture6.SetVisible(false); }

// Select: the plain tables of the selected file, in the order of its table
// definitions, with control characters in names written \xHH. A file that
// cannot be opened (missing, no Access database, locked, protected) leaves
// the list empty and the count at 0, without a message. A database that the
// engine finds damaged lists nothing either, not even the tables read before
// the damage, and says so, naming the file and what is wrong.
void DatabasePanel::command18Click() {
  if (Text3_.Text().empty()) {
    tk::MsgBox(L"Select database file path", kPlainStyle, tk::App::Title());
    return;
  }
  tk::ResumeNext skip;
  skip([&] { List2.Clear(); });
  std::wstring path;
  database::TableList tables;
  skip([&] {
    path = Label31_.Caption();
    // Exactly the listed file (never a twin of another letter case), read
    // through its checked handle; others may read and write it meanwhile,
    // not delete or rename it. A missing file lists nothing.
    const tk::ExactFile file(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (file) tables = database::read_table_list(path, file.Handle());
  });
  for (const std::wstring& name : tables.names) skip([&] { List2.AddItem(name); });
  skip([&] { Label30.SetCaption(std::to_wstring(List2.ListCount())); });
  if (!tables.damage.empty())
    skip([&] { tk::MsgBox(damagedDatabaseText(path, tables.damage), kExclamationStyle, tk::App::Title()); });
}

// A report writes into List3 and then shows its line count. Its yields let
// clicks through; a second report inside the first is not started.
template <class Report>
void DatabasePanel::runReport(Report report) {
  if (reporting_) return;
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(reporting_);
  tk::ResumeNext skip;
  bool stopped = true;
  skip([&] {
    static ReportYield standard;
    ListBoxLines lines(List3, automation::Replaceable<ReportYield>::current(standard).ms);
    report(lines);
    stopped = lines.Stopped();
  });
  if (stopped) return;  // the program ended, or the window went meanwhile
  skip([&] { Label34.SetCaption(std::to_wstring(List3.ListCount())); });
}

void DatabasePanel::command20Click() {
  runReport([this](database::LineList& lines) { database::database_information(lines, folder(), last_); });
}

void DatabasePanel::command21Click() {
  runReport([this](database::LineList& lines) { database::database_properties(lines, folder(), last_); });
}

}  // namespace dorvane
