#include "trawlbox/folder_list.h"

#include <windows.h>
#include <winternl.h>

#include "automation/automation.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <utility>

namespace trawlbox {

namespace {

const WalkError kOverflow{automation::kOverflow, L"Overflow"};
const WalkError kPathTooLong{automation::kBadFileNameOrNumber, L"Path too long"};
const WalkError kBadIndex{automation::kInvalidPropertyArrayIndex, L"Invalid property array index"};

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

// A folder's full identity, read by its path (the volume's serial number
// and the file index). Under Wine the serial alone costs about as much as
// listing a folder, so it is asked only to confirm a loop the file ids and
// names already point at.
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
    // what is missing here is a folder: "Path not found"
    if (number == automation::kFileNotFound) number = automation::kPathNotFound;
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
    return std::wstring(1, UpperDrive(t[0])) + L":\\";
  }
  if (t.find(L'\0') != std::wstring::npos)
    throw WalkError{automation::kBadFileNameOrNumber, L"Bad file name or number"};
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(t.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
  if (n == 0) throw ErrorFromWin32(GetLastError());
  if (n >= full.size()) throw kPathTooLong;
  full.resize(n);
  // The walk keeps to the classic path limit (the folder and its "\\*" within
  // MAX_PATH): deeper folders raise an error instead of running ever deeper.
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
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
  return bytes + subfolderIds_.capacity() * sizeof(uint64_t);
}

ListingPtr FolderStore::Read(const std::wstring& fullPath, uint64_t listedId, bool start) {
  std::wstring key = FoldCase(fullPath);
  auto it = held_.find(key);
  if (it != held_.end()) {
    if (ListingPtr held = it->second.lock()) return held;
  }
  std::shared_ptr<FolderListing> listing = ahead_ ? ahead_->Take(fullPath) : nullptr;
  const bool readHere = !listing;
  if (readHere) {
    listing = std::make_shared<FolderListing>();
    listing->path_ = fullPath;
    listing->listedId_ = listedId;
    listing->entered_ = !start;
    ReadFolder(*listing, nullptr);
  }
  listing->key_ = key;
  ++reads_;
  // A folder that is one still being walked, reached again through a link
  // the platform does not mark, shows nothing: the walk cannot loop. The
  // listings still held are those of the folders above it; their marks were
  // taken when they were read, so this compares in memory, and only a folder
  // they point at as the same has its volume asked to confirm it.
  auto same = liveByNames_.equal_range(listing->mark_.namesHash);
  for (auto it = same.first; it != same.second && !listing->loop_; ++it) {
    if (!listing->mark_.MaybeSame(it->second->mark_)) continue;
    FolderId mine, theirs;
    if (IdOf(*it->second, theirs) && IdOf(*listing, mine) && mine == theirs) listing->loop_ = true;
  }
  if (listing->loop_) {
    listing->subfolders_.clear();
    listing->subfolderIds_.clear();
    listing->files_.clear();
    listing->filesFolded_.clear();
    listing->memoMatches_.clear();
    listing->memoValid_ = false;
  }
  liveByNames_.emplace(listing->mark_.namesHash, listing.get());
  listing->store_ = this;
  held_[key] = listing;
  if (readHere && ahead_ && !listing->loop_) ahead_->PlanBelow(*listing);
  return listing;
}

void FolderStore::Forget(const FolderListing& listing) {
  auto same = liveByNames_.equal_range(listing.mark_.namesHash);
  for (auto it = same.first; it != same.second; ++it) {
    if (it->second == &listing) {
      liveByNames_.erase(it);
      break;
    }
  }
  auto it = held_.find(listing.key_);
  if (it != held_.end() && it->second.expired()) held_.erase(it);
}

bool FolderStore::IdOf(FolderListing& listing, FolderId& id) {
  if (listing.idState_ == 0) listing.idState_ = IdentityOf(listing.path_, listing.id_) ? 1 : -1;
  id = listing.id_;
  return listing.idState_ == 1;
}

namespace {

// Why a folder could not be opened for listing, in the walk's terms.
SystemFailure OpenFailure(DWORD err, const std::wstring& platformPath) {
  DWORD attrs = GetFileAttributesW(platformPath.c_str());
  const DWORD attrsErr = attrs == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
  // A file is no folder to search.
  if (attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY)) return ErrorFromWin32(ERROR_DIRECTORY);
  // What is missing is a folder.
  if (err == ERROR_FILE_NOT_FOUND) err = ERROR_PATH_NOT_FOUND;
  // A folder removed while it is being opened can be refused as an invalid
  // name (Wine does so when the folder goes between the lookup of its name
  // and the opening). A name that is really invalid is refused as such
  // again; one that is now simply not there is a folder that went.
  if (err == ERROR_INVALID_NAME && (attrsErr == ERROR_FILE_NOT_FOUND || attrsErr == ERROR_PATH_NOT_FOUND))
    err = ERROR_PATH_NOT_FOUND;
  return ErrorFromWin32(err);
}

struct HandleCloser {
  HANDLE h;
  ~HandleCloser() { CloseHandle(h); }
};

// What a listing of so many entries takes, roughly, as its read goes on
// (a file's name is kept three times: as listed, folded, and as a match).
size_t EntryBytes(size_t nameLength, size_t prefixLength, bool folder) {
  return folder ? sizeof(std::wstring) + sizeof(uint64_t) + (prefixLength + nameLength + 1) * sizeof(wchar_t)
                : 3 * (sizeof(std::wstring) + (nameLength + 1) * sizeof(wchar_t));
}

}  // namespace

