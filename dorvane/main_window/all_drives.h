// Two commands of the main window that run the search control more than once
// in a row into the one results list: Search all Drives (Command11), the
// pattern on the drives C: onward, as many as the drive count says (at most
// five); and Search and Copy Trawlbox.ocx (Command9), the control's own file
// looked for on C: and D: and the first hit copied into the application
// folder as "Trawl Box.ocx".
#pragma once
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace dorvane {

class Form1;

class AllDrives : tk::FormPart {
 public:
  explicit AllDrives(Form1& form);

  tk::CommandButton& Command11;  // Search all Drives
  tk::CommandButton& Command9;   // Search and Copy Trawlbox.ocx

  // The drives Search all Drives walks for a drive count ("1" to "5": that
  // many letters from C:; any other text: none).
  static std::vector<std::wstring> drivesForCount(const std::wstring& count);

 private:
  void command11Click();
  void command9Click();

  Form1& main_;
};

}  // namespace dorvane
