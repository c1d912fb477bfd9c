/*
 * Drives the sound service on a hand-advanced scheduler, with fake clip players and speech engines
 * that record what they are asked to do. A call on the service leaves entries in those records,
 * and the tests read the order, player, volume and spoken text from them. Waiting calls return a
 * future that completes only as the loop advances, so timeouts and pauses are checked to the
 * millisecond without real delay.
 */
#include "services/sound/pos_sound_service.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "tests/support/fake_clip_players.hpp"
#include "tests/support/fake_speech_engine.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

class PosSoundServiceTest : public ::testing::Test {
 protected:
  PosSoundServiceTest() { loop.advance(200ms); }  // past the warm-up

  // The order of these members matters: speech and sounds are built from the ones above them, and
  // destruction runs in reverse.
  ManualScheduler loop;
  MemoryLogger logger;
  testing::FakeClipPlayers players{loop};
  testing::FakeSpeechEngines engines;
  ShopSoundSettings settings;
  ThaiSpeech speech{loop, logger, engines.factory()};
  // Settings are handed over as a function, so a test can change the field after construction and
  // the next call sees it.
  PosSoundService sounds{[this] { return settings; }, players.factory(), speech, loop, logger};

  // Drops the utterance the warm-up leaves first in the record. That entry must still be there:
  // erasing from an empty list is undefined, so don't use this after engines.calls.clear().
  std::vector<std::string> spokenAfterWarmUp() const {
    auto spoken = engines.spoken();
    spoken.erase(spoken.begin());
    return spoken;
  }
};

TEST_F(PosSoundServiceTest, QuickClipsRotateOverFourPlayers) {
  for (const char* clip : {"fx1", "fx2", "fx3", "fx4", "fx5"}) sounds.playClipId(clip);
  const auto plays = players.plays();
  ASSERT_EQ(plays.size(), 5u);
  std::vector<int> used;
  for (const auto& play : plays) used.push_back(play.player);
  EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_EQ(plays[4].asset, "sounds/fx5.wav");
  EXPECT_EQ(players.made, 4);
  // The fifth clip's calls are the last in the record, and the stop is the third from the end.
  const auto& beforeFifth = players.calls[players.calls.size() - 3];
  EXPECT_EQ(beforeFifth.player, 0);
  EXPECT_EQ(beforeFifth.what, "stop") << "the fifth stops the first player's clip";
}

TEST_F(PosSoundServiceTest, VolumeIsClampedAndNearSilenceIsFull) {
  const struct {
    double settingsVolume;
    std::optional<double> given;
    // Out-of-range volumes are clamped before the silence check: 7 becomes 1, while -2 becomes 0
    // and so plays in full. 0.01 counts as near silence but 0.05 is kept.
    double played;
  } cases[] = {
      {0.6, std::nullopt, 0.6}, {0.01, std::nullopt, 1.0}, {0, std::nullopt, 1.0}, {0.6, 0.3, 0.3}, {0.6, 7, 1.0},
      {0.6, -2, 1.0},           {0.6, 0.05, 0.05}};
  for (const auto& c : cases) {
    settings.volume = c.settingsVolume;
    players.calls.clear();
    sounds.playClipId("ting", c.given);
    ASSERT_EQ(players.plays().size(), 1u);
    EXPECT_DOUBLE_EQ(players.plays()[0].volume, c.played) << c.settingsVolume;
  }
}

TEST_F(PosSoundServiceTest, AnUnknownClipPlaysTheFirstOne) {
  sounds.playClipId("nope");
  EXPECT_EQ(players.plays().at(0).asset, "sounds/fx1.wav");
}

TEST_F(PosSoundServiceTest, AClipThatNeverEndsHoldsItsCallerFor1800ms) {
  // No clip length is set, so the fake never reports an end and only the time limit can release
  // the caller.
  const auto done = sounds.play(PosSoundEvent::paymentOk, true);
  EXPECT_EQ(players.plays().at(0).asset, "sounds/fx7.wav");
  loop.advance(1799ms);
  EXPECT_FALSE(done.isDone());
  loop.advance(1ms);
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(players.calls.back().what, "stop");
  EXPECT_EQ(players.made, 1) << "a waiting caller has a player of its own";
}

TEST_F(PosSoundServiceTest, AClipThatEndsReleasesItsCallerAtOnce) {
  players.clipLength = 300ms;
  const auto done = sounds.play(PosSoundEvent::paymentOk, true);
  loop.advance(300ms);
  EXPECT_TRUE(done.isDone());
}