void ReadFolder(FolderListing& listing, const Pattern* pattern, const ListingFits* fits) {
  const std::wstring& path = listing.path_;
  const bool root = path.size() <= 3;
  const std::wstring platformPath = PlatformPath(path);
  if (listing.entered_) {
    static BeforeEntering none;
    if (const BeforeEntering& hook = automation::Replaceable<BeforeEntering>::current(none)) hook(path);
  }
  // A folder entered from a listing is opened as itself if it has become a
  // link since; a start folder is reached as named.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (listing.entered_ ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = CreateFileW(platformPath.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) throw OpenFailure(GetLastError(), platformPath);
  HandleCloser closer{h};
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) throw ErrorFromWin32(GetLastError());
  if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) throw ErrorFromWin32(ERROR_DIRECTORY);
  // Its file id, through the handle it is listed through: to check it is
  // the folder its parent's listing named, and for the loop check.
  uint64_t fileId = 0;
  {
    IO_STATUS_BLOCK io = {};
    FILE_INTERNAL_INFORMATION internal = {};
    if (NtQueryInformationFile(h, &io, &internal, sizeof internal, FileInternalInformation) >= 0)
      fileId = static_cast<uint64_t>(internal.IndexNumber.QuadPart);
  }
  if (listing.entered_) {
    bool asListed = !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (asListed && listing.listedId_ != 0 && fileId != 0) asListed = fileId == listing.listedId_;
    if (!asListed) {
      // Not the folder that was listed: nothing of it is read.
      listing.notAsListed_ = true;
      return;
    }
  }
  listing.mark_.fileId = fileId;

  std::vector<std::wstring> folders, files;
  std::vector<uint64_t> folderIds;
  const DWORD hiddenOrSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const size_t prefixLength = path.size() + (root ? 0 : 1);
  size_t bytes = sizeof(FolderListing), entries = 0;
  constexpr size_t kBufferBytes = 64 * 1024;
  std::unique_ptr<LONGLONG[]> buffer(new LONGLONG[kBufferBytes / sizeof(LONGLONG)]);
  for (;;) {
    if (!GetFileInformationByHandleEx(h, FileIdBothDirectoryInfo, buffer.get(), kBufferBytes)) {
      const DWORD err = GetLastError();
      // An empty drive root has no "." entry, so there is nothing at all.
      if (err == ERROR_NO_MORE_FILES || err == ERROR_FILE_NOT_FOUND) break;
      throw ErrorFromWin32(err);
    }
    const char* at = reinterpret_cast<const char*>(buffer.get());
    for (;;) {
      const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const wchar_t* name = e->FileName;
      const size_t length = e->FileNameLength / sizeof(wchar_t);
      const DWORD attrs = e->FileAttributes;
      if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
        const bool dots = name[0] == L'.' && (length == 1 || (length == 2 && name[1] == L'.'));
        if (!dots && !(attrs & (hiddenOrSystem | FILE_ATTRIBUTE_REPARSE_POINT))) {
          folders.emplace_back(name, length);
          folderIds.push_back(static_cast<uint64_t>(e->FileId.QuadPart));
          bytes += EntryBytes(length, prefixLength, true);
        }
      } else if (!(attrs & hiddenOrSystem)) {
        files.emplace_back(name, length);
        bytes += EntryBytes(length, 0, false);
      }
      // A worker's read asks its window now and then whether it may go on.
      if (fits && ++entries % 64 == 0 && !(*fits)(bytes)) throw ListingTooLarge();
      if (!e->NextEntryOffset) break;
      at += e->NextEntryOffset;
    }
  }
  if (fits && !(*fits)(bytes)) throw ListingTooLarge();
  // Folders sorted with their ids.
  {
    std::vector<size_t> order(folders.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::vector<std::wstring> folded;
    folded.reserve(folders.size());
    for (const auto& f : folders) folded.push_back(FoldCase(f));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      int c = folded[a].compare(folded[b]);
      return c != 0 ? c < 0 : folders[a] < folders[b];
    });
    const std::wstring prefix = root ? path : path + L"\\";
    listing.subfolders_.reserve(folders.size());
    listing.subfolderIds_.reserve(folders.size());
    for (size_t i : order) {
      listing.subfolders_.push_back(prefix + folders[i]);
      listing.subfolderIds_.push_back(folderIds[i]);
    }
    // FNV-1a over the folded names, folders and files apart.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const std::wstring& name) {
      for (wchar_t c : name) hash = (hash ^ uint64_t(c)) * 1099511628211ull;
      hash = (hash ^ 0xFFFFu) * 1099511628211ull;
    };
    for (size_t i : order) mix(folded[i]);
    hash = (hash ^ 0x1FFFFu) * 1099511628211ull;
    SortByFoldedName(files, &listing.filesFolded_);
    for (const auto& f : listing.filesFolded_) mix(f);
    listing.mark_.namesHash = hash;
  }
  listing.files_.swap(files);
  if (pattern) listing.Matches(*pattern);
}

