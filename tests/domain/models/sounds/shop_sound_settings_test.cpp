/*
 * Tests the sound settings of a shop as a whole: an enabled flag, a volume, one clip setting per
 * sound event and four speech flags. fromJson() fills gaps with defaults and clamps the volume,
 * but throws on wrong types. copyWith() and withEvent() return changed copies. An unknown clip id
 * is kept as stored and is resolved when clip() is called.
 */
#include "domain/models/sounds/shop_sound_settings.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using E = PosSoundEvent;

TEST(ShopSoundSettings, EmptyObjectIsTheDefaultRecord) {
  const auto s = ShopSoundSettings::fromJson(Json::object());
  EXPECT_EQ(s, ShopSoundSettings{});
  EXPECT_TRUE(s.enabled);
  EXPECT_EQ(s.volume, 1.0);
  for (E event : kPosSoundEvents) {
    EXPECT_TRUE(s.eventConfig(event).enabled);
    EXPECT_EQ(s.eventConfig(event).clipId, defaultClipId(event));
  }
  EXPECT_EQ(s.changeDue.clipId, "click");
  EXPECT_TRUE(s.speakAmountDue && s.speakThankYou && s.speakChange && s.speakExactPayment);
}

TEST(ShopSoundSettings, VolumeIsClampedWhenRead) {
  struct Case {
    Json stored;
    double volume;
  };
  // Reading limits the volume to 0 through 1, so 2 becomes 1 and -0.5 becomes 0, and null takes
  // the default of 1.
  for (const Case& c : {Case{2, 1}, Case{-0.5, 0}, Case{0, 0}, Case{0.35, 0.35}, Case{nullptr, 1}}) {
    EXPECT_EQ(ShopSoundSettings::fromJson({{"volume", c.stored}}).volume, c.volume) << c.stored.dump();
  }
  // copyWith() stores the number as given, so an out-of-range volume lasts until the record is
  // next read from JSON.
  EXPECT_EQ(ShopSoundSettings{}.copyWith({.volume = 3}).volume, 3);
}

TEST(ShopSoundSettings, EventObjectsFallBackToTheirDefaultClip) {
  struct Case {
    Json stored;
    bool enabled;
    const char* clipId;
  };
  // A blank, null or absent clipId takes the event's default, fx8, and "enabled" falls back to
  // true on its own. An id missing from the clip table, such as "nope", is left as it is.
  const Case cases[] = {
      {{{"clipId", "   "}}, true, "fx8"},
      {{{"enabled", false}}, false, "fx8"},
      {{{"clipId", " fx3 "}}, true, "fx3"},
      {{{"clipId", "nope"}}, true, "nope"},
      {nullptr, true, "fx8"},
      {{{"clipId", nullptr}, {"enabled", nullptr}}, true, "fx8"},
  };
  for (const auto& c : cases) {
    const auto config = ShopSoundSettings::fromJson({{"scanMiss", c.stored}}).scanMiss;
    EXPECT_EQ(config.enabled, c.enabled) << c.stored.dump();
    EXPECT_EQ(config.clipId, c.clipId) << c.stored.dump();
  }
  // clip() resolves an unknown id to fx1, not to the event's default fx8.
  EXPECT_EQ(ShopSoundSettings::fromJson({{"scanMiss", {{"clipId", "nope"}}}}).scanMiss.clip().id, "fx1");
}

TEST(ShopSoundSettings, WrongTypesFailTheRead) {
  // An event entry must be an object or null; a bare clip id or an array throws, and so does a
  // wrong type nested inside the object.
  for (const Json& bad :
       {Json{{"volume", "1"}}, Json{{"enabled", 1}}, Json{{"speakChange", "true"}}, Json{{"qtyUp", "fx1"}},
        Json{{"qtyUp", {1, 2}}}, Json{{"qtyUp", {{"clipId", 7}}}}, Json{{"memberPick", {{"enabled", "no"}}}}}) {
    EXPECT_THROW(ShopSoundSettings::fromJson(bad), JsonTypeError) << bad.dump();
  }
}

TEST(ShopSoundSettings, RoundTripWritesKeysInEventOrder) {
  const auto s = ShopSoundSettings{}
                     .copyWith({.enabled = false, .volume = 0.5, .speakChange = false})
                     .withEvent(E::voidSale, EventSoundConfig{false, "buzzer"});
  const Json json = s.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // The events sit between volume and the speech flags. ordered_json keeps insertion order, so the
  // list fails if toJson() writes the keys in another sequence.
  EXPECT_EQ(keys, (std::vector<std::string>{"enabled",          "volume",         "qtyUp",         "qtyDown",
                                            "removeLine",       "clearCart",      "forgotSave",    "saveOk",
                                            "paymentOk",        "scanMiss",       "holdBill",      "changeDue",
                                            "exactPay",         "recallBill",     "openDrawer",    "voidSale",
                                            "memberPick",       "speakAmountDue", "speakThankYou", "speakChange",
                                            "speakExactPayment"}));
  EXPECT_EQ(json["volume"].dump(), "0.5");
  EXPECT_EQ(json["voidSale"].dump(), R"({"enabled":false,"clipId":"buzzer"})");
  EXPECT_EQ(ShopSoundSettings::fromJson(json), s);
}

TEST(ShopSoundSettings, NonFiniteVolumeIsWrittenAsMissing) {
  // JSON has no NaN, so toJson() leaves the key out, and the next read gives the default 1.0.
  const Json json = ShopSoundSettings{}.copyWith({.volume = NAN}).toJson();
  EXPECT_FALSE(json.contains("volume"));
  EXPECT_EQ(ShopSoundSettings::fromJson(json).volume, 1.0);
}

TEST(ShopSoundSettings, WithEventChangesOnlyThatEvent) {
  const ShopSoundSettings base;
  const EventSoundConfig changed{false, "miss"};
  const auto s = base.withEvent(E::scanMiss, changed);
  EXPECT_EQ(s.scanMiss, changed);
  for (E event : kPosSoundEvents) {
    if (event != E::scanMiss) EXPECT_EQ(s.eventConfig(event), base.eventConfig(event)) << toName(event);
  }
  EXPECT_NE(s, base);
  EXPECT_EQ(base.withEvent(E::qtyUp, base.qtyUp), base);
  EXPECT_NE(base.withEvent(E::qtyUp, base.qtyUp.copyWith({.clipId = "fx2"})), base);
  EXPECT_EQ(base.hash(), ShopSoundSettings{}.hash());
}

}  // namespace
}  // namespace tamberlo
