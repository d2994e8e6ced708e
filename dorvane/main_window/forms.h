// The main window Form1 and its hidden timer host Form2. Each form is its
// control table (in forms' .cpp files) plus its handlers; the handlers reach
// the other form's controls by name, through form1() and form2().
#pragma once
#include "toolkit/toolkit.h"
#include "folder_tally.h"
#include "trawler_host.h"

#include <oleauto.h>

namespace dorvane {

class Form1 : public tk::Form {
 public:
  Form1();
  ~Form1() override;

  // Search area and results (the search front-end).
  tk::ListBox& List1;        // results list
  tk::TextBox& Text3;        // selected-path box
  tk::Label& Label5;
  tk::Label& Label6;         // status box: mirrors the caption
  tk::Label& Label2;
  tk::DriveList& Drive1;     // drive box
  tk::Label& Label12;        // drive count
  tk::Label& Label13;
  tk::Label& Label15;
  tk::TextBox& Text2;        // look-in box: follows Drive1
  tk::Label& Label1;         // caption of the pattern box
  tk::ComboBox& Text1;       // pattern box
  tk::Label& Label8;
  tk::CommandButton& Command1;  // Search, the default button
  tk::PictureBox& Picture4;  // middle box of the status strip
  tk::Label& Label21;
  tk::Label& Label20;        // folder count
  tk::Label& Label3;
  tk::Label& Label4;         // result count
  tk::Label& Label31;        // hidden: the selected entry of List1
  tk::Label& Label28;        // hidden duration caption
  tk::Label& Label29;        // hidden duration label
  TrawlerHost Trawler1;      // the search control instance
  FolderTally folders;       // folders the current or last search entered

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

class Form2 : public tk::Form {
 public:
  Form2();

  tk::Timer& Timer1;   // the mirror, 1 ms
  tk::Label& Label1;   // folder counter in its Tag
  tk::Timer& Timer4;   // running duration, 1000 ms
  tk::Timer& Timer5;   // clock while a search runs, 100 ms
  tk::TextBox& Text1;  // start time
  tk::TextBox& Text2;  // end time
  tk::Label& Label2;   // duration text

  // Computes the duration and shows the summary of the search just ended.
  void compu();

 private:
  void load();
  void mirror();
  void label1Change();
  void clock();
  void runningDuration();
  void computeDuration(tk::ResumeNext& skip);

  // Start, end and duration as date-time values (0 at load: midnight).
  DATE start_ = 0, end_ = 0, duration_ = 0;
};

// The program's one instance of each form, made on first use.
Form1& form1();
Form2& form2();

}  // namespace dorvane
