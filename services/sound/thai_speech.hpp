#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "services/sound/speech_engine.hpp"

namespace tamberlo {

// Speaks Thai text through the platform's engine: one per process, holding
// the engine once made. The engine is made by the first caller (normally
// the warm-up); callers that come while it is being made wait for the same
// attempt, and a failed attempt is tried again by the next call. No call
// throws or reports a failure: each ends in a debug line.
class ThaiSpeech {
 public:
  ThaiSpeech(Scheduler& scheduler, Logger& logger, SpeechEngineFactory makeEngine);
  ThaiSpeech(const ThaiSpeech&) = delete;
  ThaiSpeech& operator=(const ThaiSpeech&) = delete;

  // Stops what is being said and speaks the trimmed text; a blank text
  // speaks nothing and makes no engine. Finishes once the text is handed
  // over. A refused text is spoken once more after 220 ms.
  Future<void> speakThai(const std::string& text);
  // Only an engine already made is stopped.
  void stopThai();
  // Makes the engine and speaks a silent space, once per process.
  Future<void> warmUpThaiTts();

 private:
  // The made engine, or none when the platform has none.
  Future<std::shared_ptr<SpeechEngine>> engine();
  Future<std::shared_ptr<SpeechEngine>> makeEngine();
  Future<void> applyThaiLanguage(SpeechEngine& engine);
  Future<void> speakOnce(SpeechEngine& engine, const std::string& text, bool& accepted);

  Scheduler& scheduler_;
  Logger& logger_;
  SpeechEngineFactory makeEngine_;
  std::shared_ptr<SpeechEngine> engine_;
  std::optional<Future<std::shared_ptr<SpeechEngine>>> making_;
  bool warmUpStarted_ = false;
};

}  // namespace tamberlo
