// Found files opened by exactly their listed names and checked, and the
// delete, copy and read that go through such a handle.
#include "toolkit/exact_file.h"

#include <winternl.h>

#include <algorithm>
#include <cwctype>

#include "toolkit/exact_path.h"

namespace tk {
namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A full path cut into its root, in the \\?\ form ("\\?\C:\" or
// "\\?\UNC\server\share\"), and the names below it.
struct Split {
  bool ok = false;
  std::wstring root;
  std::vector<std::wstring> names;
};

// The names of text from at, cut at separators. A plain path has "." and
// ".." resolved and empty names dropped, as the platform does; a \\?\ path is
// taken as it stands, and an empty name in it names nothing.
bool cutNames(const std::wstring& text, size_t at, bool literal, std::vector<std::wstring>& names) {
  std::wstring name;
  for (size_t i = at; i <= text.size(); ++i) {
    if (i < text.size() && !(literal ? text[i] == L'\\' : isSeparator(text[i]))) {
      name += text[i];
      continue;
    }
    if (literal) {
      if (name.empty() && i < text.size()) return false;
      if (!name.empty()) names.push_back(name);
    } else if (name == L"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != L".") {
      names.push_back(name);
    }
    name.clear();
  }
  return true;
}

// Server and share of "server\share\..." from at; at moves past them.
bool shareRoot(const std::wstring& text, size_t& at, bool literal, std::wstring& root) {
  auto sep = [&](wchar_t c) { return literal ? c == L'\\' : isSeparator(c); };
  std::wstring server, share;
  while (at < text.size() && !sep(text[at])) server += text[at++];
  while (at < text.size() && sep(text[at])) ++at;
  while (at < text.size() && !sep(text[at])) share += text[at++];
  if (server.empty() || share.empty()) return false;
  root = L"\\\\?\\UNC\\" + server + L"\\" + share + L"\\";
  return true;
}

Split splitFull(const std::wstring& text) {
  Split s;
  size_t at = 0;
  bool literal = false;
  if (text.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    at = 8;
    literal = true;
    if (!shareRoot(text, at, true, s.root)) return s;
  } else if (text.compare(0, 4, L"\\\\?\\") == 0) {
    if (!(text.size() >= 7 && iswalpha(text[4]) && text[5] == L':' && text[6] == L'\\')) return s;
    s.root = text.substr(0, 7);
    at = 7;
    literal = true;
  } else if (text.size() >= 3 && iswalpha(text[0]) && text[1] == L':' && isSeparator(text[2])) {
    s.root = L"\\\\?\\" + text.substr(0, 2) + L"\\";
    at = 3;
  } else if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
    if (text.size() >= 3 && (text[2] == L'?' || text[2] == L'.') && (text.size() == 3 || isSeparator(text[3])))
      return s;  // a device or another namespace: no file of a folder
    at = 2;
    if (!shareRoot(text, at, false, s.root)) return s;
  } else {
    return s;
  }
  s.ok = cutNames(text, at, literal, s.names);
  return s;
}

// A full path as it stands; any other text made full as the platform makes it.
Split split(const std::wstring& text) {
  Split s = splitFull(text);
  if (s.ok || text.empty()) return s;
  std::vector<wchar_t> full(MAX_PATH);
  DWORD n = GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n + 1);
    n = GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (n == 0 || n >= full.size()) return s;
  const std::wstring made(full.data(), n);
  return made == text ? s : splitFull(made);
}

std::wstring joined(const Split& s, size_t count) {
  std::wstring path = s.root;
  for (size_t i = 0; i < count; ++i) path += (i ? L"\\" : L"") + s.names[i];
  return path;
}

