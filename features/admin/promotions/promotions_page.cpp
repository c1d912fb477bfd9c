/*
 * Puts the rules tab and the product price tab on one page, under a button that leads to the
 * receipt-coupon settings. The services arrive as one bundle that the page keeps and hands on to
 * both tabs; a listener on the staff rights shows or hides the button.
 */
#include "features/admin/promotions/promotions_page.hpp"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "features/admin/promotions/promotion_rules_tab.hpp"
#include "features/admin/promotions/sku_promo_tab.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

// The base class reads services.back before `services` is moved into services_, and both tabs are
// built from services_ afterwards, so it must stay declared ahead of them.
PromotionsPage::PromotionsPage(PromotionsPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("โปรโมชั่น", {.onBack = services.back}), new QWidget, parent),
      services_(std::move(services)),
      coupons_(makePosButton(PosButtonKind::outlined, "ตั้งค่าคูปองท้ายสลิป")),
      tabs_(new QTabWidget),
      rules_(new PromotionRulesTab(services_.stores, services_.scheduler, services_.categories)),
      sku_(new SkuPromoTab(services_.stores.shared, services_.skuPrices, services_.scheduler)) {
  setObjectName("promotions_page");
  setBackground(QColor::fromRgba(pos_colors::kPage));
  auto* layout = new QVBoxLayout(body());
  layout->setContentsMargins(16, 8, 16, 0);
  layout->setSpacing(8);
  coupons_->setMinimumHeight(44);
  coupons_->setIcon(materialIcon(MaterialIcon("confirmation_number"), pos_colors::color(pos_colors::kInk), 20));
  layout->addWidget(coupons_);
  tabs_->setObjectName("promotion_tabs");
  tabs_->setDocumentMode(true);
  tabs_->tabBar()->setExpanding(true);
  tabs_->addTab(rules_, "กฎโปรโมชั่น");
  tabs_->addTab(sku_, "ราคาโปรรายสินค้า");
  layout->addWidget(tabs_, 1);

  connect(coupons_, &QPushButton::clicked, this, [this] { openCouponSettings(); });
  // The button and its name exist only while the right is held.
  const auto showCoupons = [this](const StaffPermissionSet& rights) {
    const bool allowed = rights.contains(StaffPermission::receiptCoupons);
    coupons_->setObjectName(allowed ? "promotion_receipt_coupons" : "");
    coupons_->setVisible(allowed);
  };
  bindToLifetime(this, services_.permissions.listen(showCoupons));
  // Run once by hand so that the button matches the rights already held when the page opens.
  showCoupons(services_.permissions.value());
}

void PromotionsPage::openCouponSettings() {
  // The right is checked at the tap as well, since openCouponSettings() is public and can be
  // called without the button. With no `push` set, nothing opens.
  if (!services_.checks.allowStaff(this, StaffPermission::receiptCoupons)) return;
  if (services_.push) services_.push(kCouponSettingsRoute);
}

}  // namespace tamberlo
