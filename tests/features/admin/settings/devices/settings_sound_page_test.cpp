/*
 * Tests the sound settings page, which edits a draft while the controller holds the saved
 * settings. Controls change the draft, saving moves it into the controller and the preferences,
 * and leaving with changes brings up a dialog. The sound service reads the controller and not the
 * draft, so previews follow what was saved, apart from the volume test. Fake clip players and
 * speech engines record what would be heard, and the tests read those records together with the
 * widgets, the notices and the stored JSON. The closing suite renders the page and its clip picker
 * at two sizes.
 */
#include "features/admin/settings/devices/settings_sound_page.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "core/pref_keys.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "services/sound/sound_settings_controller.hpp"
#include "tests/support/fake_clip_players.hpp"
#include "tests/support/fake_speech_engine.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/notices/pos_notice_card.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

// Wires the real controller and sound service to in-memory storage and fake audio. Leaving only
// raises a counter, so the page stays mounted afterwards and can still be examined.
class SettingsSoundPageTest : public ::testing::Test {
 protected:
  explicit SettingsSoundPageTest(QSize size = {1280, 720}) : harness(size, WindowMetrics{.size = QSizeF(size)}) {
    harness.advance(300ms);  // past the speech warm-up
  }
  SettingsSoundPage* open() {
    page =
        harness.mount(new SettingsSoundPage({.settings = controller, .sounds = sounds, .leave = [this] { ++leaves; }}));
    harness.settle();
    return page;
  }
  template <class W>
  W* find(const char* name) {
    // A missing widget is reported under its object name, which a bare null pointer would not
    // tell.
    W* widget = page->findChild<W*>(name);
    EXPECT_TRUE(widget) << name;
    return widget;
  }
  void tap(QAbstractButton* button) {
    button->click();
    harness.settle();
  }
  PosDialogFrame* leaveDialog() { return harness.window().findChild<PosDialogFrame*>("sound_leave_dialog"); }
  // Finds the button by its visible text, since the dialog's buttons are not looked up by object
  // name. It returns void because ASSERT_TRUE and FAIL need that.
  void answer(const QString& text) {
    PosDialogFrame* dialog = leaveDialog();
    ASSERT_TRUE(dialog);
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == text) {
        tap(button);
        harness.advance(500ms);
        return;
      }
    }
    FAIL() << "no button " << text.toStdString();
  }
  QString notice() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }
  // Reads the raw stored text, with nothing stored giving an empty string, so a test can check the
  // preferences apart from the controller.
  std::string storedJson() { return prefs.getString(pref_keys::kPosSoundSettings).value_or(""); }

  // The declaration order matters: the players, speech and sounds take the harness's scheduler,
  // and the controller takes prefs and logger, so those must be built first.
  WidgetHarness harness;
  MemoryPreferences prefs;
  MemoryLogger logger;
  SoundSettingsController controller{prefs, logger};
  FakeClipPlayers players{harness.scheduler()};
  FakeSpeechEngines engines;
  ThaiSpeech speech{harness.scheduler(), logger, engines.factory()};
  // The settings come through a lambda, so the service sees the controller's value at the time of
  // the call and not a copy from construction.
  PosSoundService sounds{[this] { return controller.value(); }, players.factory(), speech, harness.scheduler(), logger};
  SettingsSoundPage* page = nullptr;
  int leaves = 0;
};

TEST_F(SettingsSoundPageTest, TheDraftShowsTheSavedSettingsAndTheMasterSwitchFadesTheCardsAtOnce) {
  ShopSoundSettings saved;
  saved.volume = 0.5;
  controller.save(saved);
  open();
  EXPECT_EQ(find<QLabel>("sound_volume_heading")->text(), "ความดังเสียง 50%");
  // Compares just the fixed 8-character prefix, leaving the clip's display name after it open.
  EXPECT_EQ(find<QPushButton>("sound_event_qtyUp_clip")->text().left(8), "เสียง : ");
  EXPECT_FALSE(find<QPushButton>("sound_save")->isEnabled());
  auto* slider = find<QSlider>("sound_volume");
  // One step takes the volume from 0.5 to 0.55, so the slider counts in steps of 0.05.
  slider->setValue(slider->value() + 1);
  EXPECT_DOUBLE_EQ(page->draft().volume, 0.55) << "one slider step is 5 %";
  EXPECT_EQ(find<QLabel>("sound_volume_heading")->text(), "ความดังเสียง 55%");
  EXPECT_TRUE(find<QPushButton>("sound_save")->isEnabled());

  tap(find<QRadioButton>("sound_enabled_off"));
  // A sample from different cards: volume, voice lines, listen and test buttons, and one event.
  // The on switch must stay enabled, or sounds could not be turned back on from here.
  for (const char* control : {"sound_volume", "sound_voice_change", "sound_listen_thank_you", "sound_volume_test",
                              "sound_event_memberPick_enabled", "sound_event_memberPick_clip"}) {
    EXPECT_FALSE(page->findChild<QWidget*>(control)->isEnabled()) << control;
  }
  EXPECT_TRUE(find<QRadioButton>("sound_enabled_on")->isEnabled());
  EXPECT_TRUE(controller.value().enabled) << "nothing stored before saving";
}