uint64_t fileIndex(const BY_HANDLE_FILE_INFORMATION& info) {
  return (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

using QueryDirectory = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                        FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING, BOOLEAN);
constexpr int kIdBothDirectoryInformation = 37;  // FileIdBothDirectoryInformation

QueryDirectory queryDirectory() {
  static const QueryDirectory query = reinterpret_cast<QueryDirectory>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryDirectoryFile")));
  return query;
}

// Whether the open folder lists exactly name (binary: letter case, trailing
// dots and blanks counting) for the file of the index, among the entries
// that match mask (every entry when mask is null).
bool listsExactly(QueryDirectory query, HANDLE dir, PUNICODE_STRING mask, const std::wstring& name,
                  uint64_t index) {
  std::vector<ULONGLONG> buffer(64 * 1024 / sizeof(ULONGLONG));  // entries are 8-byte aligned
  for (BOOLEAN first = TRUE;; first = FALSE) {
    IO_STATUS_BLOCK io = {};
    // A handle is a folder's own listing: its mask is the one of the first
    // call, which starts again from the top.
    const NTSTATUS status =
        query(dir, nullptr, nullptr, nullptr, &io, buffer.data(), static_cast<ULONG>(buffer.size() * 8),
              static_cast<FILE_INFORMATION_CLASS>(kIdBothDirectoryInformation), FALSE, first ? mask : nullptr, first);
    if (status != 0) return false;  // no more entries, or none at all
    const BYTE* at = reinterpret_cast<const BYTE*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      if (entry->FileNameLength == name.size() * sizeof(wchar_t) &&
          name.compare(0, name.size(), entry->FileName, name.size()) == 0 &&
          uint64_t(entry->FileId.QuadPart) == index)
        return true;
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

// Whether the folder lists exactly name for the file of the volume and
// index. The folder is asked for that name first: where it compares names
// without letter case it gives every twin, and the loop picks the one spelt
// exactly. A name the folder does not give so (Wine gives none for a device
// name such as "nul.txt") is looked for among all its entries.
bool listsExactly(const std::wstring& folder, const std::wstring& name, DWORD volume, uint64_t index) {
  const QueryDirectory query = queryDirectory();
  if (!query || name.size() > 32767) return false;
  bool found = false;
  for (bool masked : {true, false}) {
    HANDLE dir = CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(dir, &info) && info.dwVolumeSerialNumber == volume) {
      UNICODE_STRING mask;
      mask.Buffer = const_cast<PWSTR>(name.c_str());
      mask.Length = mask.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
      found = listsExactly(query, dir, masked ? &mask : nullptr, name, index);
    }
    CloseHandle(dir);
    if (found) break;
  }
  return found;
}

// The path of what the handle holds, below its volume, as the file system
// names it (the real letter case; on Wine a link resolved to its target).
// The volume's own name is asked for too, and dropped: Wine gives no name
// below the volume alone for a name such as "nul.txt".
bool finalNames(HANDLE h, std::vector<std::wstring>& names) {
  for (DWORD flags : {DWORD(FILE_NAME_NORMALIZED | VOLUME_NAME_DOS), DWORD(FILE_NAME_OPENED | VOLUME_NAME_DOS),
                      DWORD(FILE_NAME_NORMALIZED | VOLUME_NAME_NONE)}) {
    std::vector<wchar_t> path(MAX_PATH);
    DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), flags);
    if (n >= path.size()) {
      path.resize(n + 1);
      n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), flags);
    }
    if (n == 0 || n >= path.size()) continue;
    const std::wstring final(path.data(), n);
    if (flags & VOLUME_NAME_NONE) {
      names.clear();
      return cutNames(final, 0, false, names);
    }
    Split s = splitFull(final);
    if (!s.ok) continue;
    names = std::move(s.names);
    return true;
  }
  return false;
}

// A name as a final path may give it: Wine drops trailing dots and blanks
// there. Twins that differ only so are told apart by the \\?\ open itself.
std::wstring withoutTrailing(std::wstring name) {
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
  return name;
}

// Each folder on the way is listed in its parent by exactly its name, for the
// very folder that name opens (a twin of another letter case has another id).
bool foldersListedExactly(const Split& s) {
  for (size_t i = 0; i + 1 < s.names.size(); ++i) {
    HANDLE dir = CreateFileW(joined(s, i + 1).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool folder = GetFileInformationByHandle(dir, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(dir);
    if (!folder || !listsExactly(joined(s, i), s.names[i], info.dwVolumeSerialNumber, fileIndex(info))) return false;
  }
  return true;
}

// The handle holds the listed file: a file, listed in its folder by exactly
// the last name, in folders of exactly the listed names (and, where links
// are not allowed, by that last name itself rather than by a link's target).
bool holdsListedFile(HANDLE h, const Split& s, bool linksAllowed) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  const size_t n = s.names.size();
  if (!listsExactly(joined(s, n - 1), s.names.back(), info.dwVolumeSerialNumber, fileIndex(info))) return false;
  std::vector<std::wstring> names;
  const bool final = finalNames(h, names) && names.size() >= n;
  auto finalHas = [&](size_t i) { return withoutTrailing(names[names.size() - n + i]) == withoutTrailing(s.names[i]); };
  if (!linksAllowed && !(final && finalHas(n - 1))) return false;
  bool folders = final;
  for (size_t i = 0; folders && i + 1 < n; ++i) folders = finalHas(i);
  // A folder link on the way (a user folder of a Wine prefix, a linked
  // share) makes the final path name the link's target: then each folder is
  // checked in its parent's listing instead.
  return folders || foldersListedExactly(s);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The text as the platform reads a target name (GetFullPathNameW), or empty.
std::wstring fullName(const std::wstring& text) {
  std::vector<wchar_t> full(MAX_PATH);
  DWORD n = GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n + 1);
    n = GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  return n == 0 || n >= full.size() ? std::wstring() : std::wstring(full.data(), n);
}

// The file an existing target really is (a link's target), by its DOS name.
std::wstring resolvedTarget(const std::wstring& target) {
  HANDLE h = CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return target;
  std::vector<wchar_t> path(MAX_PATH);
  DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
  if (n >= path.size()) {
    path.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
  }
  CloseHandle(h);
  return n == 0 || n >= path.size() ? target : std::wstring(path.data(), n);
}

std::wstring lastNameFolded(const std::wstring& path) {
  const size_t at = path.find_last_of(L"\\/");
  std::wstring name = withoutTrailing(at == std::wstring::npos ? path : path.substr(at + 1));
  CharUpperBuffW(&name[0], static_cast<DWORD>(name.size()));
  return name;
}

std::wstring folderOf(const std::wstring& path) {
  const size_t at = path.find_last_of(L"\\/");
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

// Writes every byte of source into the open file out.
bool copyBytes(HANDLE source, HANDLE out) {
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
    if (got == 0) return true;
    DWORD put = 0;
    if (!WriteFile(out, buffer.data(), got, &put, nullptr) || put != got) return false;
  }
}

}  // namespace