TEST_F(PosSoundServiceTest, PaymentResultPlaysItsClipsAndSpeaksOneUtterance) {
  // Two clips of 100 ms played one after the other end at 200 ms, and the 220 ms pause puts the
  // speech at 420 ms. A change of 0.00005 or NaN is treated as exact payment.
  players.clipLength = 100ms;
  const struct {
    double change;
    const char* secondClip;
    const char* spoken;
  } cases[] = {
      {0, "sounds/success2.wav", "ชำระพอดี ขอบคุณที่มาอุดหนุนนะคะ"},
      {0.00005, "sounds/success2.wav", "ชำระพอดี ขอบคุณที่มาอุดหนุนนะคะ"},
      {20, "sounds/click.wav", "เงินทอน ยี่สิบบาท ขอบคุณที่มาอุดหนุนนะคะ"},
      {std::nan(""), "sounds/success2.wav", "ชำระพอดี ขอบคุณที่มาอุดหนุนนะคะ"},
  };
  for (const auto& c : cases) {
    players.calls.clear();
    // Also removes the warm-up utterance, so the spoken list can be compared whole.
    engines.calls.clear();
    const auto done = sounds.speakPaymentResult(c.change);
    loop.advance(200ms);
    EXPECT_TRUE(engines.spoken().empty()) << "speech waits 220 ms after the clips";
    loop.advance(220ms);
    EXPECT_TRUE(done.isDone());
    const auto plays = players.plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].asset, "sounds/fx7.wav");
    EXPECT_EQ(plays[1].asset, c.secondClip);
    EXPECT_EQ(engines.spoken(), std::vector<std::string>{c.spoken}) << c.change;
  }
}

TEST_F(PosSoundServiceTest, SwitchedOffPhrasesAndEventsAreSkipped) {
  settings.speakChange = false;
  settings.speakThankYou = false;
  settings.changeDue.enabled = false;
  engines.calls.clear();
  const auto done = sounds.speakPaymentResult(20);
  // One clip's time limit plus the pause. If the disabled change clip were waited for as well,
  // this would be 1800 ms too short.
  loop.advance(1800ms + 220ms);
  EXPECT_TRUE(done.isDone()) << "only paymentOk waited";
  EXPECT_EQ(players.plays().size(), 1u);
  EXPECT_TRUE(engines.spoken().empty());
}

TEST_F(PosSoundServiceTest, WithTheMasterSwitchOffOnlyPreviewSounds) {
  settings.enabled = false;
  engines.calls.clear();
  sounds.play(PosSoundEvent::qtyUp);
  sounds.tap();
  sounds.speakAmountDue(50);
  sounds.speakPaymentResult(20);
  sounds.speakThankYou();
  sounds.previewExactPayment();
  sounds.previewChange();
  // Longer than the 3820 ms that two timed-out clips and the pause could take, so a late sound
  // would be caught.
  loop.advance(5s);
  EXPECT_TRUE(players.plays().empty());
  EXPECT_TRUE(engines.spoken().empty());

  sounds.preview("ting");
  ASSERT_EQ(players.plays().size(), 1u);
  EXPECT_EQ(players.plays()[0].asset, "sounds/ting.wav");
}

TEST_F(PosSoundServiceTest, SpeechStopsEveryPlayerFirst) {
  sounds.playClipId("fx1");
  sounds.play(PosSoundEvent::paymentOk, true);
  // Forgets the calls made by playing, leaving only the stops that speech causes. The first quick
  // clip made players 0 to 3, and the waiting clip added player 4.
  players.calls.clear();
  sounds.speakAmountDue(20);
  std::vector<int> stopped;
  for (const auto& call : players.calls) {
    if (call.what == "stop") stopped.push_back(call.player);
  }
  EXPECT_EQ(stopped, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(spokenAfterWarmUp(), std::vector<std::string>{"ยอดที่ต้องชำระ ยี่สิบบาท"});
}

TEST_F(PosSoundServiceTest, PhrasesThatCannotBeBuiltAreOnlyLogged) {
  EXPECT_NO_THROW(sounds.speakAmountDue(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(logger.contains("pos sound phrase failed: "));
  // The amount cannot be put into words, so only that phrase is dropped. Both clips run to their
  // time limit and the thanks are still spoken.
  const auto done = sounds.speakPaymentResult(std::numeric_limits<double>::infinity());
  loop.advance(2 * 1800ms + 220ms);
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(spokenAfterWarmUp().back(), "ขอบคุณที่มาอุดหนุนนะคะ");
}

TEST(PosSoundServiceWithoutDevicesTest, EveryCallEndsInADebugLine) {
  ManualScheduler loop;
  MemoryLogger logger;
  // Null factories stand for a device with neither speech nor clip players.
  ThaiSpeech speech(loop, logger, nullptr);
  PosSoundService sounds([] { return ShopSoundSettings{}; }, nullptr, speech, loop, logger);
  sounds.tap();
  const auto done = sounds.speakPaymentResult(20);
  // One second is enough because a clip that fails to start does not hold its caller for the full
  // 1800 ms.
  loop.advance(1s);
  EXPECT_TRUE(done.isDone());
  EXPECT_TRUE(logger.contains("pos sound play failed (click): no clip player on this device"));
  EXPECT_TRUE(logger.contains("speech engine unavailable, cannot speak: "));
}

}  // namespace
}  // namespace tamberlo
