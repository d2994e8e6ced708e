// The number of folders the searches have entered, for the FOLDERS label.
//
// The search control names every folder it works in through the form's
// Caption ("Searching " and the folder): before it enters a subfolder, and
// again when it comes back to one. Each folder is entered once per walk, so
// the folders a walk entered are the distinct folders it named, and the start
// folder, which is entered first and named only when it has subfolders. The
// count runs on from walk to walk until a search command sets it back to 0;
// a command that does not (the component search) adds its walks to it. A
// change of the count is announced to the toolkit, for the mirror that shows
// it.
#pragma once
#include <string>
#include <unordered_set>

namespace dorvane {

class FolderTally {
 public:
  // The counter is set to 0: nothing counted, no walk under way.
  void reset();
  // A walk begins; what the walks before it entered stays counted.
  void begin();
  // A caption the control set; texts that name no folder are ignored.
  void see(const std::wstring& caption);
  // The call failed. A walk that named no folder failed at its start folder
  // (or never began) and entered none; one that named folders entered them.
  void failed();
  // Folders entered since the last reset: 0 before any walk, one more at
  // least for every walk that ran.
  long count() const;

 private:
  long current() const;  // folders the current walk entered
  std::unordered_set<std::wstring> named_;
  long done_ = 0;        // folders the walks before it entered
  bool walking_ = false;
};

}  // namespace dorvane
