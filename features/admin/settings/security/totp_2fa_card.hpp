#pragma once

#include <memory>

#include "features/admin/parts/settings_section_card.hpp"
#include "features/admin/settings/security/shop_security_steps.hpp"

class QLabel;
class QPushButton;

namespace tamberlo {

class MaterialIconView;

// Two-factor sign-in of the shop: on or off, switched by the owner in the
// local account or, for the cloud shop password, through the server.
class Totp2faCard : public SettingsSectionCard {
  Q_OBJECT

 public:
  explicit Totp2faCard(ShopSecurityServices services, QWidget* parent = nullptr);

  bool twoFactorOn() const;
  Future<void> enroll();
  Future<void> disable();

 private:
  // Opens the server's dialog; `secret` is the new one when enabling.
  Future<void> changeCloudTotp(StoreSession session, ShopAuthAccount account, bool enable, std::string secret);
  // The code typed from the pending secret; empty when cancelled, none when
  // the card or the owner is gone.
  Future<std::optional<std::string>> askEnrolCode(StoreSession session, std::string accountName, std::string secret);
  Future<void> disableLocally(StoreSession session, std::optional<ShopAuthAccount> account);
  void refresh();
  void setBusy(bool busy);
  void notice(const QString& text) const;

  ShopSecurityServices s_;
  QWidget* statusBox_;
  MaterialIconView* statusIcon_;
  QLabel* status_;
  QPushButton* enable_;
  QPushButton* disable_;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
