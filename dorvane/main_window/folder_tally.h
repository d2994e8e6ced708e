// The number of folders a search has entered, for the FOLDERS label.
//
// The search control names every folder it works in through the form's
// Caption ("Searching " and the folder): before it enters a subfolder, and
// again when it comes back to one. Each folder is entered once per walk, so
// the folders entered are the distinct folders named, and the start folder,
// which is entered first and named only when it has subfolders. A change of
// the count is announced to the toolkit, for the mirror that shows it.
#pragma once
#include <string>
#include <unordered_set>

namespace dorvane {

class FolderTally {
 public:
  // A new walk begins: nothing counted yet.
  void start();
  // A caption the control set; texts that name no folder are ignored.
  void see(const std::wstring& caption);
  // Another walk of the same run begins (the all-drives search walks one
  // drive after another): what the earlier walks entered stays counted.
  void next();
  // The call failed. A walk that named no folder failed at its start folder
  // (or never began) and entered none; one that named folders entered them.
  void failed();
  // Folders entered so far: 0 before any walk, at least 1 once one runs.
  long count() const;

 private:
  long current() const;  // folders the current walk entered
  std::unordered_set<std::wstring> named_;
  long done_ = 0;        // folders the run's earlier walks entered
  bool walking_ = false;
};

}  // namespace dorvane
