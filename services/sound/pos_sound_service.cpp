/*
 * Turns sale events into clips and spoken phrases for the till. Every clip, whatever asked for it,
 * goes through playClipId(), where a failure ends in a debug line instead of reaching the caller.
 * Speech runs in a fixed order: releasePlayersForTts() stops the clip players, the phrase is
 * built, and ThaiSpeech gets the text. speakPaymentResult() joins both paths and waits for its
 * clips before it speaks, so the voice does not talk over them.
 */
#include "services/sound/pos_sound_service.hpp"

#include <algorithm>

#include "core/error_text.hpp"
#include "domain/models/sounds/pos_sound_clip.hpp"
#include "services/sound/ignoring_failure.hpp"
#include "services/sound/thai_baht_speech.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

constexpr size_t kPoolSize = 4;
constexpr auto kClipWaitLimit = 1800ms;
constexpr auto kSpeechAfterClips = 220ms;
// Below this a volume would be silence, which nobody chooses for a till.
constexpr double kQuietestVolume = 0.05;
// A change smaller than this is an exact payment.
constexpr double kNoChange = 0.0001;
constexpr const char* kThankYou = "ขอบคุณที่มาอุดหนุนนะคะ";
constexpr const char* kExactPayment = "ชำระพอดี";
constexpr std::string_view kAssetsFolder = "assets/";

// ClipPlayer::play() takes paths relative to the assets folder, and the Qt player puts the folder
// in front again: "assets/sounds/fx1.wav" goes out as "sounds/fx1.wav".
std::string playerAsset(const std::string& clipId) {
  std::string asset = PosSoundClip::byId(clipId).asset;
  if (asset.starts_with(kAssetsFolder)) asset.erase(0, kAssetsFolder.size());
  return asset;
}

// Clamps first, then tests: 1.4 plays at 1.0 and 0.3 at 0.3, while 0.03 and a negative volume jump
// to full.
double playVolume(double volume) {
  const double clamped = std::clamp(volume, 0.0, 1.0);
  return clamped >= kQuietestVolume ? clamped : 1.0;
}

}  // namespace

PosSoundService::PosSoundService(std::function<ShopSoundSettings()> settings, ClipPlayerFactory makePlayer,
                                 ThaiSpeech& speech, Scheduler& scheduler, Logger& logger)
    : settings_(std::move(settings)),
      makePlayer_(std::move(makePlayer)),
      speech_(speech),
      scheduler_(scheduler),
      logger_(logger) {
  speech_.warmUpThaiTts();
}

PosSoundService::PlayerPtr PosSoundService::makePlayer() {
  if (!makePlayer_) throw std::runtime_error("no clip player on this device");
  return makePlayer_();
}

PosSoundService::PlayerPtr PosSoundService::acquirePoolPlayer() {
  while (pool_.size() < kPoolSize) pool_.push_back(makePlayer());
  // The pool is full from the first quick clip on, then turns go 0, 1, 2, 3, 0, so a fifth clip
  // cuts off the first if that still plays.
  return pool_[turn_++ % kPoolSize];
}

PosSoundService::PlayerPtr PosSoundService::sequential() {
  if (!sequential_) sequential_ = makePlayer();
  return sequential_;
}

Future<void> PosSoundService::playClipId(const std::string& clipId, std::optional<double> volume, bool waitForEnd) {
  // Later lines use this copy, because clipId may refer to a caller's local, as it does in play(),
  // that can be gone once this coroutine suspends.
  const std::string id = clipId;
  PlayerPtr player;
  try {
    const std::string asset = playerAsset(id);
    const double level = playVolume(volume.value_or(settings_().volume));
    // The waiting caller's player stays out of the rotation, so a burst of quick clips cannot stop
    // the clip it waits for.
    player = waitForEnd ? sequential() : acquirePoolPlayer();
    co_await ignoringFailure([&] { return player->stop(); });
    co_await player->setVolume(level);
    co_await player->play(asset, level);
  } catch (...) {
    logger_.debug("pos sound play failed (" + id + "): " + errorText(std::current_exception()));
    co_return;
  }
  if (!waitForEnd) co_return;
  try {
    co_await withTimeout(scheduler_, player->nextCompletion(), kClipWaitLimit, "pos sound clip end");
  } catch (...) {
    // A clip that never reports its end holds the caller no longer.
  }
  // Reached after a normal end and after a timeout alike, so an overlong clip is cut at the limit
  // and does not run into what the caller does next.
  co_await ignoringFailure([&] { return player->stop(); });
}

