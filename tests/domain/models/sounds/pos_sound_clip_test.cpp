/*
 * Verifies the built-in clip table, the lookup by id, and the clip each sound event uses by
 * default.
 */
#include "domain/models/sounds/pos_sound_clip.hpp"

#include <set>

#include <gtest/gtest.h>

#include "domain/models/sounds/pos_sound_event.hpp"

namespace tamberlo {
namespace {

TEST(PosSoundClip, TableHoldsFortyOneUniqueClipsWithTheirAssets) {
  const auto& clips = PosSoundClip::all();
  ASSERT_EQ(clips.size(), 41u);
  EXPECT_EQ(clips.front().id, "fx1");
  EXPECT_EQ(clips.back().id, "member");
  std::set<std::string> ids;
  for (const auto& clip : clips) {
    ids.insert(clip.id);
    EXPECT_EQ(clip.asset, "assets/sounds/" + clip.id + ".wav");
  }
  EXPECT_EQ(ids.size(), clips.size());
  EXPECT_EQ(PosSoundClip::byId("save1").label, "บันทึก");
  EXPECT_EQ(PosSoundClip::byId("register3").label, "เครื่องคิดเงิน3");
}

TEST(PosSoundClip, UnknownIdsGiveFx1) {
  // Lookup is exact, with no trimming or case folding, and a miss returns fx1 instead of failing.
  for (const char* id : {"", "FX1", "fx10", " fx2"}) EXPECT_EQ(PosSoundClip::byId(id).id, "fx1") << id;
  EXPECT_EQ(PosSoundClip::byId("void1").label, "ยกเลิก");
}

TEST(PosSoundEvent, EveryDefaultClipIsBuiltIn) {
  for (PosSoundEvent event : kPosSoundEvents) {
    // Because a miss yields fx1, comparing the returned id with the requested one is what shows
    // that the clip is in the table.
    EXPECT_EQ(PosSoundClip::byId(defaultClipId(event)).id, defaultClipId(event)) << toName(event);
  }
  EXPECT_STREQ(defaultClipId(PosSoundEvent::exactPay), "success2");
  EXPECT_STREQ(toName(PosSoundEvent::memberPick), "memberPick");
}

}  // namespace
}  // namespace tamberlo
