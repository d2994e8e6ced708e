// Pages: the file (or a buffer) cut into pages, the header page decoded.
#include <cerrno>
#include <cstring>

#include "jet/core.h"
#include "jet/platform.h"

namespace jet::detail {

namespace {

class FileSource : public Source {
 public:
  FileSource(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
  ~FileSource() override { std::fclose(file_); }
  uint64_t size() const override { return size_; }
  void read(uint64_t offset, uint8_t* out, size_t length) override {
    if (offset > size_ || length > size_ - offset)
      damaged("a page lies beyond the end of the file");
    if (offset != position_) {
#ifdef _WIN32
      int rc = _fseeki64(file_, int64_t(offset), SEEK_SET);
#else
      int rc = fseeko(file_, off_t(offset), SEEK_SET);
#endif
      if (rc != 0) throw Error(Error::Kind::Io, "cannot seek in the file");
    }
    if (std::fread(out, 1, length, file_) != length) {
      position_ = UINT64_MAX;
      throw Error(Error::Kind::Io, "cannot read the file");
    }
    position_ = offset + length;
  }

 private:
  std::FILE* file_;
  uint64_t size_;
  uint64_t position_ = 0;
};

class MemorySource : public Source {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  void read(uint64_t offset, uint8_t* out, size_t length) override {
    if (offset > bytes_.size() || length > bytes_.size() - offset)
      damaged("a page lies beyond the end of the file");
    std::memcpy(out, bytes_.data() + offset, length);
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

// Only a regular file is a database file. A folder, a device or a pipe is
// refused before anything is read from it (opening a pipe must not wait for
// a writer either).
[[noreturn]] void not_regular(bool folder) {
  throw Error(Error::Kind::NotFound, folder ? "cannot open the file: it is a folder"
                                            : "cannot open the file: it is not a regular file (a device or a pipe)");
}

std::unique_ptr<Source> open_file_source(const std::string& path) {
#ifdef _WIN32
  // Wide open, so that paths outside the ANSI code page work.
  std::u16string wide = from_utf8(path);
  const wchar_t* name = reinterpret_cast<const wchar_t*>(wide.c_str());
  std::FILE* file = _wfopen(name, L"rb");
  if (!file) {
    const int e = errno;
    // A folder does not open as a file at all; say what it is.
    const DWORD attributes = GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) not_regular(true);
    throw Error(Error::Kind::NotFound, std::string("cannot open the file: ") + std::strerror(e));
  }
  struct _stat64 st;
  if (_fstat64(_fileno(file), &st) != 0 || !(st.st_mode & _S_IFREG)) {
    std::fclose(file);
    not_regular((st.st_mode & _S_IFDIR) != 0);
  }
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    throw Error(Error::Kind::NotFound, std::string("cannot open the file: ") + std::strerror(errno));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    not_regular(folder);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    throw Error(Error::Kind::Io, "cannot read the file");
  }
#endif
#ifdef _WIN32
  _fseeki64(file, 0, SEEK_END);
  int64_t end = _ftelli64(file);
#else
  fseeko(file, 0, SEEK_END);
  int64_t end = ftello(file);
#endif
  if (end < 0) {
    std::fclose(file);
    throw Error(Error::Kind::Io, "cannot read the file");
  }
  std::rewind(file);
  return std::make_unique<FileSource>(file, uint64_t(end));
}

std::unique_ptr<Source> memory_source(std::vector<uint8_t> bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

#ifdef _WIN32
namespace {

// Pages read at their offsets through a duplicate of an open file handle.
class HandleSource : public Source {
 public:
  HandleSource(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  ~HandleSource() override { CloseHandle(file_); }
  uint64_t size() const override { return size_; }
  void read(uint64_t offset, uint8_t* out, size_t length) override {
    if (offset > size_ || length > size_ - offset)
      damaged("a page lies beyond the end of the file");
    while (length > 0) {
      OVERLAPPED at = {};
      at.Offset = DWORD(offset);
      at.OffsetHigh = DWORD(offset >> 32);
      const DWORD want = length > 0x100000 ? 0x100000 : DWORD(length);
      DWORD got = 0;
      if (!ReadFile(file_, out, want, &got, &at) || got == 0) throw Error(Error::Kind::Io, "cannot read the file");
      offset += got;
      out += got;
      length -= got;
    }
  }

 private:
  HANDLE file_;
  uint64_t size_;
};

}  // namespace

std::unique_ptr<Source> handle_source(void* file) {
  HANDLE own = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), HANDLE(file), GetCurrentProcess(), &own, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    throw Error(Error::Kind::NotFound, "cannot open the file");
  BY_HANDLE_FILE_INFORMATION info = {};
  LARGE_INTEGER size = {};
  if (!GetFileInformationByHandle(own, &info) || GetFileType(own) != FILE_TYPE_DISK) {
    CloseHandle(own);
    not_regular(false);
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    CloseHandle(own);
    not_regular(true);
  }
  if (!GetFileSizeEx(own, &size) || size.QuadPart < 0) {
    CloseHandle(own);
    throw Error(Error::Kind::Io, "cannot read the file");
  }
  return std::make_unique<HandleSource>(own, uint64_t(size.QuadPart));
}
#endif

Pager::Pager(std::unique_ptr<Source> source) : source_(std::move(source)) {
  const uint64_t size = source_->size();
  uint8_t head[header::masked + header::masked_length] = {};
  if (size < sizeof head) {
    throw Error(Error::Kind::NotDatabase, "not an Access database (the file is too small)");
  }
  source_->read(0, head, sizeof head);
  if (head[0] != 0 || head[1] != 1 || head[2] != 0 || head[3] != 0) {
    throw Error(Error::Kind::NotDatabase, "not an Access database");
  }
  if (std::memcmp(head + header::magic, header::ace_magic, header::magic_length) == 0) {
    throw Error(Error::Kind::Unsupported, "Access 2007 and later databases are not supported");
  }
  if (std::memcmp(head + header::magic, header::jet_magic, header::magic_length) != 0) {
    throw Error(Error::Kind::NotDatabase, "not an Access database");
  }
  const uint8_t version = head[header::version];
  switch (version) {
    case header::version_jet3: info_.format = Format::Jet3; info_.page_size = jet3_layout.page_size; break;
    case header::version_jet4: info_.format = Format::Jet4; info_.page_size = jet4_layout.page_size; break;
    default:
      throw Error(Error::Kind::Unsupported, "unknown database version: the header's version byte is " +
                                                std::to_string(version) + " (Jet 3 files have 0, Jet 4 files 1)");
  }
  const auto mask = header::mask();
  for (size_t i = 0; i < header::masked_length; ++i) head[header::masked + i] ^= mask[i];
  Bytes h(head, sizeof head);
  const bool jet4 = info_.format == Format::Jet4;
  info_.code_page = h.u16(header::code_page);
  info_.sort_order = jet4 ? h.u16(header::sort_order_jet4) : h.u16(header::sort_order_jet3);
  if (h.u32(header::database_key) != 0) {
    throw Error(Error::Kind::Protected, "the database is encrypted");
  }
  // The database password: Jet 4 additionally masks it with the creation
  // date's whole days, four bytes repeated.
  uint8_t date_mask[4] = {0, 0, 0, 0};
  if (jet4) {
    double created;
    uint64_t raw = h.u64(header::created_jet4);
    std::memcpy(&created, &raw, sizeof created);
    int32_t days = (created > -2147483648.0 && created < 2147483648.0) ? int32_t(created) : 0;
    for (int i = 0; i < 4; ++i) date_mask[i] = uint8_t(uint32_t(days) >> (8 * i));
  }
  const size_t password_length = jet4 ? header::password_length_jet4 : header::password_length_jet3;
  for (size_t i = 0; i < password_length; ++i) {
    if ((h.u8(header::password + i) ^ date_mask[i % 4]) != 0) {
      // A version byte that names the other format unmasks the password
      // block wrongly; say so when the pages are laid out as the other one.
      if (laid_out_as_other_format()) {
        throw Error(Error::Kind::Damaged,
                    std::string("damaged database: the header's version byte is ") + std::to_string(version) +
                        (jet4 ? " (Jet 4), but the pages are laid out as Jet 3's (version byte 0)"
                              : " (Jet 3), but the pages are laid out as Jet 4's (version byte 1)"));
      }
      throw Error(Error::Kind::Protected, "the database is protected by a password");
    }
  }
  if (size < info_.page_size * 3ull) damaged("the file is truncated");
  const uint64_t pages = size / info_.page_size;
  info_.page_count = pages > 0xFFFFFFu ? 0xFFFFFFu : uint32_t(pages);
}

// The catalog's definition is page 2 in both formats. A Jet 3 definition
// page starts 02 01 'V' 'C'; a Jet 4 one starts 02 01 and then its free
// space, which is less than a page. True when page 2 of the format the
// header names does not look like that, and page 2 of the other does.
bool Pager::laid_out_as_other_format() const {
  auto looks_like = [&](bool jet4) {
    const uint64_t at = uint64_t(catalog_page) * (jet4 ? jet4_layout : jet3_layout).page_size;
    uint8_t b[4];
    if (source_->size() < at + sizeof b) return false;
    source_->read(at, b, sizeof b);
    if (b[0] != page_table_def || b[1] != 1) return false;
    const bool vc = b[2] == 'V' && b[3] == 'C';
    return jet4 ? !vc && size_t(b[2] | b[3] << 8) < jet4_layout.page_size : vc;
  };
  const bool jet4 = info_.format == Format::Jet4;
  return !looks_like(jet4) && looks_like(!jet4);
}

PagePtr Pager::page(uint32_t number) const {
  if (number >= info_.page_count) {
    damaged("the file is truncated: it ends before page " + std::to_string(number));
  }
  PagePtr& slot = cache_[number % cache_slots];
  if (slot && slot->number == number) return slot;
  auto page = std::make_shared<Page>();
  page->number = number;
  page->bytes.resize(info_.page_size);
  source_->read(uint64_t(number) * info_.page_size, page->bytes.data(), info_.page_size);
  slot = page;
  return slot;
}

}  // namespace jet::detail
