#include "system/file_copier.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "backup/backup_name.h"
#include "backup/content_hash.h"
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
// A file replaced by a copy is set aside as "~kst<process id>-<serial>.old" until the copy has
// its place.
constexpr std::wstring_view kSetAsideSuffix = L".old";

// A file's own access rules: the entries of its DACL that it did not inherit from its folder,
// or the whole DACL when it inherits nothing (protected). A file created with them gets them,
// and the folder's inheritable entries besides unless they are protected: as the file has.
class OwnAccessRules {
 public:
  OwnAccessRules(const OwnAccessRules&) = delete;
  OwnAccessRules& operator=(const OwnAccessRules&) = delete;

  // Read through `file` (opened with READ_CONTROL); none when the file has none of its own, or
  // they cannot be read: a new file then takes its folder's, as any new file does.
  explicit OwnAccessRules(HANDLE file) {
    DWORD size = 0;
    GetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<BYTE> read(size);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // No DACL at all lets everyone in: no rule a copy should take over.
    if (size == 0 ||
        !GetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, read.data(), size, &size) ||
        !GetSecurityDescriptorDacl(read.data(), &present, &dacl, &defaulted) || !present ||
        dacl == nullptr || !GetSecurityDescriptorControl(read.data(), &control, &revision)) {
      return;
    }
    const bool isProtected = (control & SE_DACL_PROTECTED) != 0;
    acl_.resize(dacl->AclSize);
    const auto own = reinterpret_cast<PACL>(acl_.data());
    if (!InitializeAcl(own, dacl->AclSize, dacl->AclRevision)) return;
    bool any = isProtected;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* ace = nullptr;
      if (!GetAce(dacl, i, &ace)) return;
      const auto* header = static_cast<const ACE_HEADER*>(ace);
      if (!isProtected && (header->AceFlags & INHERITED_ACE) != 0) continue;
      if (!AddAce(own, dacl->AclRevision, MAXDWORD, ace, header->AceSize)) return;
      any = true;
    }
    if (!any || !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, own, FALSE) ||
        (isProtected &&
         !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))) {
      return;
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    valid_ = true;
  }

  // What CreateFileW takes: none for the folder's rules.
  SECURITY_ATTRIBUTES* Attributes() { return valid_ ? &attributes_ : nullptr; }

 private:
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool valid_ = false;
};

// A name of ours in `folder` that nothing has yet: the process id and a serial number, so that
// leftovers of a process that died on the way are stepped over, never reused.
std::wstring NextTemporaryName(const std::wstring& folder, std::wstring_view suffix) {
  static unsigned serial = 0;
  // std::to_wstring would link in the C run-time's whole printf.
  std::wstring name = folder;
  name += kTemporaryPrefix;
  name += Widen(std::to_string(GetCurrentProcessId())) + L"-" + Widen(std::to_string(++serial));
  name += suffix;
  return name;
}

// Creates a file of a new name in `folder`, with the access rules `security` gives (none: the
// folder's). The file is shared for deletion alone, so that it can be renamed while its handle
// stays open.
ScopedFile CreateTemporary(const std::wstring& folder, DWORD attributes,
                           SECURITY_ATTRIBUTES* security, std::wstring& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = NextTemporaryName(folder, kTemporarySuffix);
    ScopedFile file(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, security,
                                CREATE_NEW, attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL,
                                nullptr));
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

// How often a copy looks that its temporary file is still where it made it, in milliseconds.
constexpr DWORD kFolderLookInterval = 500;

// Reads the source's first `length` bytes again, from its start: their hash, or none when the
// file is shorter now (`shorter`) or cannot be read.
std::optional<std::uint64_t> HashOfPart(HANDLE from, std::uint64_t length,
                                        std::vector<char>& buffer, const StopToken& stop,
                                        bool& shorter) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) return std::nullopt;
  ContentHash hash;
  for (std::uint64_t at = 0; at < length;) {
    if (stop.StopRequested()) return std::nullopt;
    const auto want = static_cast<DWORD>(std::min<std::uint64_t>(buffer.size(), length - at));
    DWORD read = 0;
    if (!ReadFile(from, buffer.data(), want, &read, nullptr)) return std::nullopt;
    if (read == 0) {
      shorter = true;
      return std::nullopt;
    }
    hash.Add(buffer.data(), read);
    at += read;
  }
  return hash.Value();
}

