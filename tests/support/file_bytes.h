// A file's bytes read and written whole, for tests and benchmarks. On Windows
// through the file calls themselves, with every sharing mode open, so that a
// file the program under test holds open can still be read.
#pragma once
#ifdef _WIN32
#include <windows.h>
#else
#include <fstream>
#include <iterator>
#endif

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Every byte of the file; nothing when it cannot be opened.
inline std::optional<std::string> TryReadBytes(const std::filesystem::path& path) {
#ifdef _WIN32
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) bytes.append(buf, got);
  CloseHandle(f);
  return bytes;
#else
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
#endif
}

// Every byte of the file, or `missing` when it cannot be opened.
inline std::string ReadBytes(const std::filesystem::path& path, const std::string& missing = {}) {
  return TryReadBytes(path).value_or(missing);
}

// Every byte of the file, or "<missing>" when it cannot be opened: what a
// comparison of contents shows for a file that is not there.
inline std::string BytesOrMissing(const std::filesystem::path& path) { return ReadBytes(path, "<missing>"); }

// Every byte of the file as a vector; empty when it cannot be opened.
inline std::vector<uint8_t> ReadByteVector(const std::filesystem::path& path) {
  const std::string bytes = ReadBytes(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Makes or replaces the file with exactly these bytes; false when it cannot
// be made or not every byte was written.
inline bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
#ifdef _WIN32
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
  return CloseHandle(f) && ok;
#else
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
#endif
}

inline bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  return WriteBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

#ifdef _WIN32
// Whether a file or folder of that name is there.
inline bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Makes the folders on the way to path that are missing ("X:\a\b\file" makes
// X:\a and X:\a\b).
inline void MakeParentFolders(const std::wstring& path) {
  for (size_t slash = path.find(L'\\', 3); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
    CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
}
#endif

}  // namespace testsupport
