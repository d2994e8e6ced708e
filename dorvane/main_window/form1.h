// Form1, the main window: its search front-end and start-up content. The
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
//   3. Its library in dorvane/CMakeLists.txt's link of Dorvane and the tests.
// Handlers reach other forms through form1() and form2().
#pragma once
#include "toolkit/toolkit.h"
#include "folder_tally.h"
#include "trawler_host.h"
#include "startup/form1_part.h"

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
  TrawlerHost Trawler1;      // the search control instance
  FolderTally folders;       // folders the current or last search entered

  // Panels of the other subsystems, one member each (see above).
  startup::Form1Part startupPart{*this};  // kvIns and the About button

  // The search procedure of Command1 Click and of Enter in Text1.
  void search();

 private:
  void load();
  void command1Click();
  void text1KeyPress(int& keyAscii);
  void drive1Change();
  void list1Click();
  void disableForWalk();
  void enableAfterWalk();
  void reportFailedStart(const std::wstring& folder, const tk::Error& error);

  HWND focusBeforeWalk_ = nullptr;
};

// The program's one Form1, made on first use; it lives until the program ends.
Form1& form1();

}  // namespace dorvane
