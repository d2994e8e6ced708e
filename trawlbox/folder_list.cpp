/*
 * Resolves folder texts to full paths, reads folders into sorted, filtered listings and shows them
 * through a directory list and a file list. A move of the directory list goes through
 * FolderStore::Read, which returns a listing still alive, else takes one from the read-ahead
 * workers, else calls ReadFolder; an attached file list is then handed the same listing. The store
 * keeps only weak references, and a registered listing takes itself out through Forget when it
 * dies, so the store must outlive its listings. The store's maps have no lock, while ReadFolder
 * touches only the listing it fills.
 */
#include "trawlbox/folder_list.h"

#include <windows.h>

#include "automation/automation.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace trawlbox {

namespace {

const WalkError kOverflow{6, L"Overflow"};
const WalkError kPathTooLong{52, L"Path too long"};
const WalkError kBadIndex{381, L"Invalid property array index"};

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
wchar_t UpperDrive(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c; }

// Entries are ordered by their upper-cased names, ties by the names as they are.
void SortByFoldedName(std::vector<std::wstring>& names, std::vector<std::wstring>* foldedOut) {
  std::vector<std::wstring> folded;
  folded.reserve(names.size());
  for (const auto& n : names) folded.push_back(FoldCase(n));
  // Indices are sorted instead of the names, so one permutation reorders both vectors: {"b", "A"}
  // folds to {"B", "A"} and gives the order 1, 0.
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    int c = folded[a].compare(folded[b]);
    return c != 0 ? c < 0 : names[a] < names[b];
  });
  std::vector<std::wstring> sortedNames, sortedFolded;
  sortedNames.reserve(names.size());
  if (foldedOut) sortedFolded.reserve(names.size());
  for (size_t i : order) {
    sortedNames.push_back(std::move(names[i]));
    if (foldedOut) sortedFolded.push_back(std::move(folded[i]));
  }
  names.swap(sortedNames);
  if (foldedOut) foldedOut->swap(sortedFolded);
}

bool IdentityOf(const std::wstring& path, FolderId& id) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Sharing everything lets
  // others rename or delete the folder meanwhile.
  HANDLE h = CreateFileW(PlatformPath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok) return false;
  id.volume = info.dwVolumeSerialNumber;
  id.high = info.nFileIndexHigh;
  id.low = info.nFileIndexLow;
  return true;
}

}  // namespace

int16_t CheckedInt16(long long value) {
  if (value < -32768 || value > 32767) throw kOverflow;
  return static_cast<int16_t>(value);
}

SystemFailure ErrorFromWin32(unsigned long code) {
  SystemFailure failure;
  failure.code = code;
  if (code == ERROR_FILENAME_EXCED_RANGE) {
    static_cast<WalkError&>(failure) = kPathTooLong;
  } else {
    long number = automation::NumberFromWin32(code);
    if (number == 53) number = 76;  // what is missing here is a folder: "Path not found"
    failure.number = number;
    failure.description = automation::StandardText(number);
  }
  return failure;
}

