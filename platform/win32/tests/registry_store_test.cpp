#include "system/registry_store.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "settings/ini_store.h"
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
  void Put(const wchar_t* name, DWORD type, const Bytes& data) const {
    ScopedRegKey section(CreateKey(scratch_.Get(), kSection, REG_OPTION_NON_VOLATILE));
    ASSERT_EQ(
        RegSetValueExW(section.Get(), name, 0, type, data.data(), static_cast<DWORD>(data.size())),
        ERROR_SUCCESS);
  }
  // The value as the registry holds it: type and bytes.
  std::optional<std::pair<DWORD, Bytes>> Raw(const wchar_t* name) const {
    const ScopedRegKey section = OpenSection();
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(section.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    Bytes data(size);
    RegQueryValueExW(section.Get(), name, nullptr, &type, data.data(), &size);
    return std::make_pair(type, data);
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
    std::optional<std::string> stored;  // the bytes the store reports
    std::optional<std::string> text;    // what ReadText gives; none: it raises
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"text", REG_SZ, Utf16(L"C:\\Data\\report.doc\0"s), "C:\\Data\\report.doc\0"s,
       "C:\\Data\\report.doc"},
      {"Cyrillic text", REG_SZ, Utf16(L"Копия\0"s), "Копия\0"s, "Копия"},
      {"expandable text, not expanded", REG_EXPAND_SZ, Utf16(L"%TEMP%\\a.doc\0"s),
       "%TEMP%\\a.doc\0"s, "%TEMP%\\a.doc"},
      // Wine's RegQueryValueExW supplies the missing zero, Windows' does not.
      {"text without its zero", REG_SZ, Utf16(L"45"), std::nullopt, "45"},
      {"text ending at an inner zero", REG_SZ, Utf16(L"ab\0cd\0"s), "ab\0cd\0"s, "ab"},
      {"empty text", REG_SZ, {}, "", ""},
      {"number", REG_DWORD, {45, 0, 0, 0}, "\x2d\0\0\0"s, std::nullopt},
      {"empty number", REG_DWORD, {}, "", ""},
      {"bytes", REG_BINARY, {'4', '5', 0}, "45\0"s, std::nullopt},
      {"empty bytes", REG_BINARY, {}, "", ""},
      {"list of texts", REG_MULTI_SZ, Utf16(L"a\0b\0\0"s), "a\0\0\0b\0\0\0\0\0"s, std::nullopt},
      {"64-bit number", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, "\1\0\0\0\0\0\0\0"s, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(L"Shell", c.type, c.data);
    RegistryStore store(scratch_.Get());

    const auto section = store.OpenKey(kRootKey, Narrow(kSection), false);
    ASSERT_TRUE(section);
    StoredValue value;
    EXPECT_EQ(store.QueryValue(*section, "Shell", value), QueryStatus::Found);
    EXPECT_EQ(static_cast<DWORD>(value.type), c.type);
    if (c.stored) {
      EXPECT_EQ(value.data, *c.stored);
    }
    store.CloseKey(*section);

    IniStore settings(store, "Software\\Tavrel");
    if (c.text) {
      EXPECT_EQ(settings.ReadText("Kestrovane", "Shell", "default"), *c.text);
    } else {
      try {
        settings.ReadText("Kestrovane", "Shell", "default");
        ADD_FAILURE() << "no error raised";
      } catch (const SettingsError& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'Shell'");
      }
    }
  }
}

