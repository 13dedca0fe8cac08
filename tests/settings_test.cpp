#include "settings/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "fake/memory_store.h"

namespace kestrovane {
namespace {

using fake::MemoryStore;
using testing::ElementsAre;

class SettingsTest : public testing::Test {
 protected:
  MemoryStore store;
  Settings settings{store};
};

TEST_F(SettingsTest, EachValueHasItsNameTextFormAndDefault) {
  EXPECT_EQ(settings.Interval(), 45);
  EXPECT_EQ(settings.SecondsPerUnit(), 60);
  EXPECT_EQ(settings.Source(), "");
  EXPECT_EQ(settings.Left(), 200);
  EXPECT_EQ(settings.Top(), 100);
  EXPECT_TRUE(settings.DailyOnly());
  EXPECT_FALSE(settings.SkipUnchanged());
  EXPECT_EQ(settings.KeepCopies(), 0);

  settings.SetInterval(-12);
  settings.SetSecondsPerUnit(3600);
  settings.SetSkipUnchanged(true);
  settings.SetKeepCopies(7);
  settings.SetSource("C:\\Мои\\файл.txt");
  EXPECT_THAT(store.writes, ElementsAre("Interval=-12", "TipTime=3600", "SkipUnchanged=1",
                                        "KeepCopies=7", "Shell=C:\\Мои\\файл.txt"));
  EXPECT_EQ(settings.Interval(), -12);
  EXPECT_EQ(settings.Source(), "C:\\Мои\\файл.txt");

  store.PutText("Shell", "");
  EXPECT_EQ(settings.Source(), "");  // present but empty: empty, not the default
  store.PutText("Left", "x");
  EXPECT_EQ(settings.Left(), 200);  // not a number: the default
}

TEST_F(SettingsTest, TheWindowsValuesAreWrittenTogetherInOneWrite) {
  settings.SaveWindow(false, -8, 40, "/tmp/a,b.doc");
  EXPECT_EQ(store.batches, 1);
  EXPECT_THAT(store.writes, ElementsAre("denCopy=0", "Left=-8", "Top=40", "Shell=/tmp/a,b.doc"));
}

TEST_F(SettingsTest, BooleansAreIntegersOtherThanZero) {
  for (auto [text, expected] : {std::pair{"2", true}, {"-1", true}, {"0", false}, {"abc", true}}) {
    store.PutText("denCopy", text);
    EXPECT_EQ(settings.DailyOnly(), expected) << text;
  }
  store.PutText("SkipUnchanged", "1");
  EXPECT_TRUE(settings.SkipUnchanged());
}

TEST_F(SettingsTest, TheStoresErrorsBecomeTheProgramsMessages) {
  store.PutWrongType("Interval");
  store.PutWrongType("Shell");
  store.PutText("Top", "1");
  store.failQuery.insert("Top");
  store.failSet.insert("Left");
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { settings.Interval(); }, "Invalid data type for 'Interval'"},
      {[&] { settings.Source(); }, "Invalid data type for 'Shell'"},
      {[&] { settings.Top(); }, "Failed to get data for 'Top'"},
      {[&] { settings.SetLeft(3); }, "Failed to set data for 'Left'"},
      // The first value not written is named; the ones before it are written.
      {[&] { settings.SaveWindow(true, 3, 4, "x"); }, "Failed to set data for 'Left'"},
      {[&] {
         store.failCreate = true;
         settings.SetTop(4);
       },
       "Failed to create key Kestrovane"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const SettingsError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THAT(store.writes, ElementsAre("denCopy=1"));
}

TEST_F(SettingsTest, TheOptionsCountAnUnreadableValueAsTheirDefault) {
  store.PutWrongType("SkipUnchanged");
  store.failQuery.insert("KeepCopies");
  EXPECT_FALSE(settings.SkipUnchanged());
  EXPECT_EQ(settings.KeepCopies(), 0);
  store.failQuery.clear();
  store.PutText("KeepCopies", "-4");
  EXPECT_EQ(settings.KeepCopies(), 0);
}

}  // namespace
}  // namespace kestrovane
