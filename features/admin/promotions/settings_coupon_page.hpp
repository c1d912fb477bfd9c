#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "domain/models/promotions/receipt_coupon_settings.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_shared_state.hpp"
#include "ui/frames/pos_workspace.hpp"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tamberlo {

class Clock;
class LabelledNumberField;
class ReceiptCouponStore;
class Scheduler;
class Logger;

struct SettingsCouponServices {
  TillSharedState& shared;
  SettingChecks checks;
  Logger& logger;
  ReceiptCouponStore& coupons;
  const Clock& clock;
  Scheduler& scheduler;
  std::function<void()> back;
};

// The shop's receipt coupon rule: on or off, who gets coupons, what earns
// one, its value, what it needs to be used and how long it lasts, with the
// slip's preview. Stored per shop on the device and in the shop profile.
class SettingsCouponPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr int64_t kMaxValidDays = 3650;

  explicit SettingsCouponPage(SettingsCouponServices services, QWidget* parent = nullptr);

  // The form as the preview and the save read it.
  ReceiptCouponSettings draft() const;
  // "31/01/2568": the Buddhist-era year.
  static QString formatDate(const DateTime& date);
  bool loading() const { return loading_; }
  bool saving() const { return saving_; }
  // The preview's lines, one per line of text.
  QString previewText() const;
  void save();

 private:
  void addAudienceChoice(QVBoxLayout* layout);
  QWidget* previewBox();
  void load();
  void setSaving(bool saving);
  void rebuild();

  SettingsCouponServices services_;
  bool loading_ = true;
  bool saving_ = false;
  bool syncing_ = false;
  QPushButton* appBarSave_;
  QStackedWidget* stack_;
  QCheckBox* switch_ = nullptr;
  QLabel* switchSubtitle_ = nullptr;
  QButtonGroup* audience_ = nullptr;
  QLabel* audienceText_ = nullptr;
  LabelledNumberField* earnMin_ = nullptr;
  LabelledNumberField* discount_ = nullptr;
  LabelledNumberField* redeemMin_ = nullptr;
  LabelledNumberField* validDays_ = nullptr;
  QWidget* preview_ = nullptr;
  QLabel* previewLines_[5] = {};
  QPushButton* saveButton_ = nullptr;
  QWidget* saveSpinner_ = nullptr;
};

}  // namespace tamberlo
