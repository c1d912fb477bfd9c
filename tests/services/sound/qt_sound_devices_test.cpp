#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "services/sound/qt_clip_player.hpp"
#include "services/sound/qt_speech_engine.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

// Lets Qt deliver what the calls queued, for a bounded time.
void settle() {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// On a machine without a sound device or speech engine (as on CI) every
// call still answers, at once and without throwing.
TEST(QtSoundDevicesTest, ThePlayerAnswersEveryCall) {
  testing::testApplication();
  const auto folder = (testing::sourceDir() + "/assets").toStdString();
  const auto player = qtClipPlayerFactory(folder)();
  EXPECT_FALSE(player->stop().hasError());
  EXPECT_FALSE(player->setVolume(0.5).hasError());
  EXPECT_FALSE(player->play("sounds/fx1.wav", 0.5).hasError());
  EXPECT_FALSE(player->play("sounds/missing.wav", 1).hasError());
  const auto ended = player->nextCompletion();
  settle();
  EXPECT_FALSE(ended.hasError());
  EXPECT_FALSE(player->stop().hasError());
}

TEST(QtSoundDevicesTest, TheSpeakerAnswersEveryCallOrRefusesToBeMade) {
  testing::testApplication();
  std::shared_ptr<SpeechEngine> engine;
  try {
    engine = qtSpeechEngineFactory()();
  } catch (const std::exception&) {
    return;  // no text-to-speech plugin: refusing to be made is the answer
  }
  const auto names = engine->engines();
  ASSERT_TRUE(names.isDone());
  for (const char* language : {"th-TH", "th_TH", "th"}) {
    EXPECT_FALSE(engine->isLanguageAvailable(language).hasError());
  }
  EXPECT_FALSE(engine->setLanguage("th-TH").hasError());
  EXPECT_FALSE(engine->setSpeechRate(0.47).hasError());
  EXPECT_FALSE(engine->setVolume(1).hasError());
  EXPECT_FALSE(engine->setPitch(1).hasError());
  const auto spoken = engine->speak("ยี่สิบบาท");
  ASSERT_TRUE(spoken.isDone());
  settle();
  EXPECT_FALSE(engine->stop().hasError());
}

}  // namespace
}  // namespace tamberlo
