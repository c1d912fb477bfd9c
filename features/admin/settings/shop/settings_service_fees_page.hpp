#pragma once

#include <functional>

#include "domain/models/counter_services/shop_service_fees.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "features/hub/setting_checks.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "ui/frames/pos_workspace.hpp"

namespace tamberlo {

class ServiceFeesCard;

struct SettingsServiceFeesServices {
  TillSharedState& shared;
  SettingChecks checks;
  Scheduler& scheduler;
  std::function<Future<bool>(ShopSettings)> persistShopSettings;
  std::function<void()> back;
};

// "ค่าบริการ": a working copy of the shop's counter-service fees, read once
// when the page opens, stored into the shop settings on save.
class SettingsServiceFeesPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit SettingsServiceFeesPage(SettingsServiceFeesServices services, QWidget* parent = nullptr);

  const ShopServiceFees& fees() const { return fees_; }
  void save();

 private:
  SettingsServiceFeesServices services_;
  ShopServiceFees fees_;
  ServiceFeesCard* card_ = nullptr;
};

}  // namespace tamberlo
