/*
 * Builds the security part of the shop profile. The notifications card stays for the life of the
 * widget, while the cards below it are replaced as a whole. A change of the session or the owner
 * flag calls rebuild(), which turns the present state into a key and does nothing if that key is
 * already built, so half-typed input survives notifications that change neither shop nor staff
 * member.
 */
#include "features/admin/settings/security/shop_security_cards.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/admin/parts/settings_section_card.hpp"
#include "features/admin/settings/security/change_password_card.hpp"
#include "features/admin/settings/security/shop_password_enrollment_card.hpp"
#include "features/admin/settings/security/system_notifications_card.hpp"
#include "features/admin/settings/security/totp_2fa_card.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

QWidget* demoShopSecurityCard() {
  // Both texts take the PIN from the build settings, so they cannot differ.
  const QString pin = QString::fromStdString(buildSettings().demoOwnerPin);
  QLabel* text = posWrappedLabel("ร้านเดโม่ใช้รหัส " + pin + " คงที่ ไม่รองรับการเชื่อม Google / Apple การเปลี่ยนรหัสผ่าน หรือ 2FA",
                                 14, pos_colors::kInk);
  auto* card =
      new SettingsSectionCard("บัญชีร้านเดโม่ได้รับการป้องกัน", "รหัสผ่านและ PIN พนักงาน: " + pin, MaterialIcon("lock"), text);
  card->setObjectName("demo_shop_security_card");
  return card;
}

ShopSecurityCards::ShopSecurityCards(ShopSecurityServices services, QWidget* parent)
    : QWidget(parent), s_(services), cards_(new QVBoxLayout) {
  setObjectName("shop_security_cards");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(new SystemNotificationsCard(s_));
  cards_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(cards_);
  bindToLifetime(this, s_.isShopOwner.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, s_.shared.sessionProvider.listen([this](const auto&) { rebuild(); }));
  rebuild();
}

// Demo is tested first, so the owner of a demo shop gets no owner cards. Shop s1 with staff member
// 7 gives "owner:s1:7"; staff member 8 in the same shop gives another key and therefore fresh
// cards.
std::string ShopSecurityCards::wantedKey() const {
  const auto& session = s_.shared.sessionProvider.value();
  if (session && DemoShop::isDemo(session->storeId)) return "demo";
  if (session && s_.isShopOwner.value()) return "owner:" + session->storeId + ":" + session->staffId;
  return "other";
}

void ShopSecurityCards::rebuild() {
  const std::string wanted = wantedKey();
  // key_ starts empty and wantedKey() never returns an empty string, so the constructor's call
  // builds the first set.
  if (wanted == key_) return;
  key_ = wanted;
  // The old cards go with whatever they were typing or waiting for.
  if (current_) {
    current_->hide();
    current_->deleteLater();
  }
  current_ = new QWidget;
  auto* column = new QVBoxLayout(current_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  const auto& session = s_.shared.sessionProvider.value();
  if (wanted == "demo") {
    column->addWidget(demoShopSecurityCard());
  } else if (wanted != "other") {
    // Only a key made from a session leads here, so the session needs no test before it is
    // dereferenced.
    const QString suffix = QString::fromStdString(session->storeId + ":" + session->staffId);
    QWidget* enrollment = new ShopPasswordEnrollmentCard(s_);
    enrollment->setObjectName("shop_password_enrollment:" + suffix);
    QWidget* password = new ChangePasswordCard(s_);
    password->setObjectName("shop_password:" + suffix);
    QWidget* twoFactor = new Totp2faCard(s_);
    twoFactor->setObjectName("shop_2fa:" + suffix);
    column->addWidget(enrollment);
    column->addWidget(password);
    column->addWidget(twoFactor);
  } else {
    QLabel* ownerOnly = posWrappedLabel(ShopAuthStore::kOwnerOnly, 14, pos_colors::kSlate);
    ownerOnly->setObjectName("shop_security_owner_only");
    column->addWidget(ownerOnly);
  }
  cards_->addWidget(current_);
}

}  // namespace tamberlo
