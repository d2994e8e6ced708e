#include "trawlbox/walk.h"

#include <cwchar>
#include <memory>
#include <new>

#include "trawlbox/folder_list.h"
#include "trawlbox/lister.h"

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
  if (error.number == automation::kOutOfMemory) {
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
      // The pass counter and the file index take any count: a folder with
      // more subfolders or matches than a 16-bit count holds is walked and
      // listed whole (a list that fills ends the walk with its message).
      size_t passes = dirList_.Count();
      int16_t nested = kGoOn;
      while (passes > 0) {
        const std::wstring saved = dirList_.Path();
        dirList_.Enter(folder);
        Caption();
        if (dirList_.Count() > 0) {
          dirList_.EnterSubfolder(passes - 1);
          Caption();
          const std::wstring entered = dirList_.Path();
          LevelOutcome below = Level(entered, saved);
          nested = below.result;
          // A level that failed left the directory list wherever its failing
          // statement did; bring it back to this level's folder first.
          if (below.failed && nested != kStop) dirList_.Enter(folder);
        }
        --passes;
        if (nested == kStop) return {kStop, false};
      }
      const size_t count = filList_.Count();
      if (count > 0) {
        std::wstring prefix = dirList_.Path();
        if (prefix.size() > 3) prefix += L'\\';
        for (size_t i = 0; i < count; ++i) host_.AddItem(prefix + filList_.Entry(i));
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
  SearchFile(host, startDir, pattern, stats, WalkOptions());
}

namespace {

int ListersFor(const WalkOptions& options) {
  if (options.listers >= 0) return options.listers;
  wchar_t text[16];
  DWORD n = GetEnvironmentVariableW(L"TRAWLBOX_LISTERS", text, 16);
  if (n > 0 && n < 16) {
    wchar_t* end = nullptr;
    long value = wcstol(text, &end, 10);
    if (end != text && *end == 0 && value >= 0 && value <= 16) return static_cast<int>(value);
  }
  return DefaultListerWorkers();
}

}  // namespace

void SearchFile(WalkHost& host, const std::wstring& startDir, const std::wstring& pattern,
                WalkStats* stats, const WalkOptions& options) {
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
  } catch (const SystemFailure& failure) {
    // The caller learns why the start folder could not be read in the
    // platform's words; the number stays the classic one.
    std::wstring text = automation::SystemText(failure.code);
    throw WalkError{failure.number, text.empty() ? failure.description : text};
  }
  // The workers start from the start folder's subfolders. They are declared
  // after the lists, so they are cancelled and joined before any listing
  // goes, on every way out of this function.
  std::unique_ptr<ListerAhead> ahead;
  const int listers = ListersFor(options);
  if (listers > 0) {
    try {
      const int most = options.maxListers >= 0 ? options.maxListers : MostListerWorkers();
      ahead.reset(new ListerAhead(listers, most, options.windowFolders, options.windowBytes, Pattern(pattern)));
      ahead->PlanBelow(*dirList.Listing());
      store.ListAhead(ahead.get());
    } catch (const std::exception&) {
      ahead.reset();  // no workers: the walk reads every folder itself
    }
  }
  // The top level works on the start folder as the directory list shows it.
  Walk walk(host, dirList, filList);
  const std::wstring top = dirList.Path();
  walk.Level(top, std::wstring());
  if (stats) {
    stats->foldersRead = store.ReadCount();
    stats->foldersPrepared = ahead ? ahead->Prepared() : 0;
    stats->listers = ahead ? ahead->Workers() : 0;
    stats->listersAdded = ahead ? ahead->AddedWorkers() : 0;
    stats->waits = ahead ? ahead->Waits() : 0;
    stats->waitedSeconds = ahead ? ahead->WaitedSeconds() : 0;
    stats->peakPreparedBytes = ahead ? ahead->PeakBytes() : 0;
    stats->foldersGivenUp = ahead ? ahead->GivenUp() : 0;
  }
  store.ListAhead(nullptr);
}

}  // namespace trawlbox
