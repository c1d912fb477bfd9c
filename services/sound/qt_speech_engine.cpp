#include "services/sound/qt_speech_engine.hpp"

#include <QLocale>
#include <QTextToSpeech>

#include <algorithm>
#include <stdexcept>

namespace tamberlo {
namespace {

// The engine's scale runs from 0 to 1 with 0.5 as the normal pace; Qt's
// runs from -1 to 1 with 0 as normal. Shift and stretch: 0.47 becomes
// -0.06, a touch slower than normal, where passing it raw would speak
// almost half again as fast.
double qtRate(double rate) { return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0); }

bool matches(const QLocale& available, const QLocale& wanted, bool territoryGiven) {
  return available.language() == wanted.language() && (!territoryGiven || available.territory() == wanted.territory());
}

class QtSpeechEngine : public SpeechEngine {
 public:
  QtSpeechEngine() : tts_(std::make_unique<QTextToSpeech>()) {}

  Future<std::vector<std::string>> engines() override {
    std::vector<std::string> names;
    for (const QString& name : QTextToSpeech::availableEngines()) names.push_back(name.toStdString());
    return Future<std::vector<std::string>>::value(std::move(names));
  }

  Future<void> selectEngine(const std::string& name) override {
    tts_ = std::make_unique<QTextToSpeech>(QString::fromStdString(name));
    return Future<void>::done();
  }

  Future<bool> isLanguageAvailable(const std::string& language) override {
    const QLocale wanted(QString::fromStdString(language));
    const bool territoryGiven = language.find_first_of("-_") != std::string::npos;
    const auto locales = tts_->availableLocales();
    const bool found = std::any_of(locales.begin(), locales.end(), [&](const QLocale& available) {
      return matches(available, wanted, territoryGiven);
    });
    return Future<bool>::value(found);
  }

  Future<void> setLanguage(const std::string& language) override {
    tts_->setLocale(QLocale(QString::fromStdString(language)));
    return Future<void>::done();
  }

  Future<void> setSpeechRate(double rate) override {
    tts_->setRate(qtRate(rate));
    return Future<void>::done();
  }

  Future<void> setVolume(double volume) override {
    tts_->setVolume(volume);
    return Future<void>::done();
  }

  // Qt's pitch runs from -1 to 1 with 0 as normal; ours has 1 as normal.
  Future<void> setPitch(double pitch) override {
    tts_->setPitch(std::clamp(pitch - 1.0, -1.0, 1.0));
    return Future<void>::done();
  }

  // say() returns at once and interrupts whatever was being said.
  Future<bool> speak(const std::string& text) override {
    if (tts_->state() == QTextToSpeech::Error) return Future<bool>::value(false);
    tts_->say(QString::fromStdString(text));
    return Future<bool>::value(tts_->state() != QTextToSpeech::Error);
  }

  Future<void> stop() override {
    tts_->stop();
    return Future<void>::done();
  }

 private:
  std::unique_ptr<QTextToSpeech> tts_;
};

}  // namespace

SpeechEngineFactory qtSpeechEngineFactory() {
  return []() -> std::shared_ptr<SpeechEngine> {
    if (QTextToSpeech::availableEngines().isEmpty()) throw std::runtime_error("no text-to-speech engine installed");
    return std::make_shared<QtSpeechEngine>();
  };
}

}  // namespace tamberlo
