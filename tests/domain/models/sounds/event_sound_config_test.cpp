/*
 * Checks how one event's sound setting is read, written and resolved to a clip. The caller passes
 * the clip id to fall back on, since the stored object may lack one.
 */
#include "domain/models/sounds/event_sound_config.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using E = PosSoundEvent;

TEST(EventSoundConfig, ReadsAndWrites) {
  // Null reads as an enabled setting with the fallback clip, and whitespace around a stored id is
  // trimmed.
  EXPECT_EQ(EventSoundConfig::fromJson(nullptr, "drawer"), (EventSoundConfig{true, "drawer"}));
  EXPECT_EQ((EventSoundConfig::fromJson({{"clipId", "\tting\n"}}, "drawer")), (EventSoundConfig{true, "ting"}));
  EXPECT_EQ((EventSoundConfig{false, "ting"}.toJson().dump()), R"({"enabled":false,"clipId":"ting"})");
  EXPECT_EQ(EventSoundConfig::defaultFor(E::recallBill), (EventSoundConfig{true, "recall"}));
  EXPECT_EQ((EventSoundConfig{true, "recall"}.clip().label), "เรียกบิล");
}

TEST(EventSoundConfig, WrongTypesFail) {
  // A bare string is rejected rather than taken as a clip id.
  EXPECT_THROW(EventSoundConfig::fromJson("fx1", "fx1"), JsonTypeError);
  EXPECT_THROW(EventSoundConfig::fromJson({{"clipId", 1}}, "fx1"), JsonTypeError);
  EXPECT_THROW(EventSoundConfig::fromJson({{"enabled", "true"}}, "fx1"), JsonTypeError);
}

}  // namespace
}  // namespace tamberlo
