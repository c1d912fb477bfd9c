#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/sounds/pos_sound_event.hpp"
#include "domain/models/sounds/shop_sound_settings.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "services/sound/clip_player.hpp"
#include "services/sound/thai_speech.hpp"

namespace tamberlo {

// Plays the till's clips and speaks its Thai phrases. The settings are read
// at every call. Quick clips rotate over four players and may overlap; a
// caller that waits for its clip gets one more player, and waits at most
// 1800 ms. Speech first stops every player. No call throws or reports a
// failure: each ends in a debug line.
class PosSoundService {
 public:
  PosSoundService(std::function<ShopSoundSettings()> settings, ClipPlayerFactory makePlayer, ThaiSpeech& speech,
                  Scheduler& scheduler, Logger& logger);
  PosSoundService(const PosSoundService&) = delete;
  PosSoundService& operator=(const PosSoundService&) = delete;

  // The event's clip, when sounds and the event are on.
  Future<void> play(PosSoundEvent event, bool waitForEnd = false);
  // Ignores every switch; the volume is the settings' unless given.
  Future<void> playClipId(const std::string& clipId, std::optional<double> volume = std::nullopt,
                          bool waitForEnd = false);
  // Auditions a clip even with sounds off.
  Future<void> preview(const std::string& clipId, std::optional<double> volume = std::nullopt);
  Future<void> tap();
  Future<void> speakAmountDue(double amount);
  // The payment clips, then the change or exact-payment phrase and the
  // thank-you as one utterance.
  Future<void> speakPaymentResult(double change);
  Future<void> speakThankYou();
  Future<void> previewExactPayment();
  Future<void> previewChange();
  // Lets go of every player.
  void dispose();

 private:
  using PlayerPtr = std::shared_ptr<ClipPlayer>;
  PlayerPtr acquirePoolPlayer();
  PlayerPtr sequential();
  PlayerPtr makePlayer();
  Future<void> releasePlayersForTts();
  // Releases the players and speaks the phrase a call builds; a phrase that
  // cannot be built is logged.
  Future<void> speakAfterRelease(std::function<std::string()> phrase);

  std::function<ShopSoundSettings()> settings_;
  ClipPlayerFactory makePlayer_;
  ThaiSpeech& speech_;
  Scheduler& scheduler_;
  Logger& logger_;
  std::vector<PlayerPtr> pool_;
  uint64_t turn_ = 0;
  PlayerPtr sequential_;
};

}  // namespace tamberlo