// The source from its start into `to`, the temporary file `temporary`. `seen` is the source as it
// was then; it comes to ChangedDuringCopy when the source is not so any more after it was read,
// unless `growing`: then exactly its first `seen.size` bytes are copied, and the copy stands when
// they read the same again and the file is still that long. A raised `stop` ends it between two
// chunks, as a failure. A folder that goes away (a disk unplugged, a share gone, the folder
// renamed) ends it too: writes to a file that no name reaches any more may go on succeeding to the
// end of a large copy.
CopyResult CopyContents(HANDLE from, HANDLE to, const std::wstring& temporary,
                        const FileStamp& seen, bool growing, const StopToken& stop,
                        FileCopier::ChunkObserver* observer) {
  std::vector<char> buffer(64 * 1024);
  const auto length = static_cast<std::uint64_t>(seen.size);
  ContentHash firstRead;
  std::uint64_t copied = 0;
  DWORD lookedAt = GetTickCount();
  for (unsigned chunk = 0;; ++chunk) {
    if (stop.StopRequested()) return CopyResult::Failed;
    if (GetTickCount() - lookedAt >= kFolderLookInterval) {
      if (GetFileAttributesW(temporary.c_str()) == INVALID_FILE_ATTRIBUTES) return LastFailure();
      lookedAt = GetTickCount();
    }
    auto want = static_cast<DWORD>(buffer.size());
    if (growing) {
      if (copied == length) break;
      want = static_cast<DWORD>(std::min<std::uint64_t>(want, length - copied));
    }
    DWORD read = 0;
    if (!ReadFile(from, buffer.data(), want, &read, nullptr)) return LastFailure();
    if (read == 0) {
      // Cut below its part while it was read: rewritten.
      if (growing) return CopyResult::ChangedDuringCopy;
      break;
    }
    if (growing) firstRead.Add(buffer.data(), read);
    DWORD written = 0;
    if (!WriteFile(to, buffer.data(), read, &written, nullptr)) return LastFailure();
    if (written != read) return CopyResult::Failed;
    copied += read;
    if (observer != nullptr) observer->ChunkWritten(chunk);
  }
  BY_HANDLE_FILE_INFORMATION after{};
  if (!GetFileInformationByHandle(from, &after)) return LastFailure();
  if (!growing) return StampOf(after) == seen ? CopyResult::Copied : CopyResult::ChangedDuringCopy;
  if (StampOf(after).size < seen.size) return CopyResult::ChangedDuringCopy;
  // The part is the file as it began only when it reads the same again, and the file was not cut
  // below it by the end of that read. Read again even when the stamp held: without a quiet spell
  // first, a write under way as the copy began may not show in the stamp.
  bool shorter = false;
  const std::optional<std::uint64_t> secondRead = HashOfPart(from, length, buffer, stop, shorter);
  if (stop.StopRequested()) return CopyResult::Failed;
  if (!secondRead) return shorter ? CopyResult::ChangedDuringCopy : LastFailure();
  if (*secondRead != firstRead.Value()) return CopyResult::ChangedDuringCopy;
  if (!GetFileInformationByHandle(from, &after)) return LastFailure();
  return StampOf(after).size < seen.size ? CopyResult::ChangedDuringCopy : CopyResult::Copied;
}

