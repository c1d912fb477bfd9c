#pragma once

#include <memory>

#include "features/admin/parts/settings_section_card.hpp"
#include "features/admin/settings/security/shop_security_steps.hpp"

class QCheckBox;

namespace tamberlo {

// Whether this device hands shop activity to the system's notifications.
class SystemNotificationsCard : public SettingsSectionCard {
  Q_OBJECT

 public:
  explicit SystemNotificationsCard(ShopSecurityServices services, QWidget* parent = nullptr);

  Future<void> setOptedIn(bool value);

 private:
  ShopSecurityServices s_;
  QCheckBox* switch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
