/*
 * Edits a draft copy of the sound settings and writes it back only on save. Each control builds a
 * changed copy of the draft and passes it to mark(), which flags the edit and calls refresh() to
 * push the draft back into the widgets. A guard flag stops those programmatic updates from
 * counting as edits. Every way out goes through goBack(), which asks first when there are unsaved
 * edits. Dialog answers arrive later, so their handlers check that the page still exists before
 * touching it.
 */
#include "features/admin/settings/devices/settings_sound_page.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "features/admin/parts/pop_or_leave.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "features/admin/settings/devices/sound_clip_picker.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "services/sound/sound_settings_controller.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/navigation/pos_keyboard_navigator_observer.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// The slider's 20 steps of 5 %.
constexpr int kVolumeSteps = 20;
// Opacities used while sound is switched off: the first for the volume and voice cards, the second
// for the event cards.
constexpr double kFadedCardOpacity = 0.45;
constexpr double kFadedEventOpacity = 0.6;

QLabel* soundText(const QString& text, int size, int weight, QRgb color = pos_colors::kInk) {
  auto* label = new PosWrappedLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// Clamps first, so 1.4 shows as 100%. Rounding matters because 0.29 * 100 comes out just below 29
// in floating point and would be cut to 28.
QString volumePercent(double volume) { return QString::number(std::lround(std::clamp(volume, 0.0, 1.0) * 100)) + "%"; }

// One spoken phrase: the member pointer tells which setting the switch edits, and the key ends the
// object names of the switch and its listen button.
struct VoiceRow {
  const char* title;
  const char* subtitle;
  bool ShopSoundSettings::*flag;
  const char* listen;
  const char* key;
};

// voiceCard() creates the switches in this order and refresh() reads them back by the same index.
// A row with a new flag also needs its own branch in the listen handler, whose final else plays
// the thank-you phrase.
const VoiceRow kSoundVoiceRows[] = {
    {"พูดยอดที่ต้องชำระ", "เมื่อเปิดหน้าชำระเงิน", &ShopSoundSettings::speakAmountDue, "ลองฟังยอดตัวอย่าง", "amount_due"},
    {"พูดเงินทอน", "เมื่อรับเงินเกินยอด", &ShopSoundSettings::speakChange, "ลองฟังเงินทอน", "change"},
    {"พูดชำระพอดี", "เมื่อรับเงินเท่ายอด / ไม่มีทอน", &ShopSoundSettings::speakExactPayment, "ลองฟังชำระพอดี", "exact"},
    {"พูดขอบคุณเมื่อชำระเสร็จ", "หลังรับเงินสำเร็จ", &ShopSoundSettings::speakThankYou, "ลองฟังขอบคุณ", "thank_you"},
};

// Runs on every refresh, so it reuses the opacity effect once the card has one. The card owns the
// effect, and setGraphicsEffect() deletes any effect of another kind set before. At full opacity
// the effect is disabled, so the card paints directly.
void fade(QWidget* card, bool faded, double opacity) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(card);
    card->setGraphicsEffect(effect);
  }
  effect->setOpacity(faded ? opacity : 1.0);
  effect->setEnabled(faded);
}

}  // namespace

// The switch has no default branch, so compilers can warn when a new event lacks a label; a value
// outside the enum gives an empty string.
QString SettingsSoundPage::eventLabel(PosSoundEvent event) {
  switch (event) {
    case PosSoundEvent::qtyUp:
      return "เพิ่มจำนวนสินค้า";
    case PosSoundEvent::qtyDown:
      return "ลดจำนวนสินค้า";
    case PosSoundEvent::removeLine:
      return "ลบสินค้า";
    case PosSoundEvent::clearCart:
      return "ล้างตะกร้า";
    case PosSoundEvent::forgotSave:
      return "แจ้งลืมบันทึก";
    case PosSoundEvent::saveOk:
      return "บันทึกสำเร็จ";
    case PosSoundEvent::paymentOk:
      return "ชำระเงินเรียบร้อย";
    case PosSoundEvent::scanMiss:
      return "สแกนไม่พบสินค้า";
    case PosSoundEvent::holdBill:
      return "พักบิล";
    case PosSoundEvent::changeDue:
      return "เงินทอน";
    case PosSoundEvent::exactPay:
      return "ชำระพอดี";
    case PosSoundEvent::recallBill:
      return "เรียกบิล";
    case PosSoundEvent::openDrawer:
      return "เปิดลิ้นชัก";
    case PosSoundEvent::voidSale:
      return "ยกเลิกบิล";
    case PosSoundEvent::memberPick:
      return "เลือกสมาชิก";
  }
  return {};
}

