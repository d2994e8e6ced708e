// The saved-paths panel of the main window: Save and Open on Form1, and the
// panel Picture2 with the saved list, the saved-selection box, the line count,
// Delete and Close. The paths live in save.txt in the application folder, one
// Write-style record each (textfiles/saved_paths_file.h).
#pragma once
#include <string>

#include "automation/replaceable.h"
#include "toolkit/toolkit.h"

namespace dorvane::saved_paths {

class SavedPathsPanel : tk::FormPart {
 public:
  // Adds the rows to the form's table (the form must hold Text3, the
  // selected-path box) and attaches the handlers.
  explicit SavedPathsPanel(tk::Form& form);

  tk::PictureBox& Picture2;     // the panel, hidden at start
  tk::ListBox& lstEmployee;     // saved list
  tk::TextBox& Text6;           // saved-selection box
  tk::Label& Label18;           // line count
  tk::CommandButton& Command12; // Save
  tk::CommandButton& Command13; // Open
  tk::CommandButton& Command16; // Delete
  tk::CommandButton& Command14; // Close

  // The folder that holds save.txt and Temp.txt: the application folder,
  // unless a UseSavedPathsFolder names another (an empty text: the
  // application folder).
  std::wstring folder() const;

 private:
  void command12Click();
  void command13Click();
  void lstEmployeeClick();
  void command16Click();
  void command14Click();
  // Clears the saved list and reads save.txt into it, as far as the list
  // holds entries.
  struct Reload {
    bool existed = true;      // false: there was no save.txt (an empty one is made, and the handler ends there)
    int unreadableLines = 0;  // lines that are no record it can read
    int notShown = 0;         // records past what the list holds
  };
  Reload reload();
  // A message naming what the file holds and the list does not show.
  void tellNotShown(const Reload& loaded);

  tk::TextBox& Text3_;  // Form1's selected-path box
};

// Test seam (scoped, nestable): while a UseSavedPathsFolder lives, the panel
// keeps save.txt and Temp.txt in its folder.
struct SavedPathsFolder {
  std::wstring path;
};
using UseSavedPathsFolder = automation::Replaceable<SavedPathsFolder>::Use;

}  // namespace dorvane::saved_paths
