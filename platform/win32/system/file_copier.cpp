#include "system/file_copier.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "backup/backup_name.h"
#include "system/failure_cause.h"
#include "system/folder_files.h"
#include "system/long_path.h"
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

// Temporary files are named "~kst<process id>-<serial>.tmp".
constexpr std::wstring_view kTemporaryPrefix = L"~kst";
constexpr std::wstring_view kTemporarySuffix = L".tmp";

// Creates a file of a new name in `folder`; the name is the process id and a serial number, so
// that leftovers of a process that died on the way are stepped over, never reused. The file is
// shared for deletion alone, so that it can be renamed while its handle stays open.
ScopedFile CreateTemporary(const std::wstring& folder, DWORD attributes, std::wstring& name) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // std::to_wstring would link in the C run-time's whole printf.
    name = folder;
    name += kTemporaryPrefix;
    name += Widen(std::to_string(GetCurrentProcessId())) + L"-" + Widen(std::to_string(++serial));
    name += kTemporarySuffix;
    ScopedFile file(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  name.clear();
  return ScopedFile();
}

bool AreDigits(std::wstring_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Exactly the names CreateTemporary gives, letter case included.
bool IsTemporaryName(std::wstring_view name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  const auto dash = name.find(L'-');
  return dash != std::wstring_view::npos && AreDigits(name.substr(0, dash)) &&
         AreDigits(name.substr(dash + 1));
}

// Deletes `path` if no one has it open. Opened sharing nothing, it cannot be opened while
// another handle reads, writes or deletes it (a copy in progress, ours or another instance's,
// holds its file open for writing), and no one else can open it until it goes as the handle
// closes. A link of that name goes itself, never what it points to.
void DeleteIfUnused(const std::wstring& path) {
  const auto open = [&path](DWORD flags) {
    return ScopedFile(CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                  flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  };
  if (open(FILE_FLAG_DELETE_ON_CLOSE) || GetLastError() != ERROR_ACCESS_DENIED) return;
  // The copy of a read-only file is read-only from the start, and Windows refuses to delete it.
  // Held as above, the file is no one else's; its attributes change whatever its sharing.
  {
    const ScopedFile held = open(0);
    if (!held || !SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL)) return;
  }
  open(FILE_FLAG_DELETE_ON_CLOSE);
}

// Removes the temporary files that copies into `folder` left behind when their program was
// killed or crashed; a running copy's file stays.
void RemoveLeftoverTemporaries(const std::wstring& folder) {
  std::wstring pattern = folder;
  pattern += kTemporaryPrefix;
  pattern += L"*";
  pattern += kTemporarySuffix;
  WIN32_FIND_DATAW found{};
  const ScopedFind search(FindFirstFileW(pattern.c_str(), &found));
  if (!search) return;
  do {
    // The pattern matches short names too, and more than our names; folders and links are
    // never ours.
    constexpr DWORD kNotOurs = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((found.dwFileAttributes & kNotOurs) == 0 && IsTemporaryName(found.cFileName)) {
      DeleteIfUnused(folder + found.cFileName);
    }
  } while (FindNextFileW(search.Get(), &found));
}

FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return win32::StampOf(info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime);
}

// The source from its start into `to`. `seen` is the source as it was then; it comes to
// ChangedDuringCopy when the source is not so any more after it was read. A raised `stop` ends it
// between two chunks, as a failure.
CopyResult CopyContents(HANDLE from, HANDLE to, const FileStamp& seen, const StopToken& stop,
                        FileCopier::ChunkObserver* observer) {
  std::vector<char> buffer(64 * 1024);
  for (unsigned chunk = 0;; ++chunk) {
    if (stop.StopRequested()) return CopyResult::Failed;
    DWORD read = 0;
    if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      return LastFailure();
    }
    if (read == 0) break;
    DWORD written = 0;
    if (!WriteFile(to, buffer.data(), read, &written, nullptr)) return LastFailure();
    if (written != read) return CopyResult::Failed;
    if (observer != nullptr) observer->ChunkWritten(chunk);
  }
  BY_HANDLE_FILE_INFORMATION after{};
  if (!GetFileInformationByHandle(from, &after)) return LastFailure();
  return StampOf(after) == seen ? CopyResult::Copied : CopyResult::ChangedDuringCopy;
}