std::wstring ResolveFolderText(const std::wstring& text) {
  std::wstring t(text);
  while (!t.empty() && (t.back() == L' ' || t.back() == L'\t')) t.pop_back();
  if (t.empty()) throw ErrorFromWin32(ERROR_PATH_NOT_FOUND);
  // A drive alone, with or without its backslash, means that drive's root.
  if ((t.size() == 2 || (t.size() == 3 && (t[2] == L'\\' || t[2] == L'/'))) &&
      IsDriveLetter(t[0]) && t[1] == L':') {
    // GetFullPathNameW would take a bare "C:" as the current folder on that drive, hence the root
    // is built by hand.
    return std::wstring(1, UpperDrive(t[0])) + L":\\";
  }
  // c_str() would end at an embedded null, and the call below would resolve just the part before
  // it.
  if (t.find(L'\0') != std::wstring::npos) throw WalkError{52, L"Bad file name or number"};
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(t.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
  if (n == 0) throw ErrorFromWin32(GetLastError());
  // On success n leaves out the terminator; when the buffer is too small it is the size needed,
  // terminator included, so n >= size means the path did not fit.
  if (n >= full.size()) throw kPathTooLong;
  full.resize(n);
  // The walk keeps to the classic path limit (the folder and its "\\*" within
  // MAX_PATH): deeper folders raise an error instead of running ever deeper.
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  // With MAX_PATH at 260, a path of 257 characters passes (259) and one of 258 is refused (260).
  if (full.size() + 2 >= MAX_PATH) throw kPathTooLong;
  if (full.size() >= 2 && full[1] == L':') full[0] = UpperDrive(full[0]);
  return full;
}

std::wstring PlatformPath(const std::wstring& full) {
  if (full.size() >= 2 && full[1] == L':') return L"\\\\?\\" + full;
  if (full.size() > 2 && full[0] == L'\\' && full[1] == L'\\' && full[2] != L'?' && full[2] != L'.')
    return L"\\\\?\\UNC\\" + full.substr(2);
  return full;  // already a device or verbatim path
}

// ---------------------------------------------------------------------------

FolderListing::~FolderListing() {
  // store_ is set only when FolderStore::Read registers the listing. One that a worker prepared
  // and nobody took has none, so destroying it on a worker thread leaves the store's unlocked maps
  // alone.
  if (store_) store_->Forget(*this);
}

// Only the latest pattern's result is kept, so a call with another pattern rewrites the vector
// that an earlier returned reference points to. files_ and filesFolded_ run in parallel: the
// folded name is tested and the name as listed is returned.
const std::vector<std::wstring>& FolderListing::Matches(const Pattern& pattern) const {
  if (!memoValid_ || memoPattern_ != pattern.Text()) {
    memoMatches_.clear();
    for (size_t i = 0; i < files_.size(); ++i)
      if (pattern.MatchesFolded(filesFolded_[i])) memoMatches_.push_back(files_[i]);
    memoPattern_ = pattern.Text();
    memoValid_ = true;
  }
  return memoMatches_;
}

size_t FolderListing::Bytes() const {
  size_t bytes = sizeof(FolderListing);
  using Texts = const std::vector<std::wstring>;
  for (Texts* v : {&subfolders_, &files_, &filesFolded_, static_cast<Texts*>(&memoMatches_)})
    for (const auto& s : *v) bytes += sizeof(std::wstring) + s.capacity() * sizeof(wchar_t);
  return bytes;
}

ListingPtr FolderStore::Read(const std::wstring& fullPath) {
  std::wstring key = FoldCase(fullPath);
  auto it = held_.find(key);
  if (it != held_.end()) {
    if (ListingPtr held = it->second.lock()) return held;
  }
  // Take may wait for a worker or rethrow the error of its read. If reading throws, nothing has
  // been registered yet.
  std::shared_ptr<FolderListing> listing = ahead_ ? ahead_->Take(fullPath) : nullptr;
  const bool readHere = !listing;
  if (readHere) {
    listing = std::make_shared<FolderListing>();
    listing->path_ = fullPath;
    ReadFolder(*listing, nullptr);
  }
  listing->key_ = key;
  ++reads_;
  // A folder that is one still being walked, reached again through a link
  // the platform does not mark, shows nothing: the walk cannot loop.
  auto same = liveByNames_.equal_range(listing->namesHash_);
  // Equal hashes only pick candidates: two folders that each hold just "readme.txt" share one.
  // Volume and file index decide, and if either identity cannot be had, the pair does not count as
  // a loop.
  for (auto it = same.first; it != same.second && !listing->loop_; ++it) {
    FolderId mine, theirs;
    if (IdOf(*it->second, theirs) && IdOf(*listing, mine) && !(mine < theirs) && !(theirs < mine))
      listing->loop_ = true;
  }
  if (listing->loop_) {
    listing->subfolders_.clear();
    listing->files_.clear();
    listing->filesFolded_.clear();
    // A worker's listing arrives with its matches already found, so they have to go as well as
    // files_.
    listing->memoMatches_.clear();
    listing->memoValid_ = false;
  }
  liveByNames_.emplace(listing->namesHash_, listing.get());
  listing->store_ = this;
  held_[key] = listing;
  // Below a folder that a worker read, planning is the worker's part.
  if (readHere && ahead_ && !listing->loop_) ahead_->PlanBelow(*listing);
  return listing;
}

void FolderStore::Forget(const FolderListing& listing) {
  auto same = liveByNames_.equal_range(listing.namesHash_);
  for (auto it = same.first; it != same.second; ++it) {
    if (it->second == &listing) {
      liveByNames_.erase(it);
      break;
    }
  }
  // When the destructor runs the last owner is gone, so the listing's own entry has expired. A
  // live entry under this key belongs to a later read and must stay.
  auto it = held_.find(listing.key_);
  if (it != held_.end() && it->second.expired()) held_.erase(it);
}

bool FolderStore::IdOf(FolderListing& listing, FolderId& id) {
  if (listing.idState_ == 0) listing.idState_ = IdentityOf(listing.path_, listing.id_) ? 1 : -1;
  id = listing.id_;
  return listing.idState_ == 1;
}

void ReadFolder(FolderListing& listing, const Pattern* pattern) {
  const std::wstring& path = listing.path_;
  // A root such as "C:\" keeps its backslash and needs only "*"; "C:\Data" gets "\*".
  const bool root = path.size() <= 3;
  const std::wstring platformPath = PlatformPath(path);
  std::wstring query = platformPath + (root ? L"*" : L"\\*");
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileExW(query.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    DWORD attrs = GetFileAttributesW(platformPath.c_str());
    const DWORD attrsErr = attrs == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    if (attrs != INVALID_FILE_ATTRIBUTES) {
      // An empty drive root has no "." entry, so nothing at all is found.
      if ((attrs & FILE_ATTRIBUTE_DIRECTORY) && (err == ERROR_FILE_NOT_FOUND || err == ERROR_NO_MORE_FILES))
        return;
      // A file is no folder to search.
      if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) throw ErrorFromWin32(ERROR_DIRECTORY);
    }
    // A folder removed while it is being opened for listing can be refused as
    // an invalid name (Wine does so when the folder goes between the lookup
    // of its name and the opening). A name that is really invalid is refused
    // as such again; one that is now simply not there is a folder that went.
    if (err == ERROR_INVALID_NAME && (attrsErr == ERROR_FILE_NOT_FOUND || attrsErr == ERROR_PATH_NOT_FOUND))
      err = ERROR_PATH_NOT_FOUND;
    throw ErrorFromWin32(err);
  }
  std::vector<std::wstring> folders, files;
  const DWORD hiddenOrSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (;;) {
    const wchar_t* name = fd.cFileName;
    const DWORD attrs = fd.dwFileAttributes;
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
      // Only "." and ".." are skipped; a folder really named "..." stays.
      bool dots = name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
      if (!dots && !(attrs & (hiddenOrSystem | FILE_ATTRIBUTE_REPARSE_POINT))) folders.emplace_back(name);
    } else if (!(attrs & hiddenOrSystem)) {
      files.emplace_back(name);
    }
    if (!FindNextFileW(h, &fd)) {
      // Read before FindClose can change it. An error in mid-listing throws, so a partial listing
      // is never passed off as a whole one.
      DWORD err = GetLastError();
      FindClose(h);
      if (err != ERROR_NO_MORE_FILES) throw ErrorFromWin32(err);
      break;
    }
  }
  SortByFoldedName(folders, nullptr);
  SortByFoldedName(files, &listing.filesFolded_);
  const std::wstring prefix = root ? path : path + L"\\";
  // FNV-1a over the folded names, folders and files apart.
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](const std::wstring& name) {
    for (wchar_t c : name) hash = (hash ^ uint64_t(c)) * 1099511628211ull;
    // 0xFFFF closes each name, so that "AB", "C" and "A", "BC" feed the hash differently.
    hash = (hash ^ 0xFFFFu) * 1099511628211ull;
  };
  listing.subfolders_.reserve(folders.size());
  for (auto& f : folders) {
    mix(FoldCase(f));
    listing.subfolders_.push_back(prefix + f);
  }
  // 0x1FFFF lies outside a 16-bit wchar_t and so marks where the folders end: a folder "X" and a
  // file "X" feed the hash differently.
  hash = (hash ^ 0x1FFFFu) * 1099511628211ull;
  for (const auto& f : listing.filesFolded_) mix(f);
  listing.namesHash_ = hash;
  listing.files_.swap(files);
  // A worker passes the pattern so that the matching is done before the walk asks; FileList finds
  // the memo ready if its pattern text is the same.
  if (pattern) listing.Matches(*pattern);
}