ExactFile::ExactFile(const std::wstring& path, DWORD access, DWORD share, DWORD flags, bool linksAllowed) {
  const Split s = split(path);
  if (!s.ok || s.names.empty()) {
    error_ = path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    return;
  }
  opened_ = joined(s, s.names.size());
  HANDLE h = CreateFileW(opened_.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = GetLastError();
    return;
  }
  if (!holdsListedFile(h, s, linksAllowed)) {
    CloseHandle(h);
    error_ = ERROR_FILE_NOT_FOUND;
    return;
  }
  handle_ = h;
}

ExactFile::~ExactFile() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool DeleteExactFile(const std::wstring& path) {
  // The share of DeleteFileW; the link itself where the platform opens links.
  ExactFile file(path, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, FILE_FLAG_OPEN_REPARSE_POINT,
                 false);
  if (!file) {
    SetLastError(file.Error());
    return false;
  }
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(file.Handle(), FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

bool CopyExactFile(const std::wstring& source, const std::wstring& target) {
  // Others may go on reading and writing the source, as under CopyFileW, but
  // not delete or rename it while it is copied.
  ExactFile from(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_SEQUENTIAL_SCAN);
  if (!from) {
    SetLastError(from.Error());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(from.Handle(), &info)) return false;

  // The target as CopyFileW reads it; a device or another namespace is no
  // file beside which a copy could be made.
  std::wstring replaced = fullName(target);
  if (replaced.empty() || replaced.compare(0, 4, L"\\\\.\\") == 0 || replaced.compare(0, 4, L"\\\\?\\") == 0) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const DWORD existing = GetFileAttributesW(replaced.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES) {
    // CopyFileW refuses a folder and a read-only file (a rename over it would
    // replace it on Wine), and writes through a link into its target.
    if (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    // A link (a final name other than its own) is written through, into
    // the file it names; Wine's final names drop trailing dots and blanks,
    // so only the last name tells a link apart.
    const std::wstring real_name = resolvedTarget(replaced);
    if (lastNameFolded(real_name) != lastNameFolded(replaced)) replaced = real_name;
    const DWORD real = GetFileAttributesW(replaced.c_str());
    if (real != INVALID_FILE_ATTRIBUTES && (real & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }

  // A new file of a name of its own beside the target.
  wchar_t scratch[MAX_PATH + 16] = {};
  const std::wstring folder = folderOf(replaced);
  if (folder.empty() || !GetTempFileNameW(folder.c_str(), L"dvc", 0, scratch)) return false;
  HANDLE out = CreateFileW(scratch, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool done = out != INVALID_HANDLE_VALUE && copyBytes(from.Handle(), out);
  if (out != INVALID_HANDLE_VALUE) {
    if (done) SetFileTime(out, nullptr, nullptr, &info.ftLastWriteTime);
    done = CloseHandle(out) && done;
  }
  const DWORD kept = info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (done && kept) SetFileAttributesW(scratch, kept);
  done = done && MoveFileExW(scratch, replaced.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!done) {
    const DWORD error = GetLastError();
    SetFileAttributesW(scratch, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(scratch);
    SetLastError(error);
  }
  return done;
}

bool ReadExactFile(const std::wstring& path, uint64_t limit, std::vector<uint8_t>& bytes, DWORD& error) {
  bytes.clear();
  ExactFile file(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_SEQUENTIAL_SCAN);
  if (!file) {
    error = file.Error();
    return false;
  }
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.Handle(), &size)) {
    error = GetLastError();
    return false;
  }
  if (uint64_t(size.QuadPart) > limit) {
    error = ERROR_FILE_TOO_LARGE;
    return false;
  }
  try {
    bytes.resize(static_cast<size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  size_t at = 0;
  while (at < bytes.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1 << 20));
    if (!ReadFile(file.Handle(), bytes.data() + at, want, &got, nullptr)) {
      error = GetLastError();
      return false;
    }
    if (got == 0) break;  // the file shrank meanwhile
    at += got;
  }
  bytes.resize(at);
  error = ERROR_SUCCESS;
  return true;
}

bool ReachesSomeFile(const std::wstring& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(ExactPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace tk