TEST_F(RegistryStoreTest, MissingKeyGivesDefaultsAndWritesCreateTheSection) {
  RegistryStore store(scratch_.Get());
  IniStore settings(store, "Software\\Tavrel");
  EXPECT_EQ(settings.ReadInt("Kestrovane", "Interval", 45), 45);
  EXPECT_EQ(settings.ReadText("Kestrovane", "Shell", ""), "");
  EXPECT_TRUE(settings.ReadBool("Kestrovane", "denCopy", true));
  EXPECT_FALSE(OpenSection()) << "reading created the section";

  settings.WriteInt("Kestrovane", "Interval", -45);
  settings.WriteText("Kestrovane", "Shell", "");
  settings.WriteBool("Kestrovane", "denCopy", false);
  settings.WriteText("Kestrovane", "Left", "C:\\Документы\\Σχέδιο 報告.doc");

  // REG_SZ with the terminating zero: an empty text is one wide zero.
  EXPECT_EQ(Raw(L"Interval"), std::make_pair(DWORD{REG_SZ}, Utf16({L"-45", 4})));
  EXPECT_EQ(Raw(L"Shell"), std::make_pair(DWORD{REG_SZ}, Bytes{0, 0}));
  EXPECT_EQ(Raw(L"denCopy"), std::make_pair(DWORD{REG_SZ}, Utf16({L"0", 2})));
  const std::wstring path = L"C:\\Документы\\Σχέδιο 報告.doc";
  EXPECT_EQ(Raw(L"Left"), std::make_pair(DWORD{REG_SZ}, Utf16({path.c_str(), path.size() + 1})));

  IniStore again(store, "Software\\Tavrel");
  EXPECT_EQ(again.ReadInt("Kestrovane", "Interval", 45), -45);
  EXPECT_EQ(again.ReadText("Kestrovane", "Shell", "default"), "");
  EXPECT_FALSE(again.ReadBool("Kestrovane", "denCopy", true));
  EXPECT_EQ(again.ReadText("Kestrovane", "Left", ""), "C:\\Документы\\Σχέδιο 報告.doc");
}

// The registry refuses a lasting key below a volatile one, and a value name over 16383
// characters: the errors the program shows then come from the registry itself.
TEST_F(RegistryStoreTest, RegistryRefusalsRaiseTheProgramsErrors) {
  ScopedRegKey volatileRoot(CreateKey(scratch_.Get(), L"Volatile", REG_OPTION_VOLATILE));
  ASSERT_TRUE(volatileRoot);
  RegistryStore unwritable(volatileRoot.Get());
  IniStore withoutVendorKey(unwritable, "Software\\Tavrel");
  EXPECT_EQ(withoutVendorKey.ReadInt("Kestrovane", "Interval", 45), 45);
  try {
    withoutVendorKey.WriteInt("Kestrovane", "Interval", 45);
    ADD_FAILURE() << "no error raised";
  } catch (const SettingsError& error) {
    EXPECT_STREQ(error.what(), "Failed to create key Kestrovane");
  }

  RegistryStore store(scratch_.Get());
  IniStore settings(store, "Software\\Tavrel");
  const std::string longName(16384, 'n');
  try {
    settings.WriteText("Kestrovane", longName, "x");
    ADD_FAILURE() << "no error raised";
  } catch (const SettingsError& error) {
    EXPECT_EQ(error.what(), "Failed to set data for '" + longName + "'");
  }
}

// A key without the right to read or to write: the store reports the failure, which the
// settings turn into "Failed to get data" and "Failed to set data".
TEST_F(RegistryStoreTest, HandlesWithoutTheRightReportFailure) {
  Put(L"Interval", REG_SZ, Utf16({L"45", 3}));
  RegistryStore store(scratch_.Get());
  StoredValue value;

  const ScopedRegKey writeOnly = OpenSection(KEY_SET_VALUE);
  ASSERT_TRUE(writeOnly);
  EXPECT_EQ(store.QueryValue(reinterpret_cast<StoreKey>(writeOnly.Get()), "Interval", value),
            QueryStatus::Failed);

  const ScopedRegKey readOnly = OpenSection(KEY_QUERY_VALUE);
  ASSERT_TRUE(readOnly);
  EXPECT_EQ(store.QueryValue(reinterpret_cast<StoreKey>(readOnly.Get()), "Missing", value),
            QueryStatus::Missing);
  EXPECT_FALSE(store.SetValue(reinterpret_cast<StoreKey>(readOnly.Get()), "Interval",
                              {ValueType::String, std::string("60\0", 3)}));
  EXPECT_EQ(Raw(L"Interval"), std::make_pair(DWORD{REG_SZ}, Utf16({L"45", 3})));
}

}  // namespace
}  // namespace kestrovane::win32
