/*
 * Exercises the sound settings' path between memory and preferences: hydrating reads the stored
 * JSON into the controller, and saving updates the value, tells listeners and then writes.
 * In-memory preferences stand in for the device's storage and can be told to fail, which shows
 * what survives a bad read or write.
 */
#include "services/sound/sound_settings_controller.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"

namespace tamberlo {
namespace {

const std::string kKey(pref_keys::kPosSoundSettings);

class SoundSettingsControllerTest : public ::testing::Test {
 protected:
  MemoryPreferences prefs;
  MemoryLogger logger;
  SoundSettingsController controller{prefs, logger};
};

TEST_F(SoundSettingsControllerTest, ReadsTheStoredSettings) {
  const struct {
    const char* stored;
    bool enabled;
    // Near silence is raised to full volume only while sound is on: 0.01 becomes 1.0, but a stored
    // 0 stays 0 when switched off. JSON that is not an object reads as on at full volume.
    double volume;
  } cases[] = {
      {R"({"enabled":true,"volume":0.01})", true, 1.0},
      {R"({"enabled":true,"volume":0.4})", true, 0.4},
      {R"({"enabled":false,"volume":0})", false, 0},
      {R"([1])", true, 1.0},
  };
  for (const auto& c : cases) {
    SoundSettingsController fresh(prefs, logger);
    ASSERT_TRUE(prefs.setString(kKey, c.stored));
    fresh.hydrate();
    EXPECT_EQ(fresh.value().enabled, c.enabled) << c.stored;
    EXPECT_DOUBLE_EQ(fresh.value().volume, c.volume) << c.stored;
  }
}

TEST_F(SoundSettingsControllerTest, UnreadableTextKeepsTheState) {
  ShopSoundSettings quiet;
  quiet.volume = 0.3;
  controller.save(quiet);
  // Overwrites the good text behind the controller's back, so the 0.3 below can only come from
  // memory.
  ASSERT_TRUE(prefs.setString(kKey, "{broken"));
  controller.hydrate();
  EXPECT_DOUBLE_EQ(controller.value().volume, 0.3);
  EXPECT_TRUE(logger.contains("sound settings hydrate failed: "));
}

TEST_F(SoundSettingsControllerTest, SaveHoldsAtOnceAndSurvivesAFailedWrite) {
  ShopSoundSettings changed;
  changed.speakChange = false;
  std::vector<std::optional<std::string>> storedWhenTold;
  // Records what is in storage at the moment of the call; an empty entry shows the listener ran
  // before the write.
  auto watch = controller.listen([&](const ShopSoundSettings&) { storedWhenTold.push_back(prefs.getString(kKey)); });
  EXPECT_TRUE(controller.save(changed));
  EXPECT_EQ(storedWhenTold, std::vector<std::optional<std::string>>{std::nullopt}) << "heard before the write";
  EXPECT_EQ(*prefs.getString(kKey), changed.toJson().dump());

  prefs.failWrites(true);
  changed.speakThankYou = false;
  // A failed write is reported by the return value, yet the new settings stay in force in memory.
  EXPECT_FALSE(controller.save(changed)) << "the page says the save failed";
  EXPECT_FALSE(controller.value().speakThankYou);
  EXPECT_TRUE(logger.contains("sound settings save failed: "));
}

}  // namespace
}  // namespace tamberlo
