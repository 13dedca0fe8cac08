#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "backup/files.h"

namespace kestrovane::win32 {

// A file's stamp from what Windows tells of it: the size and the last-write time, to its 100 ns.
FileStamp StampOf(DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite);

// The path the system reaches when it opens `path` (in the long form), the links on the way
// followed, and with `throughLast` a link at its end too; nothing when it cannot tell (Windows
// XP, which has no links to files, or the path gone).
std::wstring FinalPath(const std::wstring& path, bool throughLast = false);

// The files around the one backed up, through the wide-character functions: paths are UTF-8,
// relative ones resolve against the current directory as Windows resolves them; absolute ones may
// be of any length (see LongPath).
class FolderFiles final : public Files {
 public:
  // The size and last-write time, as FileCopier keeps them on a copy and compares them before and
  // after; nothing for a folder or a device.
  std::optional<FileStamp> Stamp(const std::string& path) override;
  // The long names of the files in `folder`; folders are never copies, and are left out.
  std::vector<std::string> Names(const std::string& folder) override;
  std::vector<FolderEntry> Entries(const std::string& folder) override;
  // Not a folder, a link (also a Unix link seen through Wine, which shows as the file it points
  // to), a reparse point or a device.
  bool IsRegularFile(const std::string& path) override;
  // Only a regular file goes, never a link nor what it points to. A read-only file (a copy of a
  // read-only file is one) loses the attribute to go, and keeps it when it stays.
  std::optional<CopyResult> Remove(const std::string& path) override;
  // A folder, or a link or junction to one, that answers now; a drive letter whose disk is out or
  // a share away is none.
  bool IsFolder(const std::string& folder) override;
  // One folder in one that exists; a folder already there is no failure, a file of that name is.
  std::optional<CopyResult> MakeFolder(const std::string& folder) override;
  // GetDiskFreeSpaceExW: the room this user may use (quotas counted), and the volume's size.
  std::optional<DiskSpace> Space(const std::string& folder) override;
};

}  // namespace kestrovane::win32