// Puts the finished copy in the target's place. A file there keeps its access rules,
// attributes, creation time and streams (ReplaceFileW), set aside under a name of ours until the
// copy has its place; where the file system refuses that, the copy is moved over it. Windows
// replaces no read-only file, and an earlier copy of a read-only file is one: that file alone
// loses the attribute just before, and gets it back after, or if the replace fails all the same.
// GetLastError tells why it failed.
bool ReplaceTarget(const std::wstring& folder, const std::wstring& temporary,
                   const std::wstring& target, FileCopier::Move move) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool isFile =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const bool readOnly = isFile && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) {
    const DWORD writable = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    SetFileAttributesW(target.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL);
  }
  const auto given = [&](bool done) {
    if (readOnly) {
      const DWORD error = GetLastError();
      SetFileAttributesW(target.c_str(), attributes);
      SetLastError(error);
    }
    return done;
  };
  if (isFile) {
    // Not a temporary's name: the next copy never takes it for a leftover, as it may for a
    // moment hold the file's only contents.
    const std::wstring aside = NextTemporaryName(folder, kSetAsideSuffix);
    if (ReplaceFileW(target.c_str(), temporary.c_str(), aside.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      DeleteFileW(aside.c_str());
      return given(true);
    }
    if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      // The file is aside and its name free: the copy takes it, or the file comes back.
      if (move(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(aside.c_str());
        return true;
      }
      const DWORD error = GetLastError();
      MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
      SetLastError(error);
      return given(false);
    }
    // Any other failure leaves both names as they were.
  }
  return given(
      move(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

}  // namespace

CopyResult FileCopier::Copy(const std::string& source, const std::string& target,
                            const std::optional<FileStamp>& seen, const StopToken& stop) {
  bool taken = false;
  return CopyOnto(source, target, seen, stop, true, taken);
}

CopyResult FileCopier::CopyGrowing(const std::string& source, const std::string& target,
                                   const StopToken& stop) {
  bool taken = false;
  return CopyOnto(source, target, std::nullopt, stop, true, taken, true);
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
                                bool replace, bool& taken, bool growing) {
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
  // A file never quiet is copied as far as it reaches now; whether that part held is seen after.
  if (!growing && seen != StampOf(info)) return CopyResult::ChangedDuringCopy;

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
  // A copy under a new name takes the file's own access rules; one that replaces a file, that
  // file's, so that a restore changes nothing but what the file holds.
  ScopedFile replaced(replace ? CreateFileW(wideTarget.c_str(), READ_CONTROL,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, 0, nullptr)
                              : INVALID_HANDLE_VALUE);
  OwnAccessRules rules(replaced ? replaced.Get() : from.Get());
  replaced.Reset();
  std::wstring temporary;
  CopyResult result = CopyResult::Copied;
  {
    ScopedFile to = CreateTemporary(folder, info.dwFileAttributes & kKeptAttributes,
                                    rules.Attributes(), temporary);
    if (!to) return LastFailure();
    result = CopyContents(from.Get(), to.Get(), temporary, StampOf(info), growing, stop, observer_);
    // The data reach the disk before the rename does, so that a crash cannot leave a backup
    // whose name is new but whose contents are not.
    if (result == CopyResult::Copied &&
        (!SetFileTime(to.Get(), nullptr, nullptr, &info.ftLastWriteTime) ||
         !FlushFileBuffers(to.Get()))) {
      result = LastFailure();
    }
    if (result == CopyResult::Copied && !replace) {
      // Renamed while still open, so that another instance never takes it for a leftover.
      // Without MOVEFILE_REPLACE_EXISTING the move fails on a name that came to be there
      // meanwhile, where a look before would leave a moment in which to lose that file.
      if (move_(temporary.c_str(), wideTarget.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return CopyResult::Copied;
      }
      const DWORD error = GetLastError();
      taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
      result = LastFailure();
    } else if (result == CopyResult::Copied) {
      // ReplaceFileW opens the copy itself, which the handle that wrote it refuses. Another
      // instance that takes it for a leftover in the moment between fails this copy, and the
      // file stays as it was.
      to.Reset();
      if (ReplaceTarget(folder, temporary, wideTarget, move_)) return CopyResult::Copied;
      result = LastFailure();
    }
  }
  // A read-only copy cannot be deleted as it stands.
  SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temporary.c_str());
  return result;
}

void FileCopier::RemoveLeftovers(const std::string& folder) {
  RemoveLeftoverTemporaries(SystemPath(folder));
}

}  // namespace kestrovane::win32
