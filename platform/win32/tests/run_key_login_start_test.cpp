// The start at login against Wine's registry, in a scratch key standing in for the Run key.

#include "system/run_key_login_start.h"

#include <gtest/gtest.h>
#include <sddl.h>
#include <shlwapi.h>
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "system/scoped_handle.h"

namespace kestrovane::win32 {
namespace {

class RunKeyLoginStartTest : public ::testing::Test {
 protected:
  void SetUp() override { SHDeleteKeyW(HKEY_CURRENT_USER, path_.c_str()); }
  void TearDown() override {
    SetDacl(L"D:P(A;;KA;;;WD)");  // whatever a test left, so that the key can go
    SHDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
  }

  ScopedRegKey Open(REGSAM access) const {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                    nullptr, &key, nullptr);
    return ScopedRegKey(key);
  }
  void Put(DWORD type, const std::wstring& text) const {
    const ScopedRegKey key = Open(KEY_SET_VALUE);
    ASSERT_EQ(RegSetValueExW(key.Get(), L"Kestrovane", 0, type,
                             reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  // The value as the registry holds it, if it is there: its type and text.
  std::optional<std::pair<DWORD, std::wstring>> Value() const {
    const ScopedRegKey key = Open(KEY_QUERY_VALUE);
    wchar_t text[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof text - sizeof(wchar_t);
    if (RegQueryValueExW(key.Get(), L"Kestrovane", nullptr, &type, reinterpret_cast<BYTE*>(text),
                         &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return std::make_pair(type, std::wstring(text));
  }
  // The scratch key's access list, in the security descriptor language.
  bool SetDacl(const wchar_t* sddl) const {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
      return false;
    }
    const ScopedRegKey key = Open(WRITE_DAC);
    const bool set =
        key && RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    LocalFree(descriptor);
    return set;
  }

  const std::wstring path_ =
      L"Software\\Tavrel\\KestrovaneRunTest-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring program_ = RunningProgramPath();
  RunKeyLoginStart login_{HKEY_CURRENT_USER, path_};
};

TEST_F(RunKeyLoginStartTest, RunningProgramPathIsThisTestsExe) {
  ASSERT_FALSE(program_.empty());
  EXPECT_EQ(GetFileAttributesW(program_.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(program_.substr(program_.size() - 4), L".exe");
  EXPECT_NE(program_.find(L'\\'), std::wstring::npos) << "a full path";
}

TEST_F(RunKeyLoginStartTest, OnWritesTheQuotedPathAndOffDeletesIt) {
  EXPECT_FALSE(login_.Enabled()) << "no key";
  EXPECT_TRUE(login_.Enable(false)) << "nothing to delete is no failure";
  EXPECT_TRUE(login_.Enable(true)) << "the key is made";
  EXPECT_EQ(Value(), std::make_pair(DWORD{REG_SZ}, L"\"" + program_ + L"\""));
  EXPECT_TRUE(login_.Enabled());
  EXPECT_TRUE(login_.Enable(true)) << "again";
  EXPECT_TRUE(login_.Enabled());

  EXPECT_TRUE(login_.Enable(false));
  EXPECT_EQ(Value(), std::nullopt);
  EXPECT_FALSE(login_.Enabled());
  EXPECT_TRUE(login_.Enable(false)) << "the key without the value";
}

// Values written by hand, or by an older copy elsewhere: this program's path in any quoting,
// case or spelling counts as on; any other file, arguments or a value that is no text as off.
TEST_F(RunKeyLoginStartTest, AValueCountsAsOnOnlyWhenItNamesThisProgram) {
  const std::size_t slash = program_.rfind(L'\\');
  const std::wstring folder = program_.substr(0, slash);
  const std::wstring file = program_.substr(slash + 1);
  std::wstring upper = program_;
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  std::wstring shortPath(1024, L'\0');
  shortPath.resize(GetShortPathNameW(program_.c_str(), shortPath.data(), 1024));
  wchar_t variable[] = L"KESTROVANE_TEST_FOLDER";
  SetEnvironmentVariableW(variable, folder.c_str());
  struct Case {
    const char* what;
    DWORD type;
    std::wstring value;
    bool on;
  };
  const Case cases[] = {
      {"quoted", REG_SZ, L"\"" + program_ + L"\"", true},
      {"unquoted", REG_SZ, program_, true},
      {"other case, blanks around", REG_SZ, L"  \"" + upper + L"\" ", true},
      {"a quote missing", REG_SZ, L"\"" + program_, true},
      {"only the folder quoted", REG_SZ, L"\"" + folder + L"\"\\" + file, true},
      {"the short name", REG_SZ, shortPath, true},
      {"expandable", REG_EXPAND_SZ, L"\"%KESTROVANE_TEST_FOLDER%\\" + file + L"\"", true},
      {"expandable, not expanded", REG_SZ, L"\"%KESTROVANE_TEST_FOLDER%\\" + file + L"\"", false},
      {"another file", REG_SZ, L"\"" + folder + L"\\other.exe\"", false},
      {"another folder", REG_SZ, L"\"C:\\Program Files\\Kestrovane\\" + file + L"\"", false},
      {"this program with an argument", REG_SZ, L"\"" + program_ + L"\" /min", false},
      {"a longer name", REG_SZ, L"\"" + program_ + L"x\"", false},
      {"empty", REG_SZ, L"", false},
      {"quotes only", REG_SZ, L"\"\"", false},
      {"the path in a binary value", REG_BINARY, program_, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.type, c.value);
    EXPECT_EQ(login_.Enabled(), c.on);
  }
  SetEnvironmentVariableW(variable, nullptr);

  // Ticking the box over a value for another file makes it this program's.
  Put(REG_SZ, L"\"C:\\Program Files\\Kestrovane\\kestrovane.exe\"");
  ASSERT_FALSE(login_.Enabled());
  EXPECT_TRUE(login_.Enable(true));
  EXPECT_EQ(Value(), std::make_pair(DWORD{REG_SZ}, L"\"" + program_ + L"\""));
  EXPECT_TRUE(login_.Enabled());
}

// A key whose access list lets the user read but not write, as an administrator may set it:
// both changes fail and leave the value as it was; reading still tells the truth.
TEST_F(RunKeyLoginStartTest, AKeyThatRefusesChangesReportsFailure) {
  ASSERT_TRUE(login_.Enable(true));
  ASSERT_TRUE(SetDacl(L"D:P(A;;KR;;;WD)"));
  EXPECT_TRUE(login_.Enabled());
  EXPECT_FALSE(login_.Enable(false));
  EXPECT_TRUE(login_.Enabled()) << "still there";

  ASSERT_TRUE(SetDacl(L"D:P(A;;KA;;;WD)"));
  ASSERT_TRUE(login_.Enable(false));
  ASSERT_TRUE(SetDacl(L"D:P(A;;KR;;;WD)"));
  EXPECT_FALSE(login_.Enable(true));
  EXPECT_FALSE(login_.Enabled());

  // Nothing readable at all counts as off.
  ASSERT_TRUE(SetDacl(L"D:P(A;;KA;;;WD)"));
  ASSERT_TRUE(login_.Enable(true));
  ASSERT_TRUE(SetDacl(L"D:P"));
  EXPECT_FALSE(login_.Enabled());
}

}  // namespace
}  // namespace kestrovane::win32