TEST_F(SettingsSoundPageTest, ListenButtonsFollowTheSavedSettingsNotTheDraft) {
  const struct {
    const char* name;
    bool enabled;
    bool speakAmountDue;
    bool speakThankYou;
    // The listen buttons expected to produce speech, in the order in which they are tapped below.
    std::vector<const char*> speaking;
  } cases[] = {
      {"all off", false, true, true, {}},
      {"amount due and thank-you off", true, false, false, {"sound_listen_change", "sound_listen_exact"}},
      {"all on",
       true,
       true,
       true,
       {"sound_listen_amount_due", "sound_listen_change", "sound_listen_exact", "sound_listen_thank_you"}},
  };
  for (const auto& c : cases) {
    ShopSoundSettings saved;
    saved.enabled = c.enabled;
    saved.speakAmountDue = c.speakAmountDue;
    saved.speakThankYou = c.speakThankYou;
    controller.save(saved);
    open();
    // The draft switched on does not make the previews speak.
    if (!c.enabled) tap(find<QRadioButton>("sound_enabled_on"));
    std::vector<std::string> spoke;
    for (const char* listen :
         {"sound_listen_amount_due", "sound_listen_change", "sound_listen_exact", "sound_listen_thank_you"}) {
      // spoken() keeps growing over the cases, so a button counts as speaking when the list is
      // longer after its tap than before.
      const size_t before = engines.spoken().size();
      tap(find<QPushButton>(listen));
      harness.advance(100ms);
      if (engines.spoken().size() > before) spoke.push_back(listen);
    }
    EXPECT_EQ(spoke, std::vector<std::string>(c.speaking.begin(), c.speaking.end())) << c.name;
    harness.navigator().remove(harness.navigator().top());
    harness.settle();
  }
}

TEST_F(SettingsSoundPageTest, OnlyTheVolumeTestUsesTheDraftVolume) {
  ShopSoundSettings saved;
  // Saved as off at 0.8, then switched on at 0.3 in the draft, so the volume that is played tells
  // which of the two was used.
  saved.enabled = false;
  saved.volume = 0.8;
  controller.save(saved);
  open();
  tap(find<QRadioButton>("sound_enabled_on"));
  // Slider position 6 at 0.05 a step gives the 0.3 expected below.
  find<QSlider>("sound_volume")->setValue(6);
  tap(find<QPushButton>("sound_volume_test"));
  ASSERT_EQ(players.plays().size(), 1u);
  EXPECT_EQ(players.plays().back().asset, "sounds/fx1.wav");
  EXPECT_DOUBLE_EQ(players.plays().back().volume, 0.3);

  tap(find<QPushButton>("sound_event_qtyDown_clip"));
  auto* row = harness.window().findChild<QWidget*>("sound_clip_play_fx9");
  ASSERT_TRUE(row);
  tap(qobject_cast<QPushButton*>(row));
  ASSERT_EQ(players.plays().size(), 2u) << "a clip is auditioned with sounds saved off";
  EXPECT_DOUBLE_EQ(players.plays().back().volume, 0.8) << "at the saved volume";
  // The row is found as a plain QWidget with no click() of its own, so a mouse click is sent to a
  // point inside it.
  QWidget* pick = harness.window().findChild<QWidget*>("sound_clip_recall");
  ASSERT_TRUE(pick);
  QTest::mouseClick(pick, Qt::LeftButton, {}, QPoint(20, 10));
  harness.advance(500ms);
  EXPECT_EQ(page->draft().qtyDown.clipId, "recall");
  EXPECT_TRUE(page->draft().qtyDown.enabled);
  EXPECT_TRUE(page->changed());
  // The three plays are the volume test, the audition of fx9 and the clip just picked.
  ASSERT_EQ(players.plays().size(), 3u) << "the picked clip plays once";
  EXPECT_EQ(players.plays().back().asset, "sounds/recall.wav");
  // The test never set a clip for qtyDown, so fx2 is the value that ShopSoundSettings starts with.
  EXPECT_EQ(controller.value().qtyDown.clipId, "fx2") << "not stored before saving";
}

TEST_F(SettingsSoundPageTest, SavingStoresTheDraftAndLeavingThenAsksNothing) {
  open();
  tap(find<QCheckBox>("sound_event_voidSale_enabled"));
  tap(find<QPushButton>("sound_save"));
  EXPECT_FALSE(controller.value().voidSale.enabled);
  // The stored text must match the controller's own JSON exactly, so memory and preferences agree
  // after a save.
  EXPECT_EQ(storedJson(), controller.value().toJson().dump());
  EXPECT_EQ(notice(), "บันทึกตั้งค่าเสียงแล้ว");
  EXPECT_FALSE(find<QPushButton>("sound_save")->isEnabled());
  ASSERT_FALSE(players.plays().empty());
  // The sound is played after the settings are stored, so it already obeys them.
  EXPECT_EQ(players.plays().back().asset, "sounds/fx6.wav") << "the save event under the new settings";
  tap(find<QPushButton>("sound_back"));
  EXPECT_FALSE(leaveDialog());
  EXPECT_EQ(leaves, 1);
}

