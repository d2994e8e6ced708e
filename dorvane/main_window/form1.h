// Form1, the main window: its search front-end, its start-up content (the
// welcome lines, the fade-in) and the chrome a window without a system title
// bar needs (hot spots, Exit, Help, refresh, drag on the title strip). The
// control table is in form1.cpp; this class binds as members only the
// controls that its own code (and Form2's mirror) drives, and one member per
// panel that lives in a subsystem's own folder.
//
// Adding a panel (saved paths, file actions, database, status readout)
// without touching form1.cpp:
//   1. In its folder, a class derived from tk::FormPart that adds its rows,
//      binds its controls by name and kind, and attaches its handlers:
//
//        class SavedPathsPanel : tk::FormPart {
//         public:
//          explicit SavedPathsPanel(tk::Form& form)
//              : FormPart(form, savedPathsRows()),
//                List3(form.Get<tk::ListBox>(L"List3")) {
//            form.Get<tk::CommandButton>(L"Command12").Click = [this] { command12Click(); };
//          }
//          tk::ListBox& List3;  // what other code reads; the rest stay rows
//         private:
//          void command12Click();
//        };
//
//      The rows follow those of the table (later rows lie above earlier ones,
//      so a shown panel covers the controls it overlaps). Get<T>(name) binds a
//      control and fails with error 5 at start-up when there is no such
//      control of that kind; Find<T>(name) gives nullptr instead.
//   2. Here, one include and one member below the bound controls, for example
//      `SavedPathsPanel savedPaths{*this};`. Members are built in the order
//      they are declared, after the table, so a panel may bind the controls of
//      the table and of the panels declared before it.
//   3. Its static library (in its folder's CMakeLists.txt) is linked into
//      dorvane_main_window in dorvane/main_window/CMakeLists.txt, so that
//      Dorvane.exe and the tests get it. It never links dorvane_main_window
//      back: what it needs of Form1 is handed to it at start-up, as main.cpp
//      hands form1Link() to the start-up chain.
// Handlers in this folder reach other forms through form1() and form2().
#pragma once
#include "toolkit/toolkit.h"
#include "dorvane/actions/file_actions.h"
#include "dorvane/actions/picture_viewer.h"
#include "dorvane/main_window/all_drives.h"
#include "dorvane/database/database_panel.h"
#include "dorvane/main_window/folder_tally.h"
#include "dorvane/saved_paths/saved_paths_panel.h"
#include "dorvane/sysinfo/status_strip.h"
#include "dorvane/main_window/title_drag.h"
#include "dorvane/main_window/trawler_host.h"
#include "dorvane/startup/form1_part.h"
#include "dorvane/startup/main_window_link.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dorvane {

class Form1 : public tk::Form {
 public:
  Form1();
  ~Form1() override;

  // Search area and results (the search front-end).
  tk::ListBox& List1;        // results list
  tk::TextBox& Text3;        // selected-path box
  tk::Label& Label6;         // status box: mirrors the caption
  tk::DriveList& Drive1;     // drive box
  tk::Label& Label12;        // drive count
  tk::TextBox& Text2;        // look-in box: follows Drive1
  tk::ComboBox& Text1;       // pattern box
  tk::CommandButton& Command1;  // Search, the default button
  tk::Label& Label20;        // folder count (in Picture4)
  tk::Label& Label4;         // result count (in Picture4)
  tk::Label& Label31;        // hidden: the selected entry of List1
  tk::Label& Label29;        // hidden duration label
  // Start-up content and chrome.
  tk::Label& Label1;         // caption of the pattern box; its Tag is the fade counter
  tk::Label& lblTitle;       // title label: its colour pulses (Form2.Timer2)
  tk::TextBox& Text4;        // application-path box
  tk::Timer& Timer2;         // fade-in, 1 ms
  TrawlerHost Trawler1;      // the search control instance
  FolderTally folders;       // folders the current or last search entered

  // Panels of the other subsystems, one member each (see above). A later
  // panel lies above an earlier one where they overlap: the saved paths
  // (Picture2) above the copy and all-drives buttons it covers and below the
  // viewer (Picture1), the viewer below the database panel (Picture6).
  startup::Form1Part startupPart{*this};        // kvIns and the About button
  actions::FileActions fileActions{*this};      // Run, Delete File, Play wav Sound, Copy Selected Filename
  AllDrives allDrives{*this};                   // Search all Drives, Search and Copy Trawlbox.ocx
  saved_paths::SavedPathsPanel savedPaths{*this};  // Save, Open and Picture2
  actions::PictureViewer viewer{*this};         // Picture1 and the slideshow; List1's Click loads its boxes
  sysinfo::StatusStrip statusStrip{*this};      // computer name, user, hidden memory label
  DatabasePanel database{*this};                // Picture6: the table list and the ADO reports; Open MDB

  // The search procedure of Command1 Click and of Enter in Text1.
  void search();
  // One walk of the search control, as every search command makes it: the
  // window disabled (until enableAfterWalk, after the command's last walk),
  // Text2's folder searched for Text1's pattern into List1, and a start
  // folder that cannot be read noted for reportFailedStarts.
  // quietWithoutDrive notes nothing for a drive letter the system lacks (the
  // all-drives search tries letters by count, not by what exists).
  void walk(bool quietWithoutDrive = false);
  void enableAfterWalk();
  // The parts every search command shares, in the order they run:
  // beginSearch notes the start time on Form2's clock and sets the folder
  // counters to zero; finishWalks, after the command's last walk, enables the
  // window again and shows "Finish search!" and the result and folder counts;
  // endSearch, for a timed search, notes the end time, reports the start
  // folders that could not be read and shows the summary.
  void beginSearch();
  void finishWalks();
  void endSearch();
  // Shows a message for each start folder noted since the last report, in
  // the order walked.
  void reportFailedStarts();
  // Stops the fade-in and stands at opacity 230; shows the drive count.
  void rel();

  int32_t lngAlpha = 0;      // the opacity last set, 0 to 230

 private:
  void load();
  void fadeStep();
  void showOpacity();
  void refresh();
  void exitNow();
  void minimise();
  void help();
  void titlePress(HWND from, int button, int x, int y);
  void titleMove(HWND from, int button, int x, int y);
  void command1Click();
  void text1KeyPress(int& keyAscii);
  void drive1Change();
  void list1Click();
  void disableForWalk();
  // reportFailedStarts for a timed search that has noted its end time: the
  // clock stops first, so that the time a message stands open is not counted.
  void reportFailedStartsAfterTheEnd();
  std::wstring failedStartText(const std::wstring& folder, const tk::Error& error);

  std::vector<std::wstring> failedStarts_;  // messages for start folders that could not be read

  HWND focusBeforeWalk_ = nullptr;
  TitleDrag drag_;
};

// The program's one Form1, made on first use; it lives until the program ends.
Form1& form1();

// Form1 as the start-up chain reaches it (its usage-text box and Show), for
// startup::linkMainWindow.
startup::MainWindowLink form1Link();

}  // namespace dorvane
