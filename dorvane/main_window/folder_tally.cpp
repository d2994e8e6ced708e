/*
 * Keeps a total for finished walks and a set of the current walk's folder names, whose size joins
 * the total when the next walk begins.
 */
#include "dorvane/main_window/folder_tally.h"

#include "toolkit/toolkit.h"

namespace dorvane {
namespace {
const wchar_t kSearching[] = L"Searching ";
constexpr size_t kSearchingLength = sizeof kSearching / sizeof kSearching[0] - 1;
}  // namespace

void FolderTally::reset() {
  done_ = 0;
  named_.clear();
  walking_ = false;
  tk::NoteChange();
}

void FolderTally::begin() {
  // Runs before the set is cleared, since current() still reads the previous walk's state.
  done_ += current();
  named_.clear();
  walking_ = true;
  tk::NoteChange();
}

void FolderTally::see(const std::wstring& caption) {
  // A bare "Searching " (10 characters) is refused too, so no empty name is counted.
  if (!walking_ || caption.size() <= kSearchingLength) return;
  if (caption.compare(0, kSearchingLength, kSearching) != 0) return;
  if (named_.insert(caption.substr(kSearchingLength)).second) tk::NoteChange();
}

void FolderTally::failed() {
  if (named_.empty()) walking_ = false;
  tk::NoteChange();
}

long FolderTally::current() const {
  if (named_.empty()) return walking_ ? 1 : 0;
  return static_cast<long>(named_.size());
}

long FolderTally::count() const { return done_ + current(); }

}  // namespace dorvane
