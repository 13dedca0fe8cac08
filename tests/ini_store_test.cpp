/*
 * Tests IniStore over an in-memory fake store. It opens or creates the vendor key once, and each
 * read or write opens its section below it and closes it again, so only the vendor key's handle
 * outlives a call. Text is written with its terminating zero and read up to the first zero, while
 * integers and booleans pass through text. Store failures are raised as SettingsError naming the
 * value or key. If the vendor key can be neither opened nor created, sections are taken from the
 * store's root.
 */
#include "settings/ini_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake/memory_store.h"

namespace kestrovane {
namespace {

using fake::MemoryStore;
using testing::ElementsAre;

// Section "S" under the vendor key, the path the fake store is queried by directly.
const std::string kKey = "Software\\Tavrel\\S";

class IniStoreTest : public testing::Test {
 protected:
  MemoryStore store;
};

TEST_F(IniStoreTest, OpensTheVendorKeyCreatingItAndClosesEverySection) {
  {
    IniStore ini(store, "Software\\Tavrel");
    EXPECT_TRUE(store.HasKey("Software\\Tavrel"));
    EXPECT_EQ(ini.ReadInt("S", "Missing", 7), 7);  // no section yet
    ini.WriteInt("S", "N", -12);
    EXPECT_EQ(ini.ReadInt("S", "N", 0), -12);
    // One handle shows each call closed the section it opened; leaving the scope closes the vendor
    // key, giving zero below.
    EXPECT_EQ(store.OpenHandles(), 1u);  // only the vendor key stays open
  }
  EXPECT_EQ(store.OpenHandles(), 0u);
}

TEST_F(IniStoreTest, WritesTextWithItsTerminatingZero) {
  IniStore ini(store, "Software\\Tavrel");
  ini.WriteText("S", "Shell", "");
  ini.WriteBool("S", "On", true);
  ini.WriteBool("S", "Off", false);
  ini.WriteText("S", "Path", "C:\\Мои\\файл.txt");
  EXPECT_EQ(store.Get(kKey, "Shell"), (StoredValue{ValueType::String, std::string(1, '\0')}));
  EXPECT_EQ(store.Get(kKey, "On"), (StoredValue{ValueType::String, std::string("1\0", 2)}));
  EXPECT_EQ(store.Text(kKey, "Off"), "0");
  EXPECT_EQ(ini.ReadText("S", "Path", "x"), "C:\\Мои\\файл.txt");
  EXPECT_EQ(ini.ReadText("S", "Shell", "default"), "");  // present but empty: empty, not default
}

TEST_F(IniStoreTest, ReadsStoredValuesByTheirType) {
  store.Put(kKey, "Expand", {ValueType::ExpandString, std::string("%TEMP%\\a\0junk", 13)});
  // Data of zero length: ReadText gives "" for it, and ReadInt below falls back to its default.
  store.Put(kKey, "EmptyDword", {ValueType::Dword, ""});
  store.Put(kKey, "NoZero", {ValueType::String, "12"});
  IniStore ini(store, "Software\\Tavrel");
  EXPECT_EQ(ini.ReadText("S", "Expand", ""), "%TEMP%\\a");  // up to the zero, unexpanded
  EXPECT_EQ(ini.ReadText("S", "EmptyDword", "d"), "");      // empty data of any type is empty
  EXPECT_EQ(ini.ReadInt("S", "EmptyDword", 5), 5);
  // Text stored without a terminating zero still reads as the integer.
  EXPECT_EQ(ini.ReadInt("S", "NoZero", 0), 12);
}

TEST_F(IniStoreTest, BooleansAreIntegersOtherThanZero) {
  // Any text but "0" reads as true, even one that is no integer, such as "abc".
  for (auto [text, expected] : {std::pair{"2", true}, {"-1", true}, {"0", false}, {"abc", true}}) {
    store.PutText(kKey, "B", text);
    IniStore ini(store, "Software\\Tavrel");
    EXPECT_EQ(ini.ReadBool("S", "B", true), expected) << text;
  }
  IniStore ini(store, "Software\\Tavrel");
  EXPECT_FALSE(ini.ReadBool("S", "Absent", false));
}

TEST_F(IniStoreTest, RaisesTheStoresErrorsAndStillClosesTheSection) {
  store.Put(kKey, "Dword", {ValueType::Dword, std::string("\x2d\0\0\0", 4)});
  store.PutText(kKey, "Broken", "1");
  store.failQuery.insert("Broken");
  store.failSet.insert("Locked");
  IniStore ini(store, "Software\\Tavrel");
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { ini.ReadInt("S", "Dword", 0); }, "Invalid data type for 'Dword'"},
      {[&] { ini.ReadText("S", "Dword", ""); }, "Invalid data type for 'Dword'"},
      {[&] { ini.ReadInt("S", "Broken", 0); }, "Failed to get data for 'Broken'"},
      {[&] { ini.WriteText("S", "Locked", "x"); }, "Failed to set data for 'Locked'"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const SettingsError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A failing call still closes its section, so only the vendor key stays open.
    EXPECT_EQ(store.OpenHandles(), 1u) << c.message;
  }
}

TEST_F(IniStoreTest, ASectionThatCannotBeCreatedOrOpened) {
  store.failCreate.insert("Software\\Tavrel\\New");
  IniStore ini(store, "Software\\Tavrel");
  // The inner catch checks the message, then rethrows so EXPECT_THROW still sees a SettingsError.
  EXPECT_THROW(
      try { ini.WriteInt("New", "N", 1); } catch (const SettingsError& e) {
        EXPECT_STREQ(e.what(), "Failed to create key New");
        throw;
      },
      SettingsError);

  // Created but then not openable: the write does nothing and says nothing.
  store.failOpen.insert(kKey);
  store.PutText(kKey, "N", "3");
  // The section cannot be opened, so the write is dropped without an error and the earlier "3"
  // stays.
  ini.WriteInt("S", "N", 9);
  store.failOpen.clear();
  EXPECT_EQ(store.Text(kKey, "N"), "3");
}

TEST_F(IniStoreTest, FallsBackToTheRootWhenTheVendorKeyCannotBeOpened) {
  store.failOpen.insert("Software\\Tavrel");
  store.failCreate.insert("Software\\Tavrel");
  store.PutText("S", "N", "4");
  IniStore ini(store, "Software\\Tavrel");
  EXPECT_EQ(ini.ReadInt("S", "N", 0), 4);
  ini.WriteInt("T", "M", 5);
  EXPECT_EQ(store.Text("T", "M"), "5");
  // The fake records each write as "name=value", and here only one was made.
  EXPECT_THAT(store.writes, ElementsAre("M=5"));
}

}  // namespace
}  // namespace kestrovane
