#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "backup/copier.h"

namespace kestrovane::win32 {

// What ends the folder part of a path on Windows: the backslash, the forward slash
// ("Z:/data/report.doc"), and the colon of a name relative to a drive ("C:report.doc").
inline constexpr std::string_view kPathSeparators = "\\/:";

// Copies onto a fresh temporary file beside the target, then puts it in the target's place in
// one step. A copy that fails half-way thus never spoils an earlier backup of the same name, and
// no temporary file stays behind; one that a killed or crashed program left is removed before
// the next copy into its folder. Paths are UTF-8; relative ones resolve against the current
// directory, as Windows resolves them; absolute ones may be of any length.
//
// Before it writes anything the copier asks for the room on the target's disk, and gives NoSpace
// when RoomForCopy says the copy does not fit; a disk that fills all the same during the copy
// also gives NoSpace, the partial copy removed.
//
// A source that changes while it is read (a program saving it) would give a copy that starts
// with one version and ends with another: its size and last-write time, when it is opened and
// after it is read, are compared with the stamp `seen` that the backup job waited on, and a
// changed one gives no copy but ChangedDuringCopy. CopyGrowing copies exactly the bytes the
// source has as it is opened, hashing them, and reads them again; it keeps the copy only when both
// reads agree and the source is still that long. The source is opened sharing everything, so that
// the program that has it open goes on reading, writing, renaming or deleting it meanwhile.
//
// A copy under a new name gets the file's own access rules (the entries of its DACL it did not
// inherit, or the whole DACL when it inherits none) and its folder's inheritable ones besides,
// as the file has; a file that takes all its rules from its folder gives its copies their
// folder's. A file replaced (a restore, the day's copy made again) keeps its own rules,
// attributes, creation time and streams: ReplaceFileW puts the copy in its place, and where the
// file system refuses that, the copy moves over it with the file's rules.
//
// A copy can be stopped from another thread: it ends between two chunks as a failed copy does,
// its temporary file gone and an earlier copy of the same name as it was. One whose folder went
// away meanwhile (a disk unplugged) ends within half a second; its temporary, out of reach then,
// is removed by the next copy into the folder once it is back.
class FileCopier final : public Copier {
 public:
  // Told after each chunk of a copy is written, on the copying thread: the tests change the
  // source there, or stop the copy.
  class ChunkObserver {
   public:
    // `chunk` counts from 0 on each copy.
    virtual void ChunkWritten(unsigned chunk) = 0;

   protected:
    ~ChunkObserver() = default;
  };

  // `observer`, when given, is told of every chunk.
  explicit FileCopier(ChunkObserver* observer = nullptr) : observer_(observer) {}

  CopyResult Copy(const std::string& source, const std::string& target,
                  const std::optional<FileStamp>& seen, const StopToken& stop) override;
  CopyResult CopyGrowing(const std::string& source, const std::string& target,
                         const StopToken& stop) override;
  void RemoveLeftovers(const std::string& folder) override;
  // As Copy, but the finished copy never takes the place of a file: nothing, and nothing left
  // behind, when `target` is there already or comes to be there before the copy is in place.
  std::optional<CopyResult> CopyAsNew(const std::string& source, const std::string& target,
                                      const std::optional<FileStamp>& seen, const StopToken& stop);

  // How the finished copy takes the target's place: MoveFileExW. The tests put in a move that
  // refuses a read-only target as Windows does, where Wine's move lets it pass.
  using Move = BOOL(WINAPI*)(const wchar_t* from, const wchar_t* to, DWORD flags);
  void MoveWith(Move move) { move_ = move; }

 private:
  // Copy, CopyAsNew and CopyGrowing; `taken` tells that the target's name was there, nothing
  // copied.
  CopyResult CopyOnto(const std::string& source, const std::string& target,
                      const std::optional<FileStamp>& seen, const StopToken& stop, bool replace,
                      bool& taken, bool growing = false);

  ChunkObserver* observer_ = nullptr;
  Move move_ = &MoveFileExW;
};

}  // namespace kestrovane::win32
