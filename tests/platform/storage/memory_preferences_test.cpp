/*
 * Checks the preferences store held in memory: typed values, the order of its keys, and writes
 * refused on request through failWrites. It takes the same calls as a store on disk, commitValues
 * included, but answers that future before the scheduler has run at all. Refusals have to leave
 * values and key order as they were.
 */
#include "platform/storage/memory_preferences.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"

namespace tamberlo {
namespace {

TEST(MemoryPreferences, KeepsTypesAndInsertionOrder) {
  MemoryPreferences prefs;
  EXPECT_TRUE(prefs.setString("b_text", "สวัสดี"));
  EXPECT_TRUE(prefs.setInt("a_count", 7));
  EXPECT_TRUE(prefs.setBool("c_flag", true));
  EXPECT_TRUE(prefs.setStringList("d_list", {"x", "y"}));
  EXPECT_TRUE(prefs.setDouble("e_rate", 0.07));
  EXPECT_TRUE(prefs.setString("b_text", "again"));  // keeps its place

  EXPECT_EQ(prefs.keys(), (std::vector<std::string>{"b_text", "a_count", "c_flag", "d_list", "e_rate"}));
  EXPECT_EQ(prefs.getString("b_text"), "again");
  EXPECT_EQ(prefs.getInt("a_count"), 7);
  EXPECT_EQ(prefs.getBool("c_flag"), true);
  EXPECT_EQ(prefs.getStringList("d_list"), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(prefs.getDouble("e_rate"), 0.07);
  // The wrong getter answers nothing rather than a converted value.
  EXPECT_EQ(prefs.getString("a_count"), std::nullopt);
  EXPECT_EQ(prefs.getInt("c_flag"), std::nullopt);
  // An integer 7 is not widened to 7.0 either; a value is read only by the getter of the type it
  // was stored with.
  EXPECT_EQ(prefs.getDouble("a_count"), std::nullopt);

  EXPECT_TRUE(prefs.remove("a_count"));
  EXPECT_FALSE(prefs.containsKey("a_count"));
  EXPECT_TRUE(prefs.setInt("a_count", 8));  // a new key goes last
  EXPECT_EQ(prefs.keys().back(), "a_count");
}

TEST(MemoryPreferences, RefusedWritesChangeNothing) {
  MemoryPreferences prefs;
  prefs.setString("kept", "old");
  prefs.failWrites(true);
  EXPECT_FALSE(prefs.setString("kept", "new"));
  EXPECT_FALSE(prefs.setInt("added", 1));
  EXPECT_FALSE(prefs.remove("kept"));
  EXPECT_EQ(prefs.getString("kept"), "old");
  EXPECT_EQ(prefs.keys(), std::vector<std::string>{"kept"});
  prefs.failWrites(false);
  EXPECT_TRUE(prefs.setString("kept", "new"));
  EXPECT_EQ(prefs.getString("kept"), "new");
}

TEST(MemoryPreferences, CommittedValuesAnswerAtOnceWithTheirTypes) {
  ManualScheduler loop;
  MemoryPreferences prefs;
  prefs.setString("gone", "x");
  // The integer is spelled int64_t so that the value is stored as the type getInt asks for.
  Future<bool> committed = prefs.commitValues(loop, {{"version", int64_t{3}}, {"flag", false}}, {"gone"});
  // Nothing runs the loop in this test, so a future that needed a turn of it would still be
  // pending here.
  ASSERT_TRUE(committed.isDone());
  EXPECT_TRUE(committed.get());
  EXPECT_EQ(prefs.getInt("version"), 3);
  EXPECT_EQ(prefs.getBool("flag"), false);
  EXPECT_FALSE(prefs.containsKey("gone"));

  prefs.failWrites(true);
  Future<bool> refused = prefs.commitValues(loop, {{"version", int64_t{4}}}, {});
  ASSERT_TRUE(refused.isDone());
  EXPECT_FALSE(refused.get());
  // Still 3 from the first commit, so the refused 4 never reached the values.
  EXPECT_EQ(prefs.getInt("version"), 3);
}

}  // namespace
}  // namespace tamberlo
