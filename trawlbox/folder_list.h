// The directory list and the file list the walk drives, as small classes over
// a folder handle and its directory listing. Both present their entries sorted
// by name without regard to case. Folders and files that are hidden or system
// are left out; folders that are reparse points (junctions, symbolic links)
// are left out as well, so the walk never follows a link.
//
// A folder entered from a listing is opened by name and then checked through
// its handle before anything is read from it: it must still be a folder that
// is no reparse point, with the file id that the listing gave. A folder that
// was replaced after it was listed (by a link, or by another folder) is seen
// as empty, so that nothing from elsewhere is listed under its name. Wine
// opens a Linux symbolic link as its target even when asked for the link
// itself, so there the file id is what tells.
//
// A folder is read once and its listing shared: the FolderStore hands out the
// listing that is still held (by a walk level or a list) instead of reading
// the folder again, so moving the lists back and forth between the same
// folders costs nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "automation/replaceable.h"

#include "trawlbox/lister.h"
#include "trawlbox/pattern.h"
#include "trawlbox/walk.h"

namespace trawlbox {

// Counts and indices of the lists are 16-bit; a value outside that range is
// the overflow error (6). The walk itself takes the full counts (Count and
// Entry), so that a folder with more entries than that is walked whole.
int16_t CheckedInt16(long long value);

// Test seam: while a UseBeforeEntering lives, its hook is called with the
// full path of every folder the walk is about to open after a listing named
// it (on the caller's thread or a worker's), between that listing and the
// opening. Without one the walk pays one test of a pointer per folder.
struct BeforeEntering : std::function<void(const std::wstring&)> {
  using function::function;
};
using UseBeforeEntering = automation::Replaceable<BeforeEntering>::Use;

// A folder the platform could not read: the walk's error, and the system
// error code it came from, so that the start of a search can tell its caller
// the cause in the platform's own words.
struct SystemFailure : WalkError {
  unsigned long code = 0;
};

// Turns a Win32 error code into the walk's error with a classic number; a
// missing file is a missing path here, and a name past the limit "Path too
// long".
SystemFailure ErrorFromWin32(unsigned long code);

// Resolves a folder text to the full path the directory list shows: "C:",
// "c: " and "C:\" name the root "C:\"; other texts become full paths without
// a trailing backslash. Throws WalkError for empty or unusable texts.
std::wstring ResolveFolderText(const std::wstring& text);

// The form of a resolved full path to hand to the platform: "\\?\C:\..." (or
// "\\?\UNC\server\share\...") so that a name is taken exactly as listed. A
// plain path would lose a trailing "." or " " of its last name and resolve
// "..." to the parent, reaching another folder or none.
std::wstring PlatformPath(const std::wstring& fullPath);

// A folder's identity on its volume, to recognise a folder met again through
// a link that the platform does not mark.
struct FolderId {
  unsigned long volume = 0, high = 0, low = 0;
  bool operator==(const FolderId& o) const { return volume == o.volume && high == o.high && low == o.low; }
};

// What the loop check knows of a folder from its one read: the hash of its
// names and the file id of the handle it was listed through (0: none given).
// A folder reached again through such a link has the same entries and the
// same file id as the folder above it; only then is its volume asked (which
// under Wine costs more than a listing) to confirm that it is the same.
struct FolderMark {
  uint64_t namesHash = 0;
  uint64_t fileId = 0;
  bool MaybeSame(const FolderMark& o) const {
    return namesHash == o.namesHash && (fileId == 0 || o.fileId == 0 || fileId == o.fileId);
  }
};

class FolderStore;

// What one read of a folder found.
class FolderListing {
 public:
  const std::wstring& Path() const { return path_; }
  const std::vector<std::wstring>& Subfolders() const { return subfolders_; }  // full paths
  // The file id each subfolder had when this folder was listed (0: unknown).
  const std::vector<uint64_t>& SubfolderIds() const { return subfolderIds_; }
  // Opened, it was not the folder its parent's listing named (a link or
  // another folder put in its place since): shown empty.
  bool NotAsListed() const { return notAsListed_; }
  // Names of the admitted files matching the pattern (memoised per pattern).
  const std::vector<std::wstring>& Matches(const Pattern& pattern) const;
  size_t Bytes() const;  // what its texts take in memory, roughly
  ~FolderListing();

