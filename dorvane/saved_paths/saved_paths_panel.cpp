// The saved-paths panel: its rows and its handlers, in the order of the panel.
#include "dorvane/saved_paths/saved_paths_panel.h"

#include <memory>

#include "dorvane/main_window/search_times.h"
#include "dorvane/textfiles/saved_paths_file.h"
#include "dorvane/ui_constants.h"

namespace dorvane::saved_paths {
namespace {

using tk::Kind;
using tk::Set;

std::vector<tk::ControlSpec> savedPathsRows() {
  const auto inPanel = Set().Parent(L"Picture2");
  return {
      // name           kind                caption   left   top  width height settings
      {L"Command12",   Kind::CommandButton, L"Save ", 11280, 4080,  1095,  495, Set()},
      {L"Command13",   Kind::CommandButton, L"Open",  10080, 4080,  1095,  495, Set()},
      // The panel lies above the controls it covers, so its rows follow theirs.
      {L"Picture2",    Kind::PictureBox,    L"",          0,  480, 12855, 4215,
       Set().Hidden().NoBorder().Back(kGrey)},
      {L"lstEmployee", Kind::ListBox,       L"",        240,  120, 12255, 2910, inPanel},
      {L"Text6",       Kind::TextBox,       L"",        240, 3120, 12255,  375, inPanel.Locked().Back(kGrey)},
      {L"Label17",     Kind::Label,         L"Lines:",  240, 3720,   615,  375, inPanel.Transparent()},
      {L"Label18",     Kind::Label,         L"",        960, 3720,  1455,  375, inPanel.Transparent()},
      {L"Command16",   Kind::CommandButton, L"Delete", 10080, 3600,  1095,  495, inPanel},
      {L"Command14",   Kind::CommandButton, L"Close",  11280, 3600,  1095,  495, inPanel},
  };
}

// Why a record could not be written, in words a user can act on (a path the
// file cannot hold comes with its own).
std::wstring saveFailureReason(const tk::Error& e) {
  return e.description.empty() ? tk::ErrorDescription(e.number) : e.description;
}

}  // namespace

SavedPathsPanel::SavedPathsPanel(tk::Form& form)
    : FormPart(form, savedPathsRows()),
      Picture2(form.Get<tk::PictureBox>(L"Picture2")),
      lstEmployee(form.Get<tk::ListBox>(L"lstEmployee")),
      Text6(form.Get<tk::TextBox>(L"Text6")),
      Label18(form.Get<tk::Label>(L"Label18")),
      Command12(form.Get<tk::CommandButton>(L"Command12")),
      Command13(form.Get<tk::CommandButton>(L"Command13")),
      Command16(form.Get<tk::CommandButton>(L"Command16")),
      Command14(form.Get<tk::CommandButton>(L"Command14")),
      Text3_(form.Get<tk::TextBox>(L"Text3")) {
  Command12.Click = [this] { command12Click(); };
  Command13.Click = [this] { command13Click(); };
  lstEmployee.Click = [this] { lstEmployeeClick(); };
  Command16.Click = [this] { command16Click(); };
  Command14.Click = [this] { command14Click(); };
}

std::wstring SavedPathsPanel::folder() const {
  static SavedPathsFolder none;
  const std::wstring& named = automation::Replaceable<SavedPathsFolder>::current(none).path;
  return named.empty() ? tk::App::Path() : named;
}

// Save: the path of the selected-path box as one more record, on a line of its
// own. The entry and the confirmation follow only a record that was written
// whole; a file that cannot be opened or written is named with the reason,
// left as it was, and the list keeps what it had. The file stays open until
// the confirmation is answered.
void SavedPathsPanel::command12Click() {
  const std::wstring path = Text3_.Text();
  if (path.empty()) {
    tk::MsgBox(L"You must enter file path!!", kCriticalStyle, L"Select!");
    return;
  }
  // Only the selected entry counts (none selected: an empty text).
  if (path == lstEmployee.List(lstEmployee.ListIndex())) {
    tk::MsgBox(L"EXISTED!", kPlainStyle, currentTimeText());
    return;
  }
  const std::wstring file = textfiles::savedPathsFileShown(folder());
  std::unique_ptr<textfiles::SavedPathAppend> saved;
  try {
    saved = std::make_unique<textfiles::SavedPathAppend>(folder(), path);
  } catch (const tk::Error& e) {
    tk::MsgBox(path + L" could not be saved!\r\n" + file + L": " + saveFailureReason(e), kCriticalStyle, currentTimeText());
    return;
  }
  // The record is in the file: a full list shows it no more, but it is saved.
  tk::ResumeNext skip;
  skip([&] { lstEmployee.AddItem(path); });
  tk::MsgBox(path + L" has been saved!", kInformationStyle, currentTimeText());
  saved->Close();
}

// Open: the saved list from the file, its line count, and the panel shown.
// The first Open only makes the empty file.
void SavedPathsPanel::command13Click() {
  tk::ResumeNext skip;
  Reload loaded;
  skip([&] { loaded = reload(); });
  if (!loaded.existed) return;
  skip([&] { Label18.SetCaption(std::to_wstring(lstEmployee.ListCount())); });
  skip([&] { Picture2.SetVisible(true); });
  tellNotShown(loaded);
}

void SavedPathsPanel::lstEmployeeClick() {
  tk::ResumeNext skip;
  skip([&] { Text6.SetText(lstEmployee.List(lstEmployee.ListIndex())); });
}

// Delete: after a Yes and with an entry clicked, every record equal to the
// selected entry (letter case ignored) leaves the file, which is rewritten
// with the old bytes put back on a failure, so a failure midway leaves every
// record; lines that are no record it can read stay as they are. A file that
// cannot be rewritten (read-only, held by another program, a full disk) is
// named with the reason. Any answer ends with the list read again.
void SavedPathsPanel::command16Click() {
  tk::ResumeNext skip;
  int answer = 0;
  skip([&] { answer = tk::MsgBox(L"Delete selected item?", kYesNoStyle, L"Delete"); });
  if (answer == kYes) {
    bool none = true;
    skip([&] { none = Text6.Text().empty(); });
    if (none) {
      skip([&] { tk::MsgBox(L"You must select an item!!", kCriticalStyle, L"select"); });
    } else {
      std::wstring item;
      skip([&] { item = lstEmployee.List(lstEmployee.ListIndex()); });
      textfiles::Deletion done;
      skip([&] { done = textfiles::deleteSavedPath(folder(), item); });
      skip([&] { Text3_.SetText(L""); });
      if ((done.matches > 0 && !done.rewritten) || !done.failure.empty()) {
        // The records are all still there; saying "Deleted" would be untrue.
        // The reason follows: a full disk, a read-only file, another program
        // writing it.
        skip([&] {
          tk::MsgBox(item + L" could not be deleted!\r\n" + textfiles::savedPathsFileShown(folder()) +
                         L" could not be rewritten and still holds it." +
                         (done.failure.empty() ? L"" : L"\r\n" + done.failure),
                     kCriticalStyle, L"Delete");
        });
      } else {
        skip([&] { tk::MsgBox(L"item has been Deleted!", kInformationStyle, L"Deleted"); });
      }
    }
  }
  Reload loaded;
  skip([&] { loaded = reload(); });
  if (!loaded.existed) return;
  skip([&] { Text6.SetText(L""); });
  skip([&] { Label18.SetCaption(std::to_wstring(lstEmployee.ListCount())); });
  tellNotShown(loaded);
}

void SavedPathsPanel::command14Click() {
  tk::ResumeNext skip;
  skip([&] { Picture2.SetVisible(false); });
}

SavedPathsPanel::Reload SavedPathsPanel::reload() {
  Reload loaded;
  lstEmployee.Clear();
  textfiles::SavedPaths saved = textfiles::readSavedPaths(folder());
  if (saved.outcome == textfiles::SavedPaths::Outcome::Missing) {
    loaded.existed = false;
    return loaded;
  }
  loaded.unreadableLines = saved.unreadableLines;
  size_t shown = 0;
  tk::ResumeNext stopAtFull;
  while (shown < saved.records.size() && stopAtFull([&] { lstEmployee.AddItem(saved.records[shown]); })) ++shown;
  loaded.notShown = static_cast<int>(saved.records.size() - shown);
  return loaded;
}

// What the file holds that the list does not show: lines that are no record
// it can read, and records past the list's capacity. The file keeps them all.
void SavedPathsPanel::tellNotShown(const Reload& loaded) {
  if (loaded.unreadableLines == 0 && loaded.notShown == 0) return;
  tk::ResumeNext skip;
  const std::wstring file = textfiles::savedPathsFileShown(folder());
  std::wstring text;
  if (loaded.unreadableLines == 1) {
    text = L"1 line could not be read!\r\n" + file + L" keeps it as it is; it is not shown.";
  } else if (loaded.unreadableLines > 1) {
    text = std::to_wstring(loaded.unreadableLines) + L" lines could not be read!\r\n" + file +
           L" keeps them as they are; they are not shown.";
  }
  if (loaded.notShown > 0) {
    if (!text.empty()) text += L"\r\n";
    text += std::to_wstring(loaded.notShown) + (loaded.notShown == 1 ? L" saved path is" : L" saved paths are") +
            L" not shown!\r\nThe saved list holds at most " + std::to_wstring(lstEmployee.Capacity()) +
            L" entries; " + file + L" keeps them all.";
  }
  skip([&] { tk::MsgBox(text, kExclamationStyle, currentTimeText()); });
}

}  // namespace dorvane::saved_paths
