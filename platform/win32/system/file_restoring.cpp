#include "system/file_restoring.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <utility>

#include "system/failure_cause.h"
#include "system/file_copier.h"
#include "system/folder_files.h"
#include "system/long_path.h"
#include "system/scoped_handle.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

// The user's own local application data with "Kestrovane\view\" after it: a folder no other
// user may write to, unlike a temporary folder some setups share. Empty when Windows tells none.
std::wstring DefaultViewFolder() {
  wchar_t local[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local)) ||
      local[0] == L'\0') {
    return {};
  }
  std::wstring folder = local;
  if (folder.back() != L'\\') folder += L'\\';
  return folder + L"Kestrovane\\view\\";
}

// `folder` without its final backslash, as the functions that look at one name take it.
std::wstring WithoutSeparator(std::wstring folder) {
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// Whether the name `path` is a folder itself: not a junction or a link to one elsewhere.
bool IsPlainFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(WithoutSeparator(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The viewing copies' folder `folder` (a long path ending in a backslash), opened, when it and
// the folder it is in are folders themselves: a junction or a link there would have the copies
// written, and everything removed, in a folder of someone else's choosing. While the handle is
// open nobody can rename or remove the folder, nor the one it is in: it lists the folder (only
// a handle with such access counts in the sharing) and shares no deleting.
ScopedFile OpenTrustedFolder(const std::wstring& folder) {
  const std::wstring path = WithoutSeparator(folder);
  const std::wstring parent = path.substr(0, path.find_last_of(L'\\') + 1);
  if (!IsPlainFolder(parent) || !IsPlainFolder(path)) return ScopedFile();
  ScopedFile held(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  // Looked at once more through the handle: the name may have become a link since.
  if (!held || !GetFileInformationByHandle(held.Get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !IsPlainFolder(path)) {
    return ScopedFile();
  }
  return held;
}

// The name after the last separator.
std::string FileName(const std::string& path) {
  const auto cut = path.find_last_of(kPathSeparators);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Opened only to be asked about, sharing everything; folders too.
ScopedFile OpenToLookAt(const std::string& path) {
  return ScopedFile(CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

FileRestoring::FileRestoring() : viewFolder_(DefaultViewFolder()) {}

std::optional<CopyResult> FileRestoring::Replaceable(const std::string& path) {
  const std::wstring wide = SystemPath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A read-only file is replaced all the same (the copier clears the attribute first): only
  // whether it may be deleted tells then.
  const DWORD access =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0
          ? DELETE
          : GENERIC_WRITE | DELETE;
  const ScopedFile probe(CreateFileW(wide.c_str(), access,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (probe) return std::nullopt;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::nullopt;  // nothing there to keep or to replace
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return CopyResult::InUse;
    default:
      return LastFailure();
  }
}

std::optional<CopyResult> FileRestoring::CopyAsNew(const std::string& source,
                                                   const std::string& target,
                                                   const std::optional<FileStamp>& seen,
                                                   const StopToken& stop) {
  return FileCopier().CopyAsNew(source, target, seen, stop);
}

ViewingCopy FileRestoring::CopyForViewing(const std::string& version) {
  if (viewFolder_.empty()) return {{}, CopyResult::Failed};
  // Both levels, the program's folder first; one that is there already is fine.
  const std::wstring parent =
      viewFolder_.substr(0, viewFolder_.find_last_of(L'\\', viewFolder_.size() - 2) + 1);
  CreateDirectoryW(LongPath(parent).c_str(), nullptr);
  CreateDirectoryW(LongPath(viewFolder_).c_str(), nullptr);
  const std::optional<FileStamp> stamp = FolderFiles().Stamp(version);
  if (!stamp) return {{}, CopyResult::NotFound};
  const ScopedFile folder = OpenTrustedFolder(LongPath(viewFolder_));
  if (!folder) return {{}, CopyResult::AccessDenied};
  const std::string target = Narrow(viewFolder_) + FileName(version);
  // An earlier copy of the same version, read-only, is replaced by the copier.
  if (const CopyResult result = FileCopier().Copy(version, target, stamp, StopToken());
      result != CopyResult::Copied) {
    return {{}, result};
  }
  const std::wstring wideTarget = SystemPath(target);
  const DWORD attributes = GetFileAttributesW(wideTarget.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !SetFileAttributesW(wideTarget.c_str(), attributes | FILE_ATTRIBUTE_READONLY)) {
    return {{}, CopyResult::Failed};
  }
  return {target};
}

void FileRestoring::RemoveViewingCopies() {
  if (viewFolder_.empty()) return;
  const std::wstring folder = LongPath(viewFolder_);
  const ScopedFile held = OpenTrustedFolder(folder);
  if (!held) return;
  WIN32_FIND_DATAW found{};
  const ScopedFind search(FindFirstFileW((folder + L"*").c_str(), &found));
  if (!search) return;
  do {
    // Only files: what is in a folder there, and what a link points to, was never ours.
    constexpr DWORD kNotOurs = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((found.dwFileAttributes & kNotOurs) != 0) continue;
    const std::wstring path = folder + found.cFileName;
    // Windows deletes no read-only file, and every viewing copy is one. Only those are changed:
    // a link that shows as a file hands the change on to what it points to.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      const DWORD writable = found.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
      SetFileAttributesW(path.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    DeleteFileW(path.c_str());
  } while (FindNextFileW(search.Get(), &found));
}

std::optional<std::string> FileRestoring::Identity(const std::string& path) {
  const ScopedFile file = OpenToLookAt(path);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  return std::to_string(info.dwVolumeSerialNumber) + ':' + std::to_string(info.nFileIndexHigh) +
         ':' + std::to_string(info.nFileIndexLow);
}

std::optional<LocalDateTime> FileRestoring::ModifiedAt(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  FILETIME local{};
  SYSTEMTIME time{};
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &time)) {
    return std::nullopt;
  }
  return LocalDateTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

}  // namespace kestrovane::win32