// The draft starts from the current settings value. The cards and the bottom bar must all be built
// before the closing refresh(), which uses their widgets without null checks.
SettingsSoundPage::SettingsSoundPage(SettingsSoundPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("ตั้งค่าเสียง", {.onBack = [this] { goBack(); }}), new QWidget, parent),
      s_(std::move(services)),
      draft_(s_.settings.value()) {
  setObjectName("SettingsSoundPage");
  // Lets the page itself take keyboard focus, so that keyPressEvent() can receive Escape and Back.
  setFocusPolicy(Qt::StrongFocus);
  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  QVBoxLayout* column = settingsScrollColumn(scroll, 720);
  column->setSpacing(12);
  column->addWidget(statusCard());
  auto* help = soundText(
      "ถ้ายังเงียบ: เปิดเสียงสื่อ (Media) ของเครื่อง · อย่าปิดเสียงระบบ · แล้วกด “ลองฟัง” ด้านล่าง\n"
      "เสียงพูดต้องมีภาษาไทยในระบบ (Google ข้อความเป็นคำพูด)",
      13, 500, 0xFF1E3A8A);
  help->setObjectName("sound_help");
  setPosBoxLook(help, posNoticeLook(pos_colors::kInfoPale, pos_colors::kInfoLine, 10).withPadding({10, 10, 10, 10}));
  column->addWidget(help);
  column->addWidget(volumeCard());
  column->addWidget(voiceCard());
  // The cards fill eventSwitches_ and clipButtons_ in kPosSoundEvents order, and refresh() relies
  // on that when it pairs index i with the i-th event.
  for (PosSoundEvent event : kPosSoundEvents) column->addWidget(eventCard(event));
  column->addStretch(1);
  outer->addWidget(scroll);
  setBottomBar(bottomBar());
  // Saved settings changed elsewhere reach the draft only while nothing is edited here.
  watch_ = s_.settings.listen([this](const ShopSoundSettings& saved) {
    // A value equal to the draft needs no redraw. While save() is storing, changed_ is still true,
    // so a notification arriving during that call is ignored as well.
    if (changed_ || saved == draft_) return;
    draft_ = saved;
    refresh();
  });
  refresh();
}

// This card is not added to fadedCards_, so it stays usable while sound is off; otherwise the user
// could not switch sound on again.
QWidget* SettingsSoundPage::statusCard() {
  QVBoxLayout* layout = nullptr;
  QWidget* card = settingsCard(&layout, "sound_status_card");
  layout->addWidget(soundText("สถานะการใช้งาน", 16, 800));
  auto* group = new QButtonGroup(card);
  on_ = new QRadioButton("เปิดใช้งาน");
  on_->setObjectName("sound_enabled_on");
  off_ = new QRadioButton("ปิดใช้งาน");
  off_->setObjectName("sound_enabled_off");
  for (QRadioButton* row : {on_, off_}) {
    PosTheme::thai(pos_colors::color(pos_colors::kInk), 15, 600).applyTo(row);
    row->setMinimumHeight(40);
    group->addButton(row);
    layout->addWidget(row);
  }
  // The group is exclusive, so one click toggles both buttons: choosing "off" sends false from on_
  // and true from off_. Acting only on the checked one gives a single mark() per click.
  connect(on_, &QRadioButton::toggled, this, [this](bool checked) {
    if (!refreshing_ && checked) mark(draft_.copyWith({.enabled = true}));
  });
  connect(off_, &QRadioButton::toggled, this, [this](bool checked) {
    if (!refreshing_ && checked) mark(draft_.copyWith({.enabled = false}));
  });
  return card;
}