// ---------------------------------------------------------------------------

void DirectoryList::SetPath(const std::wstring& text) {
  if (listing_ && text == path_) return;
  std::wstring full = ResolveFolderText(text);
  if (listing_ && full == path_) return;
  // Read may throw; path_ and listing_ change only after it, so a failed move leaves the list on
  // its old folder.
  ListingPtr next = store_.Read(full);
  path_ = std::move(full);
  listing_ = std::move(next);
  // The change handler: the file list follows to the same folder.
  if (files_) files_->Show(listing_);
}

void DirectoryList::Enter(const std::wstring& fullPath) {
  if (listing_ && fullPath == path_) return;
  // ResolveFolderText, which applies this limit for SetPath, is not called here.
  if (fullPath.size() + 2 >= MAX_PATH) throw kPathTooLong;
  ListingPtr next = store_.Read(fullPath);
  path_ = fullPath;
  listing_ = std::move(next);
  if (files_) files_->Show(listing_);
}

int16_t DirectoryList::ListCount() const {
  return listing_ ? CheckedInt16(static_cast<long long>(listing_->Subfolders().size())) : 0;
}

const std::wstring& DirectoryList::List(int16_t index) const {
  if (!listing_ || index < 0 || static_cast<size_t>(index) >= listing_->Subfolders().size())
    throw kBadIndex;
  return listing_->Subfolders()[index];
}

void FileList::SetPath(const std::wstring& text) {
  std::wstring full = ResolveFolderText(text);
  if (listing_ && full == path_) return;
  Show(store_.Read(full));
}

void FileList::Show(const ListingPtr& listing) {
  listing_ = listing;
  path_ = listing ? listing->Path() : std::wstring();
}

const std::vector<std::wstring>& FileList::Entries() const {
  static const std::vector<std::wstring> none;
  return listing_ ? listing_->Matches(pattern_) : none;
}

// Counts matches, not files: 40000 files of which 10 match give 10, while 32768 matches raise the
// overflow error.
int16_t FileList::ListCount() const {
  return CheckedInt16(static_cast<long long>(Entries().size()));
}

const std::wstring& FileList::List(int16_t index) const {
  const auto& entries = Entries();
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) throw kBadIndex;
  return entries[index];
}

}  // namespace trawlbox