Future<void> PosSoundService::play(PosSoundEvent event, bool waitForEnd) {
  const ShopSoundSettings settings = settings_();
  const EventSoundConfig& config = settings.eventConfig(event);
  if (!settings.enabled || !config.enabled) return Future<void>::done();
  return playClipId(config.clipId, std::nullopt, waitForEnd);
}

Future<void> PosSoundService::preview(const std::string& clipId, std::optional<double> volume) {
  return playClipId(clipId, volume);
}

Future<void> PosSoundService::tap() {
  if (!settings_().enabled) return Future<void>::done();
  return playClipId("click");
}

Future<void> PosSoundService::releasePlayersForTts() {
  // Loops over a copy: while a stop is awaited, another call may fill pool_ or dispose() may clear
  // it, which would invalidate the loop's iterators.
  const std::vector<PlayerPtr> pool = pool_;
  for (const auto& player : pool) co_await ignoringFailure([&] { return player->stop(); });
  const PlayerPtr last = sequential_;
  if (last) co_await ignoringFailure([&] { return last->stop(); });
}

Future<void> PosSoundService::speakAfterRelease(std::function<std::string()> phrase) {
  const auto build = std::move(phrase);
  co_await releasePlayersForTts();
  std::string text;
  try {
    text = build();
  } catch (const std::exception& e) {
    logger_.debug(std::string("pos sound phrase failed: ") + e.what());
    co_return;
  }
  co_await speech_.speakThai(text);
}

Future<void> PosSoundService::speakAmountDue(double amount) {
  const ShopSoundSettings settings = settings_();
  if (!settings.enabled || !settings.speakAmountDue) return Future<void>::done();
  return speakAfterRelease([amount] { return amountDueSpeech(amount); });
}

Future<void> PosSoundService::speakThankYou() {
  const ShopSoundSettings settings = settings_();
  if (!settings.enabled || !settings.speakThankYou) return Future<void>::done();
  return speakAfterRelease([] { return std::string(kThankYou); });
}

Future<void> PosSoundService::previewExactPayment() {
  if (!settings_().enabled) return Future<void>::done();
  return speakAfterRelease([] { return std::string(kExactPayment); });
}

Future<void> PosSoundService::previewChange() {
  if (!settings_().enabled) return Future<void>::done();
  return speakAfterRelease([] { return changeSpeech(20); });
}

Future<void> PosSoundService::speakPaymentResult(double change) {
  const ShopSoundSettings settings = settings_();
  if (!settings.enabled) co_return;
  // Not a number counts as no change.
  const bool changeDue = change > kNoChange;
  co_await play(PosSoundEvent::paymentOk, true);
  co_await play(changeDue ? PosSoundEvent::changeDue : PosSoundEvent::exactPay, true);
  co_await releasePlayersForTts();
  co_await delayFor(scheduler_, kSpeechAfterClips);
  std::string phrases;
  // Joined into one utterance, because speakThai() stops whatever is being said: a separate
  // thank-you would cut off the change. With change 20 and the switches on, the text is "เงินทอน
  // ยี่สิบบาท", a space and the thank-you.
  auto add = [&phrases](const std::string& phrase) { phrases += phrases.empty() ? phrase : " " + phrase; };
  try {
    if (!changeDue && settings.speakExactPayment) add(kExactPayment);
    if (changeDue && settings.speakChange) add(changeSpeech(change));
  } catch (const std::exception& e) {
    logger_.debug(std::string("pos sound phrase failed: ") + e.what());
  }
  // Outside the try, so a change phrase that cannot be built still leaves the thank-you to be
  // spoken.
  if (settings.speakThankYou) add(kThankYou);
  if (!phrases.empty()) co_await speech_.speakThai(phrases);
}

void PosSoundService::dispose() {
  pool_.clear();
  sequential_.reset();
}

}  // namespace tamberlo