QWidget* SettingsSoundPage::volumeCard() {
  QVBoxLayout* layout = nullptr;
  QWidget* card = settingsCard(&layout, "sound_volume_card");
  volumeHeading_ = soundText("", 16, 800);
  volumeHeading_->setObjectName("sound_volume_heading");
  layout->addWidget(volumeHeading_);
  layout->addWidget(soundText("เลื่อนไปทางขวาให้ดังขึ้น · กดลองฟังเพื่อทดสอบ", 13, 400, pos_colors::kSlate));
  volume_ = new QSlider(Qt::Horizontal);
  volume_->setObjectName("sound_volume");
  volume_->setRange(0, kVolumeSteps);
  volume_->setMinimumHeight(36);
  connect(volume_, &QSlider::valueChanged, this, [this](int step) {
    // Step 7 gives 7 / 20 = 0.35. Without the cast to double, integer division would give 0 for
    // every step below 20.
    if (!refreshing_) mark(draft_.copyWith({.volume = double(step) / kVolumeSteps}));
  });
  layout->addWidget(volume_);
  auto* test = makePosButton(PosButtonKind::outlined, "ลองฟังความดัง");
  test->setObjectName("sound_volume_test");
  // Clip and volume both come from the draft, so a slider position can be heard before it is
  // saved.
  connect(test, &QPushButton::clicked, this, [this] { s_.sounds.playClipId(draft_.qtyUp.clipId, draft_.volume); });
  layout->addWidget(test, 0, Qt::AlignLeft);
  // Registered so that refresh() disables and fades the slider and test button along with the
  // sound switch.
  fadedCards_.push_back(card);
  return card;
}

QWidget* SettingsSoundPage::voiceCard() {
  QVBoxLayout* layout = nullptr;
  QWidget* card = settingsCard(&layout, "sound_voice_card");
  layout->addWidget(soundText("เสียงพูด (TTS)", 16, 800));
  layout->addWidget(soundText("ใช้เสียงภาษาไทยของเบราว์เซอร์ / เครื่อง", 13, 400, pos_colors::kSlate));
  for (const VoiceRow& row : kSoundVoiceRows) {
    QLabel* subtitle = nullptr;
    QCheckBox* box = settingsSwitch(row.title, layout, &subtitle);
    box->setObjectName(qs(std::string("sound_voice_") + row.key));
    subtitle->setText(row.subtitle);
    // The flag is copied into the handler because the loop variable is gone by the time the switch
    // is toggled.
    connect(box, &QCheckBox::toggled, this, [this, flag = row.flag](bool on) {
      if (refreshing_) return;
      // The field is known only through a member pointer, so the handler changes a copy of the
      // draft instead of naming the field in copyWith().
      ShopSoundSettings next = draft_;
      next.*flag = on;
      mark(next);
    });
    voiceSwitches_.push_back(box);
    auto* listen = makePosButton(PosButtonKind::outlined, row.listen);
    listen->setObjectName(qs(std::string("sound_listen_") + row.key));
    // The flag also selects the sample to play. The amount due is spoken with a fixed example of
    // 125.5.
    connect(listen, &QPushButton::clicked, this, [this, flag = row.flag] {
      if (flag == &ShopSoundSettings::speakAmountDue) {
        s_.sounds.speakAmountDue(125.5);
      } else if (flag == &ShopSoundSettings::speakChange) {
        s_.sounds.previewChange();
      } else if (flag == &ShopSoundSettings::speakExactPayment) {
        s_.sounds.previewExactPayment();
      } else {
        s_.sounds.speakThankYou();
      }
    });
    layout->addWidget(listen, 0, Qt::AlignLeft);
  }
  fadedCards_.push_back(card);
  return card;
}