// Puts the finished copy in the target's place. Windows refuses to replace a read-only file,
// and an earlier copy of a read-only file is one: that file alone loses the attribute just
// before, and gets it back if the replace fails all the same. GetLastError tells why it failed.
bool ReplaceTarget(const std::wstring& temporary, const std::wstring& target,
                   FileCopier::Move move) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
                            FILE_ATTRIBUTE_READONLY;
  if (readOnly) {
    const DWORD writable = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    SetFileAttributesW(target.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL);
  }
  if (move(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  if (readOnly) {
    const DWORD error = GetLastError();
    SetFileAttributesW(target.c_str(), attributes);
    SetLastError(error);
  }
  return false;
}

}  // namespace

CopyResult FileCopier::Copy(const std::string& source, const std::string& target,
                            const std::optional<FileStamp>& seen, const StopToken& stop) {
  bool taken = false;
  return CopyOnto(source, target, seen, stop, true, taken);
}

std::optional<CopyResult> FileCopier::CopyAsNew(const std::string& source,
                                                const std::string& target,
                                                const std::optional<FileStamp>& seen,
                                                const StopToken& stop) {
  bool taken = false;
  const CopyResult result = CopyOnto(source, target, seen, stop, false, taken);
  if (taken) return std::nullopt;
  return result;
}

CopyResult FileCopier::CopyOnto(const std::string& source, const std::string& target,
                                const std::optional<FileStamp>& seen, const StopToken& stop,
                                bool replace, bool& taken) {
  const std::wstring wideSource = SystemPath(source);
  const std::wstring wideTarget = SystemPath(target);
  // A name that is there already is no place for a new file: seen before the source is read.
  if (!replace && GetFileAttributesW(wideTarget.c_str()) != INVALID_FILE_ATTRIBUTES) {
    taken = true;
    return CopyResult::Failed;
  }
  // Others may go on reading, writing, renaming and deleting the source while it is copied: an
  // office program keeps its document open all day, and saves it by renaming a new file over it.
  ScopedFile from(CreateFileW(wideSource.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!from) {
    // A folder cannot be opened as a file: say what it is rather than "access denied".
    const CopyResult cause = LastFailure();
    const DWORD attributes = GetFileAttributesW(wideSource.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               ? CopyResult::NotAFile
               : cause;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(from.Get(), &info)) return LastFailure();
  // A pipe or a device would block the reads or never end them.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      GetFileType(from.Get()) != FILE_TYPE_DISK) {
    return CopyResult::NotAFile;
  }
  // A write that began before this look has already set the time it shows: only the stamp the
  // backup job saw stay put while it waited vouches that none is under way.
  if (seen != StampOf(info)) return CopyResult::ChangedDuringCopy;

  const std::string targetFolder = SplitPath(target, kPathSeparators).folder;
  const std::wstring folder = SystemPath(targetFolder);
  RemoveLeftoverTemporaries(folder);
  // Nothing is written to a disk that the copy would fill: the other programs that write there
  // would fail, and so would the copy, late. A disk that does not tell its room is tried; a write
  // that finds it full ends the copy as NoSpace all the same.
  if (const auto space = FolderFiles().Space(targetFolder);
      space && !RoomForCopy(*space, static_cast<std::uint64_t>(StampOf(info).size))) {
    return CopyResult::NoSpace;
  }
  std::wstring temporary;
  CopyResult result = CopyResult::Copied;
  {
    ScopedFile to = CreateTemporary(folder, info.dwFileAttributes & kKeptAttributes, temporary);
    if (!to) return LastFailure();
    result = CopyContents(from.Get(), to.Get(), *seen, stop, observer_);
    // The data reach the disk before the rename does, so that a crash cannot leave a backup
    // whose name is new but whose contents are not.
    if (result == CopyResult::Copied &&
        (!SetFileTime(to.Get(), nullptr, nullptr, &info.ftLastWriteTime) ||
         !FlushFileBuffers(to.Get()))) {
      result = LastFailure();
    }
    // Renamed while still open, so that another instance never takes it for a leftover.
    if (result == CopyResult::Copied) {
      // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that came to be there
      // meanwhile, where a look before would leave a moment in which to lose that file.
      if (replace ? ReplaceTarget(temporary, wideTarget, move_)
                  : move_(temporary.c_str(), wideTarget.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return CopyResult::Copied;
      }
      const DWORD error = GetLastError();
      taken = !replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
      result = LastFailure();
    }
  }
  // A read-only copy cannot be deleted as it stands.
  SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temporary.c_str());
  return result;
}

}  // namespace kestrovane::win32
