#include "system/folder_files.h"

#include <windows.h>

#include "system/failure_cause.h"
#include "system/long_path.h"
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

// A folder, a link, a junction or a device: never a copy. Windows marks its links as reparse
// points.
constexpr DWORD kNotAFile =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

// GetFinalPathNameByHandleW, where the system has it (from Vista; Windows XP has no links to
// files).
FinalPathFunction FinalPathName() {
  static const auto function = reinterpret_cast<FinalPathFunction>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  return function;
}

}  // namespace

std::wstring FinalPath(const std::wstring& path, bool throughLast) {
  const FinalPathFunction finalPathName = FinalPathName();
  if (finalPathName == nullptr) return {};
  const ScopedFile file(CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING,
      (throughLast ? 0 : FILE_FLAG_OPEN_REPARSE_POINT) | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file) return {};
  std::wstring final(MAX_PATH, L'\0');
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD length =
        finalPathName(file.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
    if (length == 0) return {};
    if (length < final.size()) {
      final.resize(length);
      return final;
    }
    final.resize(length);
  }
  return {};
}

namespace {

// Wine shows a Unix link to a file as the file itself, attributes and all, and removing it
// removes the file it points to. Its final path gives it away: it ends elsewhere than at its own
// name in its own folder (whose final path is `folderFinal`).
bool IsLinkElsewhere(const std::wstring& folderFinal, const std::wstring& path,
                     const std::wstring& name) {
  if (folderFinal.empty()) return false;
  const std::wstring final = FinalPath(path);
  if (final.empty()) return false;
  std::wstring expected = folderFinal;
  if (expected.back() != L'\\') expected += L'\\';
  expected += name;
  return lstrcmpiW(final.c_str(), expected.c_str()) != 0;
}

// The folder part of `path`, as a path of the folder itself ("." for none).
std::wstring FolderOf(const std::wstring& path, std::wstring* name) {
  const auto cut = path.find_last_of(L"\\/:");
  const std::wstring folder = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
  *name = path.substr(folder.size());
  return folder + L".";
}

}  // namespace

FileStamp StampOf(DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite) {
  return FileStamp{Join(sizeHigh, sizeLow),
                   Join(lastWrite.dwHighDateTime, lastWrite.dwLowDateTime)};
}

std::optional<FileStamp> FolderFiles::Stamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return std::nullopt;
  }
  return StampOf(data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

std::vector<std::string> FolderFiles::Names(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const ScopedFind search(FindFirstFileW(LongPath(Widen(folder) + L"*").c_str(), &found));
  if (!search) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      names.push_back(Narrow(found.cFileName));
    }
  } while (FindNextFileW(search.Get(), &found));
  return names;
}

std::vector<FolderEntry> FolderFiles::Entries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW found{};
  const ScopedFind search(FindFirstFileW(LongPath(Widen(folder) + L"*").c_str(), &found));
  if (!search) return entries;
  using Kind = FolderEntry::Kind;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    const Kind kind = (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0
                          ? Kind::Other
                      : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Folder
                                                                     : Kind::File;
    entries.push_back({Narrow(found.cFileName), kind});
  } while (FindNextFileW(search.Get(), &found));
  return entries;
}

bool FolderFiles::IsRegularFile(const std::string& path) {
  const std::wstring wide = Widen(path);
  const std::wstring system = LongPath(wide);
  const DWORD kind = GetFileAttributesW(system.c_str());
  std::wstring name;
  const std::wstring folder = LongPath(FolderOf(wide, &name));
  return kind != INVALID_FILE_ATTRIBUTES && (kind & kNotAFile) == 0 &&
         !IsLinkElsewhere(FinalPath(folder), system, name);
}

std::optional<CopyResult> FolderFiles::Remove(const std::string& path) {
  const std::wstring wide = SystemPath(path);
  const DWORD kind = GetFileAttributesW(wide.c_str());
  if (kind == INVALID_FILE_ATTRIBUTES) {
    return IsGone(GetLastError()) ? std::nullopt : std::optional(LastFailure());
  }
  // What Wine would remove for a link is the file it points to.
  if (!IsRegularFile(path)) return CopyResult::NotAFile;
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

bool FolderFiles::IsFolder(const std::string& folder) {
  const DWORD kind = GetFileAttributesW(SystemPath(folder).c_str());
  return kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<CopyResult> FolderFiles::MakeFolder(const std::string& folder) {
  const std::wstring wide = SystemPath(folder);
  if (CreateDirectoryW(wide.c_str(), nullptr)) return std::nullopt;
  const DWORD error = GetLastError();
  // Made meanwhile by another instance, or there all along: as good. A file of that name keeps
  // the folder from the copies as a refusal would.
  if (error == ERROR_ALREADY_EXISTS) {
    const DWORD kind = GetFileAttributesW(wide.c_str());
    if (kind != INVALID_FILE_ATTRIBUTES && (kind & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::nullopt;
    }
    return CopyResult::AccessDenied;
  }
  SetLastError(error);
  return LastFailure();
}

std::optional<DiskSpace> FolderFiles::Space(const std::string& folder) {
  std::wstring wide = SystemPath(folder);
  // A share's root is only taken with a separator after it.
  if (!wide.empty() && wide.back() != L'\\' && wide.back() != L'/') wide += L'\\';
  ULARGE_INTEGER available{}, total{};
  if (!GetDiskFreeSpaceExW(wide.empty() ? nullptr : wide.c_str(), &available, &total, nullptr)) {
    return std::nullopt;
  }
  return DiskSpace{available.QuadPart, total.QuadPart};
}

}  // namespace kestrovane::win32
