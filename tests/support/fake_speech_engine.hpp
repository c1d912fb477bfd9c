/*
 * Lets speech code run without an audio service. The factory hands out engines with no state of
 * their own: they read their answers from the shared owner and append to its one call list, so the
 * order of calls can be checked even across several engines. The factory and its engines refer
 * back to the owner, so it must outlive them.
 */
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "services/sound/speech_engine.hpp"

namespace tamberlo::testing {

// Speech engines that record their calls as "name(argument)" lines, shared
// by every engine the factory made.
class FakeSpeechEngines {
 public:
  std::vector<std::string> installed{"espeak"};
  std::set<std::string> languages{"th-TH"};
  // Answers to speak() in turn; accepted once they run out.
  std::deque<bool> speakAnswers;
  // The next makes fail (the factory throws).
  int failMakes = 0;
  int made = 0;
  std::vector<std::string> calls;

  SpeechEngineFactory factory() {
    return [this]() -> std::shared_ptr<SpeechEngine> {
      // A failing make uses up one failure and is not counted in made: with failMakes at 2, the
      // third call is the first to return an engine.
      if (failMakes > 0) {
        --failMakes;
        throw std::runtime_error("speech service not running");
      }
      ++made;
      return std::make_shared<Engine>(*this);
    };
  }

  // The texts handed to speak(), in order.
  std::vector<std::string> spoken() const {
    std::vector<std::string> out;
    for (const auto& call : calls) {
      // Drops the 6 characters of the prefix and the closing bracket: speak(42) has 9 characters,
      // so 2 are taken from position 6.
      if (call.starts_with("speak(")) out.push_back(call.substr(6, call.size() - 7));
    }
    return out;
  }

 private:
  class Engine : public SpeechEngine {
   public:
    explicit Engine(FakeSpeechEngines& owner) : owner_(owner) {}
    Future<std::vector<std::string>> engines() override {
      return Future<std::vector<std::string>>::value(owner_.installed);
    }
    Future<void> selectEngine(const std::string& name) override { return record("engine", name); }
    Future<bool> isLanguageAvailable(const std::string& language) override {
      return Future<bool>::value(owner_.languages.count(language) > 0);
    }
    Future<void> setLanguage(const std::string& language) override { return record("language", language); }
    // std::to_string writes six decimals, so a rate of 0.5 is recorded as rate(0.500000).
    Future<void> setSpeechRate(double rate) override { return record("rate", std::to_string(rate)); }
    Future<void> setVolume(double volume) override { return record("volume", std::to_string(volume)); }
    Future<void> setPitch(double pitch) override { return record("pitch", std::to_string(pitch)); }
    Future<bool> speak(const std::string& text) override {
      // Recorded before the answer is chosen, so a refused text also shows up in spoken().
      record("speak", text);
      bool accepted = true;
      if (!owner_.speakAnswers.empty()) {
        accepted = owner_.speakAnswers.front();
        owner_.speakAnswers.pop_front();
      }
      return Future<bool>::value(accepted);
    }
    Future<void> stop() override { return record("stop", ""); }

   private:
    Future<void> record(const std::string& name, const std::string& argument) {
      owner_.calls.push_back(name + "(" + argument + ")");
      return Future<void>::done();
    }
    FakeSpeechEngines& owner_;
  };
};

}  // namespace tamberlo::testing
