#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "system/long_path.h"
#include "system/scoped_handle.h"
#include "system/utf.h"

namespace kestrovane::win32 {

// Removes a folder with everything in it, read-only files too; never what a link in it points to.
inline void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveDirectoryW(path.c_str());
        continue;
      }
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + L"\\");
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// Starts a program of the Unix system under Wine, which starts native programs as it starts its
// own, and waits until `done` holds (Wine tells neither the end of such a program nor its exit
// code); false when it could not be started or `done` never held within five seconds.
template <typename Done>
bool RunUnix(std::wstring commandLine, Done done) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int i = 0; i < 100; ++i, Sleep(50)) {
    if (done()) return true;
  }
  return false;
}

// The Unix path Wine gives a Windows one; empty when not under Wine.
inline std::wstring UnixPath(const std::wstring& path) {
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixFileName == nullptr) return {};
  char* name = unixFileName(path.c_str());
  if (name == nullptr) return {};
  std::wstring wide = Widen(name);
  HeapFree(GetProcessHeap(), 0, name);
  if (!wide.empty() && wide.back() != L'/') wide += L'/';
  return wide;
}

// Each test works inside a fresh folder of its own and looks at every name in it afterwards, so
// that a temporary file left behind shows.
class ScratchFolderTest : public ::testing::Test {
 protected:
  explicit ScratchFolderTest(std::wstring kind) : kind_(std::move(kind)) {}

  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    static int serial = 0;
    folder_ = std::wstring(temp) + L"kestrovane-" + kind_ + L"-" +
              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial) + L"\\";
    RemoveTree(folder_);
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }
  void TearDown() override { RemoveTree(LongPath(folder_)); }

  std::string Path(const std::string& name) const { return Narrow(folder_) + name; }
  void Write(const std::string& name, const std::string& contents) const {
    ScopedFile file(CreateFileW(Widen(Path(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()),
                          &written, nullptr));
  }
  // What the file at `path` holds; none when it cannot be opened.
  static std::optional<std::string> ReadPath(const std::string& path) {
    ScopedFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    std::string contents(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    ReadFile(file.Get(), contents.data(), static_cast<DWORD>(contents.size()), &read, nullptr);
    return contents;
  }
  std::optional<std::string> Read(const std::string& name) const { return ReadPath(Path(name)); }
  // Every name in `folder`, sorted.
  static std::vector<std::string> Names(const std::wstring& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(Narrow(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Names() const { return Names(folder_); }

  std::wstring folder_;

 private:
  std::wstring kind_;
};

}  // namespace kestrovane::win32
