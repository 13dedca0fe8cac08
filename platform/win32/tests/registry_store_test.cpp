#include "system/registry_store.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "system/scoped_handle.h"
#include "system/utf.h"

namespace kestrovane::win32 {
namespace {

using Bytes = std::vector<BYTE>;

// UTF-16 bytes of `text`, as RegSetValueExW takes them; `text` brings its own zeros.
Bytes Utf16(std::wstring_view text) {
  Bytes bytes(text.size() * sizeof(wchar_t));
  std::memcpy(bytes.data(), text.data(), bytes.size());
  return bytes;
}

// Each test works in a key of its own below the current user's, which stands in for
// HKEY_CURRENT_USER: the program's settings then live in <scratch>\Software\Tavrel\Kestrovane.
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SHDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());  // a leftover of a run that crashed
    scratch_.Reset(CreateKey(HKEY_CURRENT_USER, path_, REG_OPTION_NON_VOLATILE));
    ASSERT_TRUE(scratch_);
  }
  void TearDown() override {
    scratch_.Reset();
    SHDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
  }

  static HKEY CreateKey(HKEY parent, const std::wstring& path, DWORD options) {
    HKEY key = nullptr;
    RegCreateKeyExW(parent, path.c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    return key;
  }
  ScopedRegKey OpenSection(REGSAM access = KEY_ALL_ACCESS) const {
    HKEY key = nullptr;
    RegOpenKeyExW(scratch_.Get(), kSection, 0, access, &key);
    return ScopedRegKey(key);
  }
  // `group` is a subkey of the section ("Files\2"), or the section itself.
  void Put(const wchar_t* name, DWORD type, const Bytes& data,
           const std::wstring& group = {}) const {
    ScopedRegKey section(CreateKey(scratch_.Get(), Below(group), REG_OPTION_NON_VOLATILE));
    ASSERT_EQ(
        RegSetValueExW(section.Get(), name, 0, type, data.data(), static_cast<DWORD>(data.size())),
        ERROR_SUCCESS);
  }
  // The value as the registry holds it: type and bytes.
  std::optional<std::pair<DWORD, Bytes>> Raw(const wchar_t* name,
                                             const std::wstring& group = {}) const {
    HKEY opened = nullptr;
    RegOpenKeyExW(scratch_.Get(), Below(group).c_str(), 0, KEY_READ, &opened);
    const ScopedRegKey key(opened);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    Bytes data(size);
    RegQueryValueExW(key.Get(), name, nullptr, &type, data.data(), &size);
    return std::make_pair(type, data);
  }
  bool KeyExists(const std::wstring& group) const {
    HKEY key = nullptr;
    const bool exists =
        RegOpenKeyExW(scratch_.Get(), Below(group).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    ScopedRegKey closed(key);
    return exists;
  }
  static std::wstring Below(const std::wstring& group) {
    return group.empty() ? kSection : std::wstring(kSection) + L"\\" + group;
  }

  static constexpr const wchar_t* kSection = L"Software\\Tavrel\\Kestrovane";
  const std::wstring path_ =
      L"Software\\Tavrel\\KestrovaneTest-" + std::to_wstring(GetCurrentProcessId());
  ScopedRegKey scratch_;
};

TEST_F(RegistryStoreTest, EveryValueTypeReadsAsTheSettingsRulesSay) {
  struct Case {
    const char* what;
    DWORD type;
    Bytes data;
    std::optional<std::string> text;  // what the store gives; none: the wrong type
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"text", REG_SZ, Utf16(L"C:\\Data\\report.doc\0"s), "C:\\Data\\report.doc"},
      {"Cyrillic text", REG_SZ, Utf16(L"Копия\0"s), "Копия"},
      {"expandable text, not expanded", REG_EXPAND_SZ, Utf16(L"%TEMP%\\a.doc\0"s), "%TEMP%\\a.doc"},
      // Wine's RegQueryValueExW supplies the missing zero, Windows' does not.
      {"text without its zero", REG_SZ, Utf16(L"45"), "45"},
      {"text ending at an inner zero", REG_SZ, Utf16(L"ab\0cd\0"s), "ab"},
      {"empty text", REG_SZ, {}, ""},
      {"number", REG_DWORD, {45, 0, 0, 0}, std::nullopt},
      {"empty number", REG_DWORD, {}, ""},
      {"bytes", REG_BINARY, {'4', '5', 0}, std::nullopt},
      {"empty bytes", REG_BINARY, {}, ""},
      {"list of texts", REG_MULTI_SZ, Utf16(L"a\0b\0\0"s), std::nullopt},
      {"64-bit number", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(L"Shell", c.type, c.data);
    RegistryStore store(scratch_.Get());
    const StoredText stored = store.Read("Shell");
    Settings settings(store);
    if (c.text) {
      EXPECT_EQ(stored.kind, StoredText::Kind::Text);
      EXPECT_EQ(stored.text, *c.text);
      EXPECT_EQ(settings.Source(), *c.text);
    } else {
      EXPECT_EQ(stored.kind, StoredText::Kind::WrongType);
      try {
        settings.Source();
        ADD_FAILURE() << "no error raised";
      } catch (const SettingsError& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'Shell'");
      }
    }
  }
}

TEST_F(RegistryStoreTest, MissingKeyGivesDefaultsAndWritesCreateTheSection) {
  RegistryStore store(scratch_.Get());
  Settings settings(store);
  EXPECT_EQ(settings.Interval(), 45);
  EXPECT_EQ(settings.Source(), "");
  EXPECT_TRUE(settings.DailyOnly());
  EXPECT_FALSE(OpenSection()) << "reading created the section";

  settings.SetInterval(-45);
  settings.SetSource("");
  settings.SetDailyOnly(false);
  ASSERT_EQ(store.Write({{"Left", "C:\\Документы\\Σχέδιο 報告.doc"}}).kind,
            WriteOutcome::Kind::Written);

  // REG_SZ with the terminating zero: an empty text is one wide zero.
  EXPECT_EQ(Raw(L"Interval"), std::make_pair(DWORD{REG_SZ}, Utf16({L"-45", 4})));
  EXPECT_EQ(Raw(L"Shell"), std::make_pair(DWORD{REG_SZ}, Bytes{0, 0}));
  EXPECT_EQ(Raw(L"denCopy"), std::make_pair(DWORD{REG_SZ}, Utf16({L"0", 2})));
  const std::wstring path = L"C:\\Документы\\Σχέδιο 報告.doc";
  EXPECT_EQ(Raw(L"Left"), std::make_pair(DWORD{REG_SZ}, Utf16({path.c_str(), path.size() + 1})));

  RegistryStore later(scratch_.Get());
  Settings again(later);
  EXPECT_EQ(again.Interval(), -45);
  EXPECT_EQ(again.Source(), "");
  EXPECT_FALSE(again.DailyOnly());
  EXPECT_EQ(later.Read("Left").text, "C:\\Документы\\Σχέδιο 報告.doc");
}

// The registry refuses a lasting key below a volatile one, and a value name over 16383
// characters: the errors the program shows then come from the registry itself.
TEST_F(RegistryStoreTest, RegistryRefusalsRaiseTheProgramsErrors) {
  ScopedRegKey volatileRoot(CreateKey(scratch_.Get(), L"Volatile", REG_OPTION_VOLATILE));
  ASSERT_TRUE(volatileRoot);
  RegistryStore unwritable(volatileRoot.Get());
  Settings withoutVendorKey(unwritable);
  EXPECT_EQ(withoutVendorKey.Interval(), 45);
  try {
    withoutVendorKey.SetInterval(45);
    ADD_FAILURE() << "no error raised";
  } catch (const SettingsError& error) {
    EXPECT_STREQ(error.what(), "Failed to create key Kestrovane");
  }

  RegistryStore store(scratch_.Get());
  const std::string longName(16384, 'n');
  const WriteOutcome outcome = store.Write({{"Top", "1"}, {longName, "x"}, {"Left", "2"}});
  EXPECT_EQ(outcome.kind, WriteOutcome::Kind::NotWritten);
  EXPECT_EQ(outcome.name, longName);
  EXPECT_TRUE(Raw(L"Top"));  // written value by value, up to the one refused
  EXPECT_FALSE(Raw(L"Left"));
}

// Without the vendor key the section lives directly below the root: kept rather than lost.
TEST_F(RegistryStoreTest, WithoutTheVendorKeyTheSectionLivesBelowTheRoot) {
  ScopedRegKey volatileRoot(CreateKey(scratch_.Get(), L"Volatile", REG_OPTION_VOLATILE));
  ScopedRegKey section(CreateKey(volatileRoot.Get(), L"Kestrovane", REG_OPTION_VOLATILE));
  ASSERT_TRUE(section);
  RegistryStore store(volatileRoot.Get());
  Settings settings(store);
  settings.SetInterval(30);
  EXPECT_EQ(settings.Interval(), 30);
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_EQ(ReadRegistryValue(section.Get(), L"Interval", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, Utf16({L"30", 3}));
}

// A key without the right to read or to write: the failure is reported, which the settings
// turn into "Failed to get data" and "Failed to set data".
TEST_F(RegistryStoreTest, HandlesWithoutTheRightReportFailure) {
  Put(L"Interval", REG_SZ, Utf16({L"45", 3}));

  const ScopedRegKey writeOnly = OpenSection(KEY_SET_VALUE);
  ASSERT_TRUE(writeOnly);
  EXPECT_EQ(ReadSetting(writeOnly.Get(), "Interval").kind, StoredText::Kind::Failed);

  const ScopedRegKey readOnly = OpenSection(KEY_QUERY_VALUE);
  ASSERT_TRUE(readOnly);
  EXPECT_EQ(ReadSetting(readOnly.Get(), "Missing").kind, StoredText::Kind::Missing);
  const WriteOutcome outcome = WriteSettings(readOnly.Get(), {{"Interval", "60"}});
  EXPECT_EQ(outcome.kind, WriteOutcome::Kind::NotWritten);
  EXPECT_EQ(outcome.name, "Interval");
  EXPECT_EQ(Raw(L"Interval"), std::make_pair(DWORD{REG_SZ}, Utf16({L"45", 3})));
}

// Files 2, 3, ... live in the subkeys Files\2, Files\3, ... of the section, as REG_SZ values of
// the same names as file 1's.
TEST_F(RegistryStoreTest, GroupsAreSubkeysOfTheSection) {
  RegistryStore store(scratch_.Get());
  EXPECT_FALSE(store.HasGroup("Files\\2"));
  EXPECT_EQ(store.Read("Files\\2\\Interval").kind, StoredText::Kind::Missing);
  ASSERT_EQ(
      store.Write({{"Interval", "45"}, {"Files\\2\\Interval", "30"}, {"Files\\2\\Shell", "Отчёт"}})
          .kind,
      WriteOutcome::Kind::Written);
  EXPECT_EQ(Raw(L"Interval", L"Files\\2"), std::make_pair(DWORD{REG_SZ}, Utf16({L"30", 3})));
  EXPECT_EQ(Raw(L"Shell", L"Files\\2"), std::make_pair(DWORD{REG_SZ}, Utf16({L"Отчёт", 6})));
  EXPECT_EQ(Raw(L"Interval"), std::make_pair(DWORD{REG_SZ}, Utf16({L"45", 3})));
  EXPECT_EQ(store.Read("Files\\2\\Shell").text, "Отчёт");
  EXPECT_EQ(store.Read("Files\\2\\TipTime").kind, StoredText::Kind::Missing);
  EXPECT_EQ(store.Read("Files\\3\\Interval").kind, StoredText::Kind::Missing);
  EXPECT_TRUE(store.HasGroup("Files\\2"));
  EXPECT_FALSE(store.HasGroup("Files\\3"));
  EXPECT_TRUE(store.HasGroup("Files"));  // it holds file 2

  // A group's key that is there but empty holds nothing.
  ScopedRegKey empty(CreateKey(scratch_.Get(), Below(L"Files\\4"), REG_OPTION_NON_VOLATILE));
  EXPECT_FALSE(store.HasGroup("Files\\4"));

  // Listed whatever the gaps between their numbers, the empty one left out.
  ASSERT_EQ(store.Write({{"Files\\7\\Shell", "C:\\a"}, {"Files\\12\\Interval", "5"}}).kind,
            WriteOutcome::Kind::Written);
  std::vector<std::string> groups = store.Groups("Files");
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (std::vector<std::string>{"12", "2", "7"}));
  EXPECT_TRUE(store.Groups("Files\\2").empty());  // values only
  EXPECT_TRUE(store.Groups("Nothing").empty());
}

// Removing file 2 moves file 3 into its place, values of any type as stored, and file 1's
// place takes a group the same way.
TEST_F(RegistryStoreTest, MoveGroupMovesValuesRawAndRemovesTheSource) {
  using namespace std::string_literals;
  Put(L"Interval", REG_SZ, Utf16(L"10\0"s), L"Files\\2");
  Put(L"TipTime", REG_SZ, Utf16(L"1\0"s), L"Files\\2");
  Put(L"Foreign", REG_SZ, Utf16(L"kept\0"s), L"Files\\2");  // not among the names: stays
  Put(L"Interval", REG_SZ, Utf16(L"30\0"s), L"Files\\3");
  Put(L"KeepCopies", REG_DWORD, {7, 0, 0, 0}, L"Files\\3");
  Put(L"Shell", REG_EXPAND_SZ, Utf16(L"%TEMP%\\a.doc\0"s), L"Files\\3");
  Put(L"Empty", REG_BINARY, {}, L"Files\\3");
  RegistryStore store(scratch_.Get());

  ASSERT_EQ(
      store.MoveGroup("Files\\3", "Files\\2", {"Interval", "TipTime", "KeepCopies", "Shell"}).kind,
      WriteOutcome::Kind::Written);
  EXPECT_EQ(Raw(L"Interval", L"Files\\2"), std::make_pair(DWORD{REG_SZ}, Utf16(L"30\0"s)));
  EXPECT_EQ(Raw(L"KeepCopies", L"Files\\2"), std::make_pair(DWORD{REG_DWORD}, Bytes{7, 0, 0, 0}));
  EXPECT_EQ(Raw(L"Shell", L"Files\\2"),
            std::make_pair(DWORD{REG_EXPAND_SZ}, Utf16(L"%TEMP%\\a.doc\0"s)));
  EXPECT_EQ(Raw(L"Empty", L"Files\\2"), std::make_pair(DWORD{REG_BINARY}, Bytes{}));
  EXPECT_FALSE(Raw(L"TipTime", L"Files\\2")) << "a named value the source lacks stayed";
  EXPECT_EQ(Raw(L"Foreign", L"Files\\2"), std::make_pair(DWORD{REG_SZ}, Utf16(L"kept\0"s)));
  EXPECT_FALSE(KeyExists(L"Files\\3"));
  EXPECT_FALSE(store.HasGroup("Files\\3"));

  // Into the program's own values: the last group goes, and "Files" with it.
  Put(L"Interval", REG_SZ, Utf16(L"45\0"s));
  Put(L"Left", REG_SZ, Utf16(L"100\0"s));
  ASSERT_EQ(store.MoveGroup("Files\\2", "", {"Interval", "Foreign"}).kind,
            WriteOutcome::Kind::Written);
  EXPECT_EQ(store.Read("Interval").text, "30");
  EXPECT_EQ(store.Read("Left").text, "100");
  EXPECT_EQ(Raw(L"KeepCopies"), std::make_pair(DWORD{REG_DWORD}, Bytes{7, 0, 0, 0}));
  EXPECT_FALSE(KeyExists(L"Files"));

  // A source not there: the named values are removed all the same.
  ASSERT_EQ(store.MoveGroup("Files\\5", "", {"Interval"}).kind, WriteOutcome::Kind::Written);
  EXPECT_EQ(store.Read("Interval").kind, StoredText::Kind::Missing);
  EXPECT_EQ(store.Read("Left").text, "100");
}

TEST_F(RegistryStoreTest, RemoveGroupRemovesItsKeyAndSaysWhatItCouldNot) {
  using namespace std::string_literals;
  Put(L"Interval", REG_SZ, Utf16(L"30\0"s), L"Files\\2");
  Put(L"Interval", REG_SZ, Utf16(L"20\0"s), L"Files\\3");
  RegistryStore store(scratch_.Get());
  EXPECT_EQ(store.RemoveGroup("Files\\7").kind, WriteOutcome::Kind::Written);  // gone already
  EXPECT_EQ(store.RemoveGroup("Files\\3").kind, WriteOutcome::Kind::Written);
  EXPECT_FALSE(KeyExists(L"Files\\3"));
  EXPECT_TRUE(KeyExists(L"Files\\2"));
  EXPECT_EQ(store.RemoveGroup("Files\\2").kind, WriteOutcome::Kind::Written);
  EXPECT_FALSE(KeyExists(L"Files"));

  // RegDeleteKeyW refuses a key with a subkey: the group is named, and moving it keeps it.
  Put(L"Interval", REG_SZ, Utf16(L"30\0"s), L"Files\\2\\Deeper");
  const WriteOutcome removed = store.RemoveGroup("Files\\2");
  EXPECT_EQ(removed.kind, WriteOutcome::Kind::NotWritten);
  EXPECT_EQ(removed.name, "Files\\2");
  EXPECT_EQ(store.MoveGroup("Files\\2", "", {}).kind, WriteOutcome::Kind::NotWritten);
  EXPECT_TRUE(KeyExists(L"Files\\2\\Deeper"));
  EXPECT_EQ(store.RemoveGroup("").kind, WriteOutcome::Kind::NotWritten);
  EXPECT_TRUE(KeyExists(L""));
}

}  // namespace
}  // namespace kestrovane::win32
