#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "domain/models/sounds/pos_sound_event.hpp"
#include "domain/models/sounds/shop_sound_settings.hpp"
#include "platform/state/subscription.hpp"
#include "ui/frames/pos_workspace.hpp"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tamberlo {

class PosSoundService;
class SoundSettingsController;

struct SettingsSoundPageServices {
  SoundSettingsController& settings;
  PosSoundService& sounds;
  // Where the page goes when there is no page below it to pop to.
  std::function<void()> leave;
};

// "ตั้งค่าเสียง": a draft of the device's sound settings, stored only on save.
// The listen buttons play under the saved settings; only the volume test
// uses the draft's volume.
class SettingsSoundPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit SettingsSoundPage(SettingsSoundPageServices services, QWidget* parent = nullptr);

  // The event's label as the page lists it ("เพิ่มจำนวนสินค้า").
  static QString eventLabel(PosSoundEvent event);

  const ShopSoundSettings& draft() const { return draft_; }
  bool changed() const { return changed_; }
  void goBack();
  void pickClip(PosSoundEvent event);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* statusCard();
  QWidget* volumeCard();
  QWidget* voiceCard();
  QWidget* eventCard(PosSoundEvent event);
  QWidget* bottomBar();
  void mark(const ShopSoundSettings& next);
  void refresh();
  // Stores the draft; false (with its notice) when the write failed.
  bool save(bool notice);
  void confirmLeave();
  void leaveNow();

  SettingsSoundPageServices s_;
  ShopSoundSettings draft_;
  bool changed_ = false;
  bool refreshing_ = false;
  QRadioButton* on_ = nullptr;
  QRadioButton* off_ = nullptr;
  QLabel* volumeHeading_ = nullptr;
  QSlider* volume_ = nullptr;
  std::vector<QWidget*> fadedCards_;
  std::vector<QCheckBox*> voiceSwitches_;
  std::vector<QWidget*> eventCards_;
  std::vector<QCheckBox*> eventSwitches_;
  std::vector<QPushButton*> clipButtons_;
  QPushButton* saveButton_ = nullptr;
  Subscription watch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