TEST_F(SettingsSoundPageTest, AFailedWriteSaysSoAndKeepsThePageChanged) {
  open();
  tap(find<QCheckBox>("sound_voice_change"));
  // Makes the preferences refuse writes, so the save fails in storage while the page and the
  // controller run as usual.
  prefs.failWrites(true);
  tap(find<QPushButton>("sound_save"));
  EXPECT_EQ(notice(), "บันทึกไม่สำเร็จ — ลองใหม่");
  EXPECT_TRUE(page->changed());
  EXPECT_TRUE(find<QPushButton>("sound_save")->isEnabled());
  tap(find<QPushButton>("sound_back"));
  // Saving from the dialog leaves only if the write succeeds. The first try fails and leaves stays
  // 0; once writes work again, the same answer raises it to 1.
  answer("บันทึกแล้วออก");
  EXPECT_EQ(leaves, 0) << "stays on the page after a failed save";
  prefs.failWrites(false);
  tap(find<QPushButton>("sound_back"));
  answer("บันทึกแล้วออก");
  EXPECT_EQ(leaves, 1);
  // Parsed from the preferences and not taken from the controller, which proves that the change
  // reached storage.
  EXPECT_FALSE(ShopSoundSettings::fromJson(nlohmann::ordered_json::parse(storedJson())).speakChange);
}

TEST_F(SettingsSoundPageTest, EveryWayBackAsksWhileChanged) {
  const struct {
    const char* way;
    const char* answer;
    int leaves;
  } cases[] = {{"app bar", "อยู่ต่อ", 0}, {"bottom bar", "ออกโดยไม่บันทึก", 1}, {"system back", "ออกโดยไม่บันทึก", 1}};
  for (const auto& c : cases) {
    leaves = 0;
    open();
    tap(find<QCheckBox>("sound_voice_exact"));
    const std::string way = c.way;
    // Taken after the checkbox tap, so the one extra play can only come from the attempt to leave.
    const size_t plays = players.plays().size();
    if (way == "app bar") {
      tap(page->findChild<PosChromeAppBar*>()->backButton()->button());
    } else if (way == "bottom bar") {
      tap(find<QPushButton>("sound_back"));
    } else {
      // Escape stands for the system back action and is sent straight to the page, so the test
      // does not depend on keyboard focus.
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(page, &escape);
      harness.settle();
    }
    ASSERT_TRUE(leaveDialog()) << c.way;
    ASSERT_EQ(players.plays().size(), plays + 1) << c.way;
    EXPECT_EQ(players.plays().back().asset, "sounds/fx5.wav") << "the forgot-save event, " << c.way;
    answer(c.answer);
    EXPECT_EQ(leaves, c.leaves) << c.way;
    // The checkbox turned the line off in the draft; the saved value is still on, whichever answer
    // was given.
    EXPECT_TRUE(controller.value().speakExactPayment) << "nothing stored, " << c.way;
    // The leave callback only counts, so the test has to take the page down before the next case.
    harness.navigator().remove(harness.navigator().top());
    harness.settle();
  }
}

TEST_F(SettingsSoundPageTest, SavedSettingsFromElsewhereReachTheDraftOnlyWhileUnchanged) {
  open();
  ShopSoundSettings elsewhere;
  elsewhere.volume = 0.25;
  // Saves behind the page's back. The draft is untouched, so it takes over 0.25 and the heading
  // follows.
  controller.save(elsewhere);
  harness.settle();
  EXPECT_DOUBLE_EQ(page->draft().volume, 0.25);
  EXPECT_EQ(find<QLabel>("sound_volume_heading")->text(), "ความดังเสียง 25%");
  // From here the draft holds an edit by the user. The later 0.75 must not overwrite it, so the
  // volume stays at 0.25 and the cleared thank-you line is kept.
  tap(find<QCheckBox>("sound_voice_thank_you"));
  elsewhere.volume = 0.75;
  controller.save(elsewhere);
  harness.settle();
  EXPECT_DOUBLE_EQ(page->draft().volume, 0.25);
  EXPECT_FALSE(page->draft().speakThankYou);
}

class SettingsSoundPageScreens : public SettingsSoundPageTest, public ::testing::WithParamInterface<QSize> {
 protected:
  SettingsSoundPageScreens() : SettingsSoundPageTest(GetParam()) {}
};

TEST_P(SettingsSoundPageScreens, Renders) {
  open();
  const QString size = QString("%1x%2").arg(GetParam().width()).arg(GetParam().height());
  harness.savePng("sound_settings_" + size);
  // Opens the clip picker over the page. The clock runs on before the second picture is saved, and
  // the check for a known clip row shows that the list was really there.
  tap(find<QPushButton>("sound_event_changeDue_clip"));
  harness.advance(500ms);
  harness.savePng("sound_clip_picker_" + size);
  EXPECT_TRUE(harness.window().findChild<QWidget*>("sound_clip_click"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsSoundPageScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo::testing
