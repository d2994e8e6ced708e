// A found file opened by exactly its listed name, and the actions that go
// through such a handle. Where the exact name is missing the platform falls
// back to a name that differs only in letter case (Wine on a case-sensitive
// Linux folder, Windows on a folder with case sensitivity switched on), so a
// handle opened by name may hold another file. ExactFile opens the name,
// then checks that the folder lists exactly that name (binary, letter case
// included) for the very file the handle holds, and that every folder on the
// way has the listed name; the action then works through the handle, so what
// was checked is what is acted on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tk {

class ExactFile {
 public:
  // Opens path (a full path, plain or in the \\?\ form; any other text is
  // first made full as the platform makes it) with the access, sharing and
  // flags of CreateFileW and checks it. When the open fails the platform's
  // error stands in Error(); when the file opened is not the one listed
  // (another letter case, a link to another name where linksAllowed is
  // false), Error() is ERROR_FILE_NOT_FOUND: the listed file is missing.
  ExactFile(const std::wstring& path, DWORD access, DWORD share, DWORD flags = 0, bool linksAllowed = true);
  ~ExactFile();
  ExactFile(const ExactFile&) = delete;
  ExactFile& operator=(const ExactFile&) = delete;

  explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }
  DWORD Error() const { return error_; }
  // The name it was opened by, in the \\?\ form.
  const std::wstring& OpenedName() const { return opened_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  DWORD error_ = ERROR_SUCCESS;
  std::wstring opened_;
};

// Deletes exactly the listed file, for good, through its handle; false (and
// nothing deleted) when it is missing, read-only, in use or a folder, as
// DeleteFileW. A name that is a link to another name is left alone: on Wine
// the handle would reach the link's target.
bool DeleteExactFile(const std::wstring& path);

// Copies exactly the listed file to target as CopyFileW with fail-if-exists 0
// does: target is named as the platform reads it, a file there is replaced
// (a read-only one or a folder is not), the copy takes the source's
// attributes and last-write time. The bytes are read through the checked
// handle into a new file beside the target, which then takes the target's
// place in one step: a failure leaves any earlier target as it was.
bool CopyExactFile(const std::wstring& source, const std::wstring& target);

// Every byte of exactly the listed file, read through its handle, up to
// limit bytes; false with the error (ERROR_FILE_NOT_FOUND for a missing
// file, ERROR_FILE_TOO_LARGE past the limit) otherwise.
bool ReadExactFile(const std::wstring& path, uint64_t limit, std::vector<uint8_t>& bytes, DWORD& error);

// Whether the text, as the platform reads it, reaches some file (not a
// folder), whichever it may be: exactly the listed one or a twin.
bool ReachesSomeFile(const std::wstring& path);

}  // namespace tk
