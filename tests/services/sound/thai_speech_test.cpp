/*
 * Drives the Thai speech service on a hand-moved loop with fake engines that note their calls as
 * text, so the tests can compare exact call sequences without sound. A text first needs the engine
 * set up, then goes through a short sequence of its own that ends in speaking it. Time moves when
 * a test advances the loop, which makes the retry delay testable to the millisecond. The last test
 * swaps in an engine whose set-up stays open until the test answers it.
 */
#include "services/sound/thai_speech.hpp"

#include <gtest/gtest.h>

#include <set>

#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "tests/support/fake_speech_engine.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

class ThaiSpeechTest : public ::testing::Test {
 protected:
  ManualScheduler loop;
  MemoryLogger logger;
  testing::FakeSpeechEngines engines;
  // Declared after the loop, the logger and the fakes it is built from: members are constructed in
  // this order and destroyed in reverse.
  ThaiSpeech speech{loop, logger, engines.factory()};
};

TEST_F(ThaiSpeechTest, ABlankTextMakesNoEngine) {
  const auto done = speech.speakThai(" \t ");
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(engines.made, 0);
  speech.stopThai();
  EXPECT_TRUE(engines.calls.empty()) << "nothing to stop before an engine exists";
}

TEST_F(ThaiSpeechTest, TheEngineIsSetUpOnceForThai) {
  engines.installed = {"espeak", "Google TTS"};
  speech.speakThai(" ยี่สิบบาท ");
  speech.speakThai("สิบบาท");
  EXPECT_EQ(engines.made, 1);
  // The engine choice, rate and pitch appear once, while stop, language, volume and speak come
  // again for each text. Blanks around the first text are gone by the time it is spoken.
  EXPECT_EQ(engines.calls, (std::vector<std::string>{"engine(Google TTS)", "language(th-TH)", "rate(0.470000)",
                                                     "volume(1.000000)", "pitch(1.000000)", "stop()", "language(th-TH)",
                                                     "volume(1.000000)", "speak(ยี่สิบบาท)", "stop()", "language(th-TH)",
                                                     "volume(1.000000)", "speak(สิบบาท)"}));
}

TEST_F(ThaiSpeechTest, LanguageFallsBackThroughItsSpellings) {
  const struct {
    std::set<std::string> available;
    const char* chosen;
  } cases[] = {{{"th_TH", "th"}, "th_TH"}, {{"th"}, "th"}, {{"en-US"}, "th-TH"}};
  for (const auto& c : cases) {
    testing::FakeSpeechEngines fakes;
    fakes.languages = c.available;
    ThaiSpeech own(loop, logger, fakes.factory());
    own.speakThai("หนึ่งบาท");
    // This test lists no installed engine, and the first call noted is then the language. With
    // just en-US on offer, th-TH is set all the same.
    EXPECT_EQ(fakes.calls.at(0), std::string("language(") + c.chosen + ")");
    EXPECT_EQ(fakes.spoken(), std::vector<std::string>{"หนึ่งบาท"}) << "speaks even without a Thai voice";
  }
}

TEST_F(ThaiSpeechTest, ARefusedTextIsSpokenOnceMoreAfter220ms) {
  // Both answers are refusals, so a retry without a limit would show as a third entry after the
  // extra second below.
  engines.speakAnswers = {false, false};
  const auto done = speech.speakThai("ชำระพอดี");
  EXPECT_EQ(engines.spoken().size(), 1u);
  loop.advance(219ms);
  EXPECT_EQ(engines.spoken().size(), 1u);
  loop.advance(1ms);
  EXPECT_EQ(engines.spoken(), (std::vector<std::string>{"ชำระพอดี", "ชำระพอดี"}));
  EXPECT_TRUE(done.isDone()) << "the second answer is not checked";
  loop.advance(1000ms);
  EXPECT_EQ(engines.spoken().size(), 2u);
}

TEST_F(ThaiSpeechTest, AFailedSetUpIsTriedAgainByTheNextCall) {
  // One failed make: the text of that call is dropped, not queued, so the second call's text is
  // the single one spoken.
  engines.failMakes = 1;
  speech.speakThai("หนึ่งบาท");
  EXPECT_TRUE(logger.contains("speech engine initialisation failed: speech service not running"));
  EXPECT_TRUE(logger.contains("speech engine unavailable, cannot speak: หนึ่งบาท"));
  speech.speakThai("สองบาท");
  EXPECT_EQ(engines.spoken(), std::vector<std::string>{"สองบาท"});
}

// Callers that come while the engine lists its engines wait for that one
// set-up.
TEST_F(ThaiSpeechTest, CallersDuringSetUpShareOneEngine) {
  std::vector<Promise<std::vector<std::string>>> pending;
  class Waiting : public SpeechEngine {
   public:
    Waiting(std::vector<Promise<std::vector<std::string>>>& pending, std::shared_ptr<SpeechEngine> inner)
        : pending_(pending), inner_(std::move(inner)) {}
    Future<std::vector<std::string>> engines() override {
      // Each listing adds a promise that stays open until the test sets it, so the vector's size
      // counts the set-ups begun.
      pending_.emplace_back();
      return pending_.back().future();
    }
    Future<void> selectEngine(const std::string& n) override { return inner_->selectEngine(n); }
    Future<bool> isLanguageAvailable(const std::string& l) override { return inner_->isLanguageAvailable(l); }
    Future<void> setLanguage(const std::string& l) override { return inner_->setLanguage(l); }
    Future<void> setSpeechRate(double r) override { return inner_->setSpeechRate(r); }
    Future<void> setVolume(double v) override { return inner_->setVolume(v); }
    Future<void> setPitch(double p) override { return inner_->setPitch(p); }
    Future<bool> speak(const std::string& t) override { return inner_->speak(t); }
    Future<void> stop() override { return inner_->stop(); }

   private:
    std::vector<Promise<std::vector<std::string>>>& pending_;
    std::shared_ptr<SpeechEngine> inner_;
  };
  int made = 0;
  auto inner = engines.factory();
  ThaiSpeech shared(loop, logger, [&]() -> std::shared_ptr<SpeechEngine> {
    ++made;
    return std::make_shared<Waiting>(pending, inner());
  });
  shared.warmUpThaiTts();
  shared.speakThai("หนึ่งบาท");
  shared.warmUpThaiTts();
  ASSERT_EQ(pending.size(), 1u);
  // An empty list lets the set-up finish. Two warm-ups and one text then give two spoken entries:
  // one blank and the text.
  pending[0].setValue({});
  loop.advance(200ms);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(engines.spoken(), (std::vector<std::string>{" ", "หนึ่งบาท"})) << "one warm-up per process";
}

}  // namespace
}  // namespace tamberlo
