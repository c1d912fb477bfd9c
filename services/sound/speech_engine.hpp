#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/future.hpp"

namespace tamberlo {

// The platform's text-to-speech engine, as the till drives it. Every call
// may fail.
class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;

  // The names of the installed engines.
  virtual Future<std::vector<std::string>> engines() = 0;
  virtual Future<void> selectEngine(const std::string& name) = 0;
  // "th-TH", "th_TH" or "th".
  virtual Future<bool> isLanguageAvailable(const std::string& language) = 0;
  virtual Future<void> setLanguage(const std::string& language) = 0;
  // 0 to 1, 0.5 being the normal pace.
  virtual Future<void> setSpeechRate(double rate) = 0;
  virtual Future<void> setVolume(double volume) = 0;
  virtual Future<void> setPitch(double pitch) = 0;
  // Hands the text over without waiting for it to be spoken; true when the
  // engine accepted it.
  virtual Future<bool> speak(const std::string& text) = 0;
  virtual Future<void> stop() = 0;
};

// Creates the engine object; throws when the platform has none.
using SpeechEngineFactory = std::function<std::shared_ptr<SpeechEngine>()>;

}  // namespace tamberlo
