#include "system/folder_files.h"

#include <windows.h>

#include "system/failure_cause.h"
#include "system/scoped_handle.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

std::int64_t Join(DWORD high, DWORD low) {
  return static_cast<std::int64_t>((std::uint64_t{high} << 32) | low);
}

bool IsGone(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

FileStamp StampOf(DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite) {
  return FileStamp{Join(sizeHigh, sizeLow),
                   Join(lastWrite.dwHighDateTime, lastWrite.dwLowDateTime)};
}

std::optional<FileStamp> FolderFiles::Stamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return std::nullopt;
  }
  return StampOf(data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

std::vector<std::string> FolderFiles::Names(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const ScopedFind search(FindFirstFileW((Widen(folder) + L"*").c_str(), &found));
  if (!search) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      names.push_back(Narrow(found.cFileName));
    }
  } while (FindNextFileW(search.Get(), &found));
  return names;
}

std::optional<CopyResult> FolderFiles::Remove(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (DeleteFileW(wide.c_str())) return std::nullopt;
  if (IsGone(GetLastError())) return std::nullopt;
  const CopyResult cause = LastFailure();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return cause;
  }
  const DWORD writable = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
  if (!SetFileAttributesW(wide.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL)) {
    return cause;
  }
  if (DeleteFileW(wide.c_str()) || IsGone(GetLastError())) return std::nullopt;
  const CopyResult secondCause = LastFailure();
  SetFileAttributesW(wide.c_str(), attributes);
  return secondCause;
}

}  // namespace kestrovane::win32