// ---------------------------------------------------------------------------

void DirectoryList::SetPath(const std::wstring& text) {
  if (listing_ && text == path_) return;
  std::wstring full = ResolveFolderText(text);
  if (listing_ && full == path_) return;
  ListingPtr next = store_.Read(full, 0, true);
  path_ = std::move(full);
  listing_ = std::move(next);
  // The change handler: the file list follows to the same folder.
  if (files_) files_->Show(listing_);
}

void DirectoryList::Enter(const std::wstring& fullPath, uint64_t listedId) {
  if (listing_ && fullPath == path_) return;
  if (fullPath.size() + 2 >= MAX_PATH) throw kPathTooLong;
  ListingPtr next = store_.Read(fullPath, listedId);
  path_ = fullPath;
  listing_ = std::move(next);
  if (files_) files_->Show(listing_);
}

int16_t DirectoryList::ListCount() const {
  return listing_ ? CheckedInt16(static_cast<long long>(listing_->Subfolders().size())) : 0;
}

const std::wstring& DirectoryList::List(int16_t index) const {
  if (index < 0) throw kBadIndex;
  return Entry(static_cast<size_t>(index));
}

size_t DirectoryList::Count() const { return listing_ ? listing_->Subfolders().size() : 0; }

const std::wstring& DirectoryList::Entry(size_t index) const {
  if (!listing_ || index >= listing_->Subfolders().size()) throw kBadIndex;
  return listing_->Subfolders()[index];
}

void DirectoryList::EnterSubfolder(size_t index) {
  const ListingPtr from = listing_;  // the entry's texts stay while it moves
  const std::wstring& path = Entry(index);
  Enter(path, from->SubfolderIds()[index]);
}

void FileList::SetPath(const std::wstring& text) {
  std::wstring full = ResolveFolderText(text);
  if (listing_ && full == path_) return;
  Show(store_.Read(full, 0, true));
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
  if (index < 0) throw kBadIndex;
  return Entry(static_cast<size_t>(index));
}

size_t FileList::Count() const { return Entries().size(); }

const std::wstring& FileList::Entry(size_t index) const {
  const auto& entries = Entries();
  if (index >= entries.size()) throw kBadIndex;
  return entries[index];
}

}  // namespace trawlbox
