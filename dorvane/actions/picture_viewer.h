// The picture viewer: the panel Picture1 that Picture Viewer (Command5) opens,
// its two image boxes, which every click on a result loads whether the panel
// is shown or not, and the slideshow that steps through the results list on
// Form1's Timer1 until an entry ends with the stop name.
#pragma once
#include <string>

#include "toolkit/toolkit.h"

namespace dorvane::actions {

class PictureViewer : tk::FormPart {
 public:
  explicit PictureViewer(tk::Form& form);

  tk::CommandButton& Command5;  // Picture Viewer: opens the panel
  tk::PictureBox& Picture1;     // the panel
  tk::OptionButton& Option1;    // Portrait
  tk::OptionButton& Option2;    // Lanscape
  tk::CheckBox& Check1;         // AutoPlay
  tk::ComboBox& Combo1;         // interval in seconds
  tk::Label& Label19;           // position, "i of n"
  tk::TextBox& Text7;           // stop name
  tk::CommandButton& Command3;  // Close
  tk::Image& Image1;            // portrait box
  tk::Image& Image2;            // landscape box
  tk::Timer& Timer1;            // slideshow step

  // List1's Click, after the selected entry has gone into Text3: loads that
  // entry into both image boxes.
  void list1Click();

 private:
  void command5Click();
  void command3Click();
  void option1Click();
  void option2Click();
  void check1Click();
  void combo1KeyPress(int& keyAscii);
  void timer1Tick();
  void stopShow();

  tk::ListBox& List1_;
  tk::Label& Label4_;
};

// The slideshow interval for the text of the interval box: its leading number
// of seconds ("3", ".5", "2 s") in whole milliseconds; 0 when it has none.
unsigned showInterval(const std::wstring& text);

// The stop test: path ends with name, letter case counting; an empty name
// matches every path.
bool endsWithStopName(const std::wstring& path, const std::wstring& name);

}  // namespace dorvane::actions
