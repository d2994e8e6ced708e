#include "walk.h"

#include <new>

#include "folder_list.h"

namespace trawlbox {

namespace {

const wchar_t kListFull[] = L"You've filled the list box. Abandoning search...";
const wchar_t kSearching[] = L"Searching ";
constexpr int16_t kGoOn = 0;
constexpr int16_t kStop = -1;

// What a level hands back: its result, and whether it ended through its
// error trap (so the level above knows the directory list may be elsewhere).
struct LevelOutcome {
  int16_t result;
  bool failed;
};

class Walk {
 public:
  Walk(WalkHost& host, DirectoryList& dirList, FileList& filList)
      : host_(host), dirList_(dirList), filList_(filList) {}

  LevelOutcome Level(const std::wstring& folder, const std::wstring& parent);

 private:
  void Caption() { host_.SetCaption(kSearching + dirList_.Path()); }
  LevelOutcome Trapped(const WalkError& error);

  WalkHost& host_;
  DirectoryList& dirList_;
  FileList& filList_;
};

LevelOutcome Walk::Trapped(const WalkError& error) {
  if (error.number == 7) {
    host_.ShowMessage(kListFull);
    return {kStop, true};
  }
  host_.ShowMessage(error.description);
  return {kGoOn, true};
}

LevelOutcome Walk::Level(const std::wstring& folder, const std::wstring& parent) {
  // This level's own listing stays held until the level ends, so every move
  // of the lists back to this folder reuses it.
  const ListingPtr own = dirList_.Listing();
  int16_t result = kGoOn;
  host_.Yield();
  try {
    try {
      int16_t passes = dirList_.ListCount();
      int16_t nested = kGoOn;
      while (passes > 0) {
        const std::wstring saved = dirList_.Path();
        dirList_.Enter(folder);
        Caption();
        if (dirList_.ListCount() > 0) {
          dirList_.Enter(dirList_.List(CheckedInt16(passes - 1)));
          Caption();
          const std::wstring entered = dirList_.Path();
          LevelOutcome below = Level(entered, saved);
          nested = below.result;
          // A level that failed left the directory list wherever its failing
          // statement did; bring it back to this level's folder first.
          if (below.failed && nested != kStop) dirList_.Enter(folder);
        }
        passes = CheckedInt16(passes - 1);
        if (nested == kStop) return {kStop, false};
      }
      const int16_t count = filList_.ListCount();
      if (count > 0) {
        std::wstring prefix = dirList_.Path();
        if (prefix.size() > 3) prefix += L'\\';
        for (int16_t i = 0; i < count; ++i) host_.AddItem(prefix + filList_.List(i));
      }
      if (!parent.empty()) {
        dirList_.Enter(parent);
        Caption();
      }
      return {result, false};
    } catch (const std::bad_alloc&) {
      throw OutOfMemoryError();
    } catch (const std::exception&) {
      throw InternalError();
    }
  } catch (const WalkError& error) {
    return Trapped(error);
  }
}

}  // namespace

void SearchFile(WalkHost& host, const std::wstring& startDir, const std::wstring& pattern) {
  SearchFile(host, startDir, pattern, nullptr);
}

void SearchFile(WalkHost& host, const std::wstring& startDir, const std::wstring& pattern,
                WalkStats* stats) {
  FolderStore store;
  DirectoryList dirList(store);
  FileList filList(store);
  dirList.FollowedBy(&filList);
  try {
    dirList.SetPath(startDir);
    filList.SetPath(startDir);
    filList.SetPattern(pattern);
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError();
  }
  // The top level works on the start folder as the directory list shows it.
  Walk walk(host, dirList, filList);
  const std::wstring top = dirList.Path();
  walk.Level(top, std::wstring());
  if (stats) stats->foldersRead = store.ReadCount();
}

}  // namespace trawlbox
