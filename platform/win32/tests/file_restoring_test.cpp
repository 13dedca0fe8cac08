/*
 * Tests the Windows file restoring code against real files in a scratch folder. It covers copying
 * a version to a new name without ever replacing a file, telling whether two paths name one file,
 * and making and removing read-only viewing copies. It also covers whether another handle keeps a
 * file from being replaced, and reading a modification time as local time. Each test builds its
 * files with the fixture's Write, then checks contents with Read and ReadPath and what is left
 * with Names, so stray temporaries show. The link test needs Wine and runs Unix commands to make
 * and remove its links.
 */
#include "system/file_restoring.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "system/file_copier.h"
#include "system/folder_files.h"
#include "system/scoped_handle.h"
#include "system/utf.h"

namespace kestrovane {

// A failure names the copy's path and cause, not forty bytes.
void PrintTo(const ViewingCopy& copy, std::ostream* out) {
  *out << "{\"" << copy.path << "\", cause " << static_cast<int>(copy.cause) << "}";
}

namespace win32 {
namespace {

// A fresh folder for the files and one for the viewing copies; every name left in them shows.
class FileRestoringTest : public ScratchFolderTest {
 protected:
  FileRestoringTest() : ScratchFolderTest(L"restoring") {}

  // Opens an existing file in the scratch folder as another program would, with the given access
  // and sharing, so a test can keep it open during the check. A failed open is caught by the
  // caller's ASSERT_TRUE.
  ScopedFile Hold(const std::string& name, DWORD access, DWORD sharing) const {
    return ScopedFile(CreateFileW(Widen(Path(name)).c_str(), access, sharing, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  }
};

TEST_F(FileRestoringTest, CopyAsNewMakesANewFileButNeverReplacesOne) {
  struct Case {
    const char* name;
    bool targetThere;
    bool targetReadOnly;
    bool sourceChanged;  // since the stamp the copy is given
    // std::nullopt means nothing was copied and the target stays as it was, as in a name taken
    // before the call.
    std::optional<CopyResult> result;
  } const cases[] = {
      {"a free name", false, false, false, CopyResult::Copied},
      {"a name taken", true, false, false, std::nullopt},
      {"a name taken by a read-only file", true, true, false, std::nullopt},
      {"a source that changed", false, false, true, CopyResult::ChangedDuringCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, so a kept.doc from an earlier case cannot make the
    // name look taken.
    RemoveTree(folder_);
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    Write("report.doc", "now");
    // The stamp is taken before any rewrite, so in the changed-source case it no longer matches
    // the file CopyAsNew reads.
    const std::optional<FileStamp> seen = FolderFiles().Stamp(Path("report.doc"));
    if (c.sourceChanged) Write("report.doc", "changed since");
    if (c.targetThere) Write("kept.doc", "an earlier copy");
    if (c.targetReadOnly) {
      SetFileAttributesW(Widen(Path("kept.doc")).c_str(), FILE_ATTRIBUTE_READONLY);
    }
    EXPECT_EQ(FileRestoring().CopyAsNew(Path("report.doc"), Path("kept.doc"), seen, {}), c.result);
    const bool copied = c.result == CopyResult::Copied;
    // Worked cases: a copy holds "now"; a taken name keeps "an earlier copy"; a changed source
    // leaves no kept.doc at all.
    EXPECT_EQ(Read("kept.doc"), copied          ? std::optional<std::string>("now")
                                : c.targetThere ? std::optional<std::string>("an earlier copy")
                                                : std::nullopt);
    // Nothing but the source and the target: no temporary stays.
    std::vector<std::string> expected{"report.doc"};
    // kept.doc goes first, matching the order Names gives in the race test below.
    if (copied || c.targetThere) expected.insert(expected.begin(), "kept.doc");
    EXPECT_EQ(Names(), expected);
  }
}

// Another program's file that takes the name while the copy is made stays as it came.
BOOL WINAPI MoveAfterAnotherTookTheName(const wchar_t* from, const wchar_t* to, DWORD flags) {
  // CREATE_NEW makes the name taken just before the real move runs with the copier's own flags.
  // The test passes only if those flags do not replace an existing file.
  const HANDLE other =
      CreateFileW(to, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(other, "theirs", 6, &written, nullptr);
  CloseHandle(other);
  return MoveFileExW(from, to, flags);
}

TEST_F(FileRestoringTest, CopyAsNewLeavesANameTakenMeanwhile) {
  Write("report.doc", "now");
  FileCopier copier;
  // The substitute runs in place of the copier's move, so the race between making the copy and
  // moving it to its name is staged every time.
  copier.MoveWith(&MoveAfterAnotherTookTheName);
  EXPECT_EQ(copier.CopyAsNew(Path("report.doc"), Path("kept.doc"),
                             FolderFiles().Stamp(Path("report.doc")), {}),
            std::nullopt);
  EXPECT_EQ(Read("kept.doc"), "theirs");
  // Only these two names remain, so the copy made before the failed move is gone too.
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept.doc", "report.doc"}));
}

TEST_F(FileRestoringTest, SameFileThroughLinksAndOtherSpellings) {
  Write("report.doc", "a");
  Write("other.doc", "a");
  ASSERT_TRUE(
      CreateHardLinkW(Widen(Path("link.doc")).c_str(), Widen(Path("report.doc")).c_str(), nullptr));
  // The same file in upper case and with forward slashes, e.g. a path ending in "/REPORT.DOC".
  std::string slashed = Path("REPORT.DOC");
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  struct Case {
    std::string other;
    bool same;
  } const cases[] = {
      {Path("report.doc"), true},    {slashed, true},  // letter case and the other slash
      {Path(".\\report.doc"), true}, {Path("link.doc"), true},
      {Path("other.doc"), false},  // the same contents are not the same file
      {Path("missing.doc"), false},
  };
  FileRestoring restoring;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other);
    // Checked in both orders, since SameFile must not depend on which path comes first.
    EXPECT_EQ(restoring.SameFile(Path("report.doc"), c.other), c.same);
    EXPECT_EQ(restoring.SameFile(c.other, Path("report.doc")), c.same);
  }
}

TEST_F(FileRestoringTest, ViewingCopiesAreReadOnlyAndGoTogether) {
  // The test never makes this folder. CopyForViewing has to make it before a subfolder can be
  // created in it further down.
  const std::wstring view = folder_ + L"Kestrovane\\view\\";
  FileRestoring restoring(view);
  Write("05.03.24(09-07)report.doc", "version");
  const auto copy = restoring.CopyForViewing(Path("05.03.24(09-07)report.doc"));
  ASSERT_TRUE(copy);
  // The copy keeps the version's own file name, directly in the view folder.
  EXPECT_EQ(copy.path, Narrow(view) + "05.03.24(09-07)report.doc");
  EXPECT_EQ(ReadPath(copy.path), "version");
  EXPECT_NE(GetFileAttributesW(Widen(copy.path).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  // Opened again after the version changed: the read-only copy before gives way.
  Write("05.03.24(09-07)report.doc", "version, later");
  // Same path and cause as before, so the earlier read-only copy was replaced, not kept beside a
  // new one.
  EXPECT_EQ(restoring.CopyForViewing(Path("05.03.24(09-07)report.doc")), copy);
  EXPECT_EQ(ReadPath(copy.path), "version, later");
  Write("06.03.24report.doc", "daily");
  ASSERT_TRUE(restoring.CopyForViewing(Path("06.03.24report.doc")));
  // A missing source gives a failed ViewingCopy whose cause tells why.
  EXPECT_EQ(restoring.CopyForViewing(Path("missing.doc")).cause, CopyResult::NotFound);
  EXPECT_EQ(Names(view),
            (std::vector<std::string>{"05.03.24(09-07)report.doc", "06.03.24report.doc"}));

  // Only files go: not a folder, nor what is in it.
  ASSERT_TRUE(CreateDirectoryW((view + L"kept").c_str(), nullptr));
  Write("Kestrovane\\view\\kept\\inside.doc", "kept");
  // Only the two copies should go; the subfolder, its file and the version in the scratch folder
  // stay.
  restoring.RemoveViewingCopies();
  EXPECT_EQ(Names(view), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(Read("Kestrovane\\view\\kept\\inside.doc"), "kept");
  EXPECT_EQ(Read("05.03.24(09-07)report.doc"), "version, later") << "the version stays";
}

TEST_F(FileRestoringTest, TheViewingCopiesGoToTheUsersOwnApplicationData) {
  wchar_t local[MAX_PATH] = {};
  // The current, not the default, local application data folder of this user.
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local),
            S_OK);
  // The view folder path ends in a backslash, so file names are appended directly.
  EXPECT_EQ(FileRestoring().ViewFolder(), std::wstring(local) + L"\\Kestrovane\\view\\");
}

// A view folder, or the program's folder it is in, that is a link to another folder (a junction
// on Windows) is nobody's viewing copies: nothing is removed there, and no copy is made there.
// Under Wine a Unix link to a folder shows as a reparse point.
TEST_F(FileRestoringTest, AViewFolderThatLinksElsewhereIsNeitherEmptiedNorFilled) {
  const std::wstring unixFolder = UnixPath(folder_);
  // An empty Unix path means the scratch folder cannot be reached from the Unix side, so no link
  // can be made.
  if (unixFolder.empty()) GTEST_SKIP() << "the links are made from the Unix side of Wine";
  struct Case {
    const char* what;
    const wchar_t* documents;  // the folder holding the user's documents
    const wchar_t* link;       // the link to the folder linked to
    const wchar_t* linked;
  } const cases[] = {
      {"the view folder", L"documents\\", L"app/view", L"../documents"},
      {"the program's folder", L"elsewhere\\view\\", L"app", L"elsewhere"},
  };
  Write("05.03.24(09-07)report.doc", "version");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Folders from the first case are still there in the second, so an existing folder is
    // accepted.
    ASSERT_TRUE(CreateDirectoryW((folder_ + L"documents").c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW((folder_ + L"elsewhere").c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW((folder_ + L"elsewhere\\view").c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    // Only a link inside app needs a real app folder; in the second case app is the link itself.
    if (std::wstring(c.link).find(L'/') != std::wstring::npos) {
      ASSERT_TRUE(CreateDirectoryW((folder_ + L"app").c_str(), nullptr));
    }
    const std::wstring letter = folder_ + c.documents + L"letter.doc";
    Write(Narrow(std::wstring(c.documents)) + "letter.doc", "mine");
    // Read-only, like a viewing copy, so a removal that clears the attribute would also show.
    ASSERT_TRUE(SetFileAttributesW(letter.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring view = folder_ + L"app\\view\\";
    // The second argument tells when the link is visible from Windows: letter.doc is seen through
    // the view path.
    ASSERT_TRUE(RunUnix(
        L"Z:\\bin\\ln -s " + std::wstring(c.linked) + L" \"" + unixFolder + c.link + L"\"", [&] {
          return GetFileAttributesW((view + L"letter.doc").c_str()) != INVALID_FILE_ATTRIBUTES;
        }));
    // Either app\view (first case) or app (second case) must carry the reparse point bit.
    ASSERT_NE((GetFileAttributesW((folder_ + L"app\\view").c_str()) |
               GetFileAttributesW((folder_ + L"app").c_str())) &
                  FILE_ATTRIBUTE_REPARSE_POINT,
              0u)
        << "a link shows as a reparse point";

    FileRestoring restoring(view);
    restoring.RemoveViewingCopies();
    EXPECT_EQ(Names(folder_ + c.documents), (std::vector<std::string>{"letter.doc"}));
    EXPECT_EQ(ReadPath(Narrow(letter)), "mine");
    EXPECT_NE(GetFileAttributesW(letter.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // The refused copy has an empty path and makes nothing in the linked folder, as the next line
    // checks.
    EXPECT_EQ(restoring.CopyForViewing(Path("05.03.24(09-07)report.doc")),
              (ViewingCopy{{}, CopyResult::AccessDenied}));
    EXPECT_EQ(Names(folder_ + c.documents), (std::vector<std::string>{"letter.doc"}));
    // The link goes, never what it points to; the scratch folder's removal would follow it.
    ASSERT_TRUE(RunUnix(L"Z:\\bin\\rm \"" + unixFolder + c.link + L"\"", [&] {
      return GetFileAttributesW((view + L"letter.doc").c_str()) == INVALID_FILE_ATTRIBUTES;
    }));
    // In the first case app is a real, now empty folder; in the second it is already gone and the
    // unchecked call just fails.
    RemoveDirectoryW((folder_ + L"app").c_str());
    // DeleteFileW fails on a read-only file, so the attribute is cleared first.
    SetFileAttributesW(letter.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(letter.c_str());
  }
}

// Replaceable gives std::nullopt when the file may be replaced and InUse when another open handle
// refuses to share writing or deleting.
TEST_F(FileRestoringTest, ReplaceableUnlessAnotherHandleSharesNoWriting) {
  Write("report.doc", "now");
  Write("readonly.doc", "now");
  SetFileAttributesW(Widen(Path("readonly.doc")).c_str(), FILE_ATTRIBUTE_READONLY);
  struct Case {
    const char* name;
    const char* file;
    DWORD access;  // of the other handle; 0: none open
    DWORD sharing;
    std::optional<CopyResult> result;
  } const cases[] = {
      {"nobody holds it", "report.doc", 0, 0, std::nullopt},
      {"read sharing everything", "report.doc", GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, std::nullopt},
      {"read sharing no writing", "report.doc", GENERIC_READ, FILE_SHARE_READ, CopyResult::InUse},
      {"written sharing reading", "report.doc", GENERIC_WRITE, FILE_SHARE_READ, CopyResult::InUse},
      {"read sharing no deleting", "report.doc", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
       CopyResult::InUse},
      {"a read-only file", "readonly.doc", 0, 0, std::nullopt},
      {"a missing file: nothing to keep", "missing.doc", 0, 0, std::nullopt},
  };
  FileRestoring restoring;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFile held;
    // With access 0 no handle is opened and the file is free.
    if (c.access != 0) {
      held = Hold(c.file, c.access, c.sharing);
      ASSERT_TRUE(held);
    }
    EXPECT_EQ(restoring.Replaceable(Path(c.file)), c.result);
  }
}

TEST_F(FileRestoringTest, ModifiedAtTellsTheLocalTime) {
  Write("report.doc", "now");
  // SYSTEMTIME fields run year, month, day of week, day, hour, minute, second, milliseconds. The 2
  // is the day of week, which the conversion ignores, and the 5 is the day.
  const SYSTEMTIME local{2024, 3, 2, 5, 9, 7, 30, 0};
  FILETIME localTime{};
  FILETIME utc{};
  ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
  // Local to UTC, so ModifiedAt has to turn the stored UTC time back into local time to match.
  ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
  {
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime. The braces end the handle's scope before
    // ModifiedAt reads the file.
    ScopedFile file(CreateFileW(Widen(Path("report.doc")).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &utc));
  }
  FileRestoring restoring;
  // LocalDateTime has no day of week or milliseconds, only year, month, day, hour, minute and
  // second.
  EXPECT_EQ(restoring.ModifiedAt(Path("report.doc")), (LocalDateTime{2024, 3, 5, 9, 7, 30}));
  EXPECT_EQ(restoring.ModifiedAt(Path("missing.doc")), std::nullopt);
}

}  // namespace
}  // namespace win32
}  // namespace kestrovane
