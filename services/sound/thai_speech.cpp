/*
 * Speaks Thai text through an engine that is created on first need and then shared. Both
 * speakThai() and the one-time warm-up get it from engine(), which hands callers that arrive
 * during creation the same pending future. makeEngine() picks the engine and sets language, pace,
 * volume and pitch; speakThai() then stops the current utterance, speaks, and tries once more
 * after a refusal.
 */
#include "services/sound/thai_speech.hpp"

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/sound/ignoring_failure.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using EnginePtr = std::shared_ptr<SpeechEngine>;

constexpr const char* kThaiLanguages[] = {"th-TH", "th_TH", "th"};
// The engine's own scale, where 0.5 is the normal pace: a little slower.
constexpr double kSpeechRate = 0.47;
constexpr auto kRetryDelay = 220ms;
constexpr auto kWarmUpHold = 120ms;

}  // namespace

ThaiSpeech::ThaiSpeech(Scheduler& scheduler, Logger& logger, SpeechEngineFactory makeEngine)
    : scheduler_(scheduler), logger_(logger), makeEngine_(std::move(makeEngine)) {}

Future<EnginePtr> ThaiSpeech::engine() {
  if (engine_) return Future<EnginePtr>::value(engine_);
  if (making_) return *making_;
  Promise<EnginePtr> shared;
  // Stored before makeEngine() runs, since a creation that finishes at once may reset making_ in
  // the callback; storing it afterwards would leave a finished attempt in place.
  making_ = shared.future();
  makeEngine().onComplete([this, shared](const Future<EnginePtr>& attempt) {
    EnginePtr made;
    try {
      made = attempt.get();
      engine_ = made;
    } catch (...) {
      logger_.debug("speech engine initialisation failed: " + errorText(std::current_exception()));
    }
    // A failed creation gives the waiters a null engine, not an exception, and with making_
    // cleared the next call tries again.
    making_.reset();
    shared.setValue(made);
  });
  return shared.future();
}

Future<EnginePtr> ThaiSpeech::makeEngine() {
  if (!makeEngine_) throw std::runtime_error("no speech engine on this device");
  EnginePtr made = makeEngine_();
  try {
    const std::vector<std::string> names = co_await made->engines();
    for (const auto& name : names) {
      if (asciiLowerCase(name).find("google") != std::string::npos) {
        co_await made->selectEngine(name);
        break;
      }
    }
  } catch (...) {
    // Any engine will do.
  }
  co_await applyThaiLanguage(*made);
  // Unlike the choice of engine and language, a failure from here on fails the whole creation.
  co_await made->setSpeechRate(kSpeechRate);
  co_await made->setVolume(1.0);
  co_await made->setPitch(1.0);
  co_return made;
}

Future<void> ThaiSpeech::applyThaiLanguage(SpeechEngine& engine) {
  for (const char* language : kThaiLanguages) {
    try {
      const bool available = co_await engine.isLanguageAvailable(language);
      if (!available) continue;
      co_await engine.setLanguage(language);
      co_return;
    } catch (...) {
      // Try the next spelling.
    }
  }
  // No spelling worked, so th-TH is set anyway, and a failure here does not stop the speech.
  co_await ignoringFailure([&] { return engine.setLanguage(kThaiLanguages[0]); });
}

Future<void> ThaiSpeech::speakOnce(SpeechEngine& engine, const std::string& text, bool& accepted) {
  co_await applyThaiLanguage(engine);
  // The warm-up holds the volume at 0 for a while, so a phrase that arrives then must raise it
  // itself.
  co_await engine.setVolume(1.0);
  accepted = co_await engine.speak(text);
}

Future<void> ThaiSpeech::speakThai(const std::string& text) {
  const std::string trimmed = trimWhitespace(text);
  if (trimmed.empty()) co_return;
  try {
    const EnginePtr speaker = co_await engine();
    if (!speaker) {
      logger_.debug("speech engine unavailable, cannot speak: " + trimmed);
      co_return;
    }
    co_await ignoringFailure([&] { return speaker->stop(); });
    bool accepted = false;
    co_await speakOnce(*speaker, trimmed, accepted);
    if (!accepted) {
      logger_.debug("speech engine refused the text, speaking it again: " + trimmed);
      co_await delayFor(scheduler_, kRetryDelay);
      co_await speakOnce(*speaker, trimmed, accepted);
    }
  } catch (...) {
    logger_.debug("speak failed: " + errorText(std::current_exception()));
  }
}

void ThaiSpeech::stopThai() {
  if (!engine_) return;
  ignoringFailure([this] { return engine_->stop(); });
}

Future<void> ThaiSpeech::warmUpThaiTts() {
  if (warmUpStarted_) co_return;
  // Set before the first co_await, so a second call returns at once, even if this warm-up later
  // fails.
  warmUpStarted_ = true;
  const EnginePtr speaker = co_await engine();
  if (!speaker) co_return;
  try {
    co_await speaker->setVolume(0);
    co_await speaker->speak(" ");
    co_await delayFor(scheduler_, kWarmUpHold);
    co_await ignoringFailure([&] { return speaker->stop(); });
  } catch (...) {
    logger_.debug("speech warm-up failed: " + errorText(std::current_exception()));
  }
  // Outside the try, so the volume is raised again after a failed warm-up too.
  co_await ignoringFailure([&] { return speaker->setVolume(1.0); });
}

}  // namespace tamberlo