// The event's name forms the card's object name, and the switch and clip button add "_enabled" and
// "_clip" to it.
QWidget* SettingsSoundPage::eventCard(PosSoundEvent event) {
  QVBoxLayout* layout = nullptr;
  const std::string key = std::string("sound_event_") + toName(event);
  QWidget* card = settingsCard(&layout, key.c_str());
  // The number shown is the position in kPosSoundEvents plus one, so the first event reads "1."
  // and reordering that array renumbers the cards.
  const int number =
      int(std::find(std::begin(kPosSoundEvents), std::end(kPosSoundEvents), event) - std::begin(kPosSoundEvents)) + 1;
  QCheckBox* box = settingsSwitch(QString::number(number) + ". " + eventLabel(event), layout);
  box->setObjectName(qs(key + "_enabled"));
  connect(box, &QCheckBox::toggled, this, [this, event](bool on) {
    // Replaces the setting in two steps: a copy of this event's config with the new switch state,
    // then a copy of the draft holding that config. The event's clip and the other events stay as
    // they are.
    if (!refreshing_) mark(draft_.withEvent(event, draft_.eventConfig(event).copyWith({.enabled = on})));
  });
  eventSwitches_.push_back(box);
  eventCards_.push_back(card);
  auto* clip = makePosButton(PosButtonKind::outlined, "");
  clip->setObjectName(qs(key + "_clip"));
  connect(clip, &QPushButton::clicked, this, [this, event] { pickClip(event); });
  clipButtons_.push_back(clip);
  layout->addWidget(clip, 0, Qt::AlignLeft);
  return card;
}

QWidget* SettingsSoundPage::bottomBar() {
  auto* bar = new QWidget;
  bar->setObjectName("sound_bottom_bar");
  bar->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 8, 16, 12);
  row->setSpacing(12);
  auto* back = makePosButton(PosButtonKind::outlined, "ย้อนกลับ");
  back->setObjectName("sound_back");
  back->setMinimumHeight(48);
  // Uses the same goBack() as the app bar's arrow, so both ask about unsaved edits.
  connect(back, &QPushButton::clicked, this, [this] { goBack(); });
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton_->setObjectName("sound_save");
  saveButton_->setMinimumHeight(48);
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(true); });
  row->addWidget(back, 1);
  row->addWidget(saveButton_, 1);
  return bar;
}

// Every edit on the page ends here. The draft is not compared with the saved settings, so turning
// a switch on and off again still counts as a change and leaves save enabled.
void SettingsSoundPage::mark(const ShopSoundSettings& next) {
  draft_ = next;
  changed_ = true;
  refresh();
}

void SettingsSoundPage::refresh() {
  // setChecked() and setValue() emit the same signals as a user's click or drag. Without this flag
  // the handlers would call mark(), which calls refresh() again and flags an edit nobody made.
  refreshing_ = true;
  on_->setChecked(draft_.enabled);
  off_->setChecked(!draft_.enabled);
  volumeHeading_->setText("ความดังเสียง " + volumePercent(draft_.volume));
  // Rounds to the nearest step for display only: a stored 0.33 gives 6.6 and so step 7, while the
  // heading still says 33%. The guard flag keeps the draft from being rewritten to 0.35.
  volume_->setValue(int(std::lround(std::clamp(draft_.volume, 0.0, 1.0) * kVolumeSteps)));
  for (size_t i = 0; i < voiceSwitches_.size(); ++i) voiceSwitches_[i]->setChecked(draft_.*kSoundVoiceRows[i].flag);
  for (size_t i = 0; i < eventSwitches_.size(); ++i) {
    const EventSoundConfig& config = draft_.eventConfig(kPosSoundEvents[i]);
    eventSwitches_[i]->setChecked(config.enabled);
    clipButtons_[i]->setText("เสียง : " + qs(config.clip().label));
  }
  const bool on = draft_.enabled;
  for (QWidget* card : fadedCards_) {
    // Disabling a card also disables the controls inside it, so a faded card cannot be edited.
    card->setEnabled(on);
    fade(card, !on, kFadedCardOpacity);
  }
  for (QWidget* card : eventCards_) {
    card->setEnabled(on);
    fade(card, !on, kFadedEventOpacity);
  }
  saveButton_->setEnabled(changed_);
  // Cleared last, after every widget has been updated; any new widget update belongs above this
  // line.
  refreshing_ = false;
}

