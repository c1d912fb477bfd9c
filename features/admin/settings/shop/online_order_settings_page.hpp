#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "domain/models/common/build_settings.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "ui/frames/pos_workspace.hpp"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class PosAppBarSaveButton;
class LocalCustomerDisplayBridge;
class UrlLauncher;

struct OnlineOrderSettingsPageServices {
  TillSharedState& shared;
  SettingChecks checks;
  // The customer display hears the shop's new LINE details.
  LocalCustomerDisplayBridge& display;
  Scheduler& scheduler;
  UrlLauncher& urls;
  BuildSettings build;
  std::function<Future<bool>(ShopSettings)> persistShopSettings;
  std::function<void()> leave;
};

// "ตั้งค่าออเดอร์ออนไลน์": the online-order switch and the shop's LINE
// details. The channel token never reaches a widget: a stored one shows as a
// fixed mask, and only the owner may replace or remove it.
class OnlineOrderSettingsPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kLineIdHint = "@yourshop";
  static constexpr const char* kTokenMask = "••••••••";

  explicit OnlineOrderSettingsPage(OnlineOrderSettingsPageServices services, QWidget* parent = nullptr);

  bool changed() const { return changed_; }
  Future<void> save();
  void showLineQrOnCustomerDisplay();
  void copyLiffLink();

 private:
  QWidget* lineCard();
  void markChanged();
  void onTokenEdited(const QString& text);
  // The token the settings should carry: the active one unless the owner
  // edited the field here.
  std::string tokenToKeep(const ShopSettings& active) const;
  std::string lineIdText() const;
  void notice(const QString& text) const;

  OnlineOrderSettingsPageServices s_;
  bool changed_ = false;
  bool tokenMasked_ = false;
  bool tokenEdited_ = false;
  QCheckBox* enabled_ = nullptr;
  QLineEdit* lineId_ = nullptr;
  QLineEdit* liffId_ = nullptr;
  QLineEdit* token_ = nullptr;
  QPushButton* reveal_ = nullptr;
  PosAppBarSaveButton* appBarSave_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
