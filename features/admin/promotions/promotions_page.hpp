#pragma once

#include <functional>
#include <string>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "features/admin/promotions/promotion_stores.hpp"
#include "features/hub/setting_checks.hpp"
#include "services/catalog/sku_promo_price_service.hpp"
#include "ui/frames/pos_workspace.hpp"

class QPushButton;
class QTabWidget;

namespace tamberlo {

class PromotionRulesTab;
class Scheduler;
class SkuPromoTab;

struct PromotionsPageServices {
  PromotionStores stores;
  StateHolder<StaffPermissionSet>& permissions;
  SettingChecks checks;
  // The products' own promo prices.
  SkuPromoPriceService skuPrices;
  Scheduler& scheduler;
  // The till's categories (stored ones and those only products name).
  std::function<std::vector<Category>()> categories;
  std::function<void(const std::string& location)> push;
  std::function<void()> back;
};

// The shop's promotions: the rules of the seven kinds and the products' own
// promo prices, with the way to the receipt-coupon settings.
class PromotionsPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kCouponSettingsRoute = "/admin/settings/coupons";

  explicit PromotionsPage(PromotionsPageServices services, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }
  PromotionRulesTab* rulesTab() const { return rules_; }
  SkuPromoTab* skuTab() const { return sku_; }
  QPushButton* couponButton() const { return coupons_; }
  void openCouponSettings();

 private:
  PromotionsPageServices services_;
  QPushButton* coupons_;
  QTabWidget* tabs_;
  PromotionRulesTab* rules_;
  SkuPromoTab* sku_;
};

}  // namespace tamberlo