// Opens the picker with the event's current clip, and clips tried in the picker play through the
// preview callback. The draft changes only when the picker returns a clip.
void SettingsSoundPage::pickClip(PosSoundEvent event) {
  std::weak_ptr<bool> alive = alive_;
  showSoundClipPicker(this, eventLabel(event), draft_.eventConfig(event).clipId, [this](const std::string& clipId) {
    s_.sounds.preview(clipId);
  }).onComplete([this, alive, event](const Future<std::optional<std::string>>& picked) {
    // The alive check comes first because the page may have been destroyed while the picker was
    // open. An error or an empty answer leaves the draft untouched.
    if (!alive.lock() || picked.hasError() || !picked.get()) return;
    const std::string clipId = *picked.get();
    // Reads the draft again at this point instead of using one captured earlier, so changes made
    // while the picker was open are kept.
    mark(draft_.withEvent(event, draft_.eventConfig(event).copyWith({.clipId = clipId})));
    s_.sounds.preview(clipId);
  });
}

// The notice argument governs only the success message; a failed write is reported either way. The
// leave dialog passes false because the page is about to close.
bool SettingsSoundPage::save(bool notice) {
  const bool stored = s_.settings.save(draft_);
  s_.sounds.play(PosSoundEvent::saveOk);
  if (!stored) {
    // The settings hold until the next start; the user should know they will not last.
    settingsNotice(this, "บันทึกไม่สำเร็จ — ลองใหม่");
    return false;
  }
  // Reached only after a successful write. On failure changed_ stays true, so the save button
  // remains enabled and leaving still asks.
  changed_ = false;
  refresh();
  if (notice) settingsNotice(this, "บันทึกตั้งค่าเสียงแล้ว");
  return true;
}

// Leaves at once when nothing was edited; otherwise plays the reminder sound and lets the dialog
// decide.
void SettingsSoundPage::goBack() {
  if (!changed_) {
    leaveNow();
    return;
  }
  s_.sounds.play(PosSoundEvent::forgotSave);
  confirmLeave();
}

void SettingsSoundPage::confirmLeave() {
  std::weak_ptr<bool> alive = alive_;
  showFormDialog<std::string>(this, [] {
    auto* frame =
        new PosDialogFrame("ยังไม่ได้บันทึก", soundText("มีการแก้ไขตั้งค่าเสียงที่ยังไม่ได้บันทึก ต้องการออกโดยไม่บันทึกหรือไม่?", 15, 400));
    frame->setObjectName("sound_leave_dialog");
    // The answers are wrapped as std::string to match the type given to showFormDialog; a bare
    // literal would be stored in std::any as a const char*.
    frame->addButton("อยู่ต่อ", [] { return std::any(std::string("stay")); });
    frame->addButton("ออกโดยไม่บันทึก", [] { return std::any(std::string("drop")); });
    frame->addButton("บันทึกแล้วออก", [] { return std::any(std::string("save")); });
    return frame;
  }).onComplete([this, alive](const Future<std::optional<std::string>>& answer) {
    if (!alive.lock() || answer.hasError() || !answer.get()) return;
    const std::string& choice = *answer.get();
    // save() runs only for the "save" answer, and the page closes only if it returns true. "stay"
    // matches neither test, so nothing happens.
    if (choice == "drop" || (choice == "save" && save(false))) leaveNow();
  });
}

// Leaves without asking, so callers must first have settled what happens to unsaved edits.
void SettingsSoundPage::leaveNow() { popOrLeave(this, s_.leave); }

// Handles Escape and the Back key and passes every other key to the base class.
void SettingsSoundPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
    PosWorkspace::keyPressEvent(event);
    return;
  }
  // Accepting the event keeps it from travelling on to the parent widget.
  event->accept();
  // With unsaved edits, a press that dismissIfNeeded() reports as used ends here, and the next one
  // can reach the leave dialog.
  if (changed_ && PosKeyboardNavigatorObserver::dismissIfNeeded(this)) return;
  goBack();
}

}  // namespace tamberlo