 private:
  friend class FolderStore;
  friend class ListerAhead;
  friend void ReadFolder(FolderListing& listing, const Pattern* pattern, const ListingFits* fits);
  FolderStore* store_ = nullptr;
  std::wstring path_;
  uint64_t listedId_ = 0;  // the file id its parent's listing gave; 0: none to check
  bool entered_ = true;    // entered from a listing; false: a start folder, reached as named
  bool notAsListed_ = false;
  std::vector<std::wstring> subfolders_;
  std::vector<uint64_t> subfolderIds_;
  std::vector<std::wstring> files_;        // names, in list order
  std::vector<std::wstring> filesFolded_;  // the same, upper-cased
  std::wstring key_;                       // folded path in the store
  bool loop_ = false;  // the same folder as one still being walked above it
  FolderMark mark_;    // its names' hash and file id, taken when it was read
  int idState_ = 0;    // the full identity: 0 not asked yet, 1 known, -1 not available
  FolderId id_;
  mutable std::wstring memoPattern_;
  mutable bool memoValid_ = false;
  mutable std::vector<std::wstring> memoMatches_;
};

using ListingPtr = std::shared_ptr<const FolderListing>;

class FolderStore {
 public:
  FolderStore() = default;
  FolderStore(const FolderStore&) = delete;
  FolderStore& operator=(const FolderStore&) = delete;

  // The listing of a resolved full path: the one still held, or a new read.
  // `listedId` is the file id a listing gave for it (0: none); a start
  // folder is reached as named, links included. Throws WalkError when the
  // folder cannot be read.
  ListingPtr Read(const std::wstring& fullPath, uint64_t listedId, bool start = false);

  // Number of folders actually read from the disk (for tests and benchmarks).
  long ReadCount() const { return reads_; }

  // Workers that list ahead of the walk: a folder they have read is taken
  // from them instead of being read again. Null: every folder is read here.
  void ListAhead(ListerAhead* ahead) { ahead_ = ahead; }

 private:
  friend class FolderListing;
  void Forget(const FolderListing& listing);

  static bool IdOf(FolderListing& listing, FolderId& id);

  std::map<std::wstring, std::weak_ptr<const FolderListing>> held_;  // by folded path
  std::multimap<uint64_t, FolderListing*> liveByNames_;             // listings still held
  long reads_ = 0;
  ListerAhead* ahead_ = nullptr;
};

// The directory list: a current path and its immediate subfolders. Setting
// the path to another folder raises the change that points the file list at
// the same folder.
class FileList;
class DirectoryList {
 public:
  explicit DirectoryList(FolderStore& store) : store_(store) {}
  void FollowedBy(FileList* files) { files_ = files; }

  void SetPath(const std::wstring& text);
  // Moves to a full path exactly as a listing gave it (a subfolder entry, or
  // a folder the list showed before), without resolving it again: the walk
  // enters exactly the folder it listed. Throws the path error when the
  // path is beyond the limit.
  void Enter(const std::wstring& fullPath, uint64_t listedId = 0);
  // Moves to subfolder entry `index`, checked against the id it was listed with.
  void EnterSubfolder(size_t index);
  const std::wstring& Path() const { return path_; }
  int16_t ListCount() const;
  const std::wstring& List(int16_t index) const;
  size_t Count() const;  // the same, without the 16-bit limit
  const std::wstring& Entry(size_t index) const;
  const ListingPtr& Listing() const { return listing_; }

 private:
  FolderStore& store_;
  FileList* files_ = nullptr;
  std::wstring path_;
  ListingPtr listing_;
};

// The file list: the files of one folder whose names match the pattern.
class FileList {
 public:
  explicit FileList(FolderStore& store) : store_(store) {}

  void SetPath(const std::wstring& text);
  void SetPattern(const std::wstring& text) { pattern_ = Pattern(text); }
  const std::wstring& Path() const { return path_; }
  int16_t ListCount() const;
  const std::wstring& List(int16_t index) const;
  size_t Count() const;  // the same, without the 16-bit limit
  const std::wstring& Entry(size_t index) const;

 private:
  friend class DirectoryList;
  void Show(const ListingPtr& listing);
  const std::vector<std::wstring>& Entries() const;

  FolderStore& store_;
  std::wstring path_;
  ListingPtr listing_;
  Pattern pattern_{L"*.*"};
};

}  // namespace trawlbox
