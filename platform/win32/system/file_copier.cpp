#include "system/file_copier.h"

#include <windows.h>

#include <vector>

#include "system/scoped_handle.h"
#include "system/utf.h"

// Why not CopyFileW onto the reserved temporary name: CopyFileW opens its destination again by
// name, and anyone who may write to the target's folder could put a link there in between, so
// that the copy lands wherever the link points. The copy here writes through the very handle that
// created the file exclusively (CREATE_NEW never opens an existing name, links included), and
// sets on it what CopyFile keeps: the source's attributes and its last-write time.

namespace kestrovane::win32 {
namespace {

// The attributes a copy takes over from its source, as CopyFile does.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The folder part, with its separator: empty for a name in the current directory, "C:" for a
// name relative to the current directory of drive C.
std::wstring FolderOf(const std::wstring& path) {
  const auto cut = path.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// Creates a file of a new name in `folder`; the name is the process id and a serial number, so
// that leftovers of a process that died on the way are stepped over, never reused.
ScopedFile CreateTemporary(const std::wstring& folder, DWORD attributes, std::wstring& name) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // std::to_wstring would link in the C run-time's whole printf.
    name = folder + L"~kst" + Widen(std::to_string(GetCurrentProcessId())) + L"-" +
           Widen(std::to_string(++serial)) + L".tmp";
    ScopedFile file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  name.clear();
  return ScopedFile();
}

bool CopyContents(HANDLE from, HANDLE to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      return false;
    }
    if (read == 0) return true;
    DWORD written = 0;
    if (!WriteFile(to, buffer.data(), read, &written, nullptr) || written != read) return false;
  }
}

}  // namespace

bool FileCopier::Copy(const std::string& source, const std::string& target) {
  const std::wstring wideTarget = Widen(target);
  // Others may go on reading and writing the source while it is copied, as with CopyFile.
  ScopedFile from(CreateFileW(Widen(source).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!from || !GetFileInformationByHandle(from.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }

  std::wstring temporary;
  bool complete = false;
  {
    ScopedFile to =
        CreateTemporary(FolderOf(wideTarget), info.dwFileAttributes & kKeptAttributes, temporary);
    if (!to) return false;
    // The data reach the disk before the rename does, so that a crash cannot leave a backup
    // whose name is new but whose contents are not.
    complete = CopyContents(from.Get(), to.Get()) &&
               SetFileTime(to.Get(), nullptr, nullptr, &info.ftLastWriteTime) &&
               FlushFileBuffers(to.Get());
  }
  if (complete && MoveFileExW(temporary.c_str(), wideTarget.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // A read-only copy cannot be deleted as it stands.
  SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temporary.c_str());
  return false;
}

}  // namespace kestrovane::win32
