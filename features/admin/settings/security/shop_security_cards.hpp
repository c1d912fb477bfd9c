#pragma once

#include <QWidget>
#include <string>

#include "features/admin/settings/security/shop_security_steps.hpp"

class QVBoxLayout;

namespace tamberlo {

// The security section of the shop profile: the device's notification
// switch for everyone, then the demo shop's fixed-PIN card, or for the
// owner the enrolment, password and two-factor cards, built afresh
// whenever the session's shop or staff member changes, or the owner-only
// line for anybody else.
class ShopSecurityCards : public QWidget {
  Q_OBJECT

 public:
  explicit ShopSecurityCards(ShopSecurityServices services, QWidget* parent = nullptr);

  // The key the owner cards were built for: "owner:" + shop + ":" + staff,
  // "demo", or "other".
  const std::string& cardsKey() const { return key_; }

 private:
  void rebuild();
  std::string wantedKey() const;

  ShopSecurityServices s_;
  QVBoxLayout* cards_;
  QWidget* current_ = nullptr;
  std::string key_;
};

// The demo shop's card: its fixed PIN, nothing to change.
QWidget* demoShopSecurityCard();

}  // namespace tamberlo
