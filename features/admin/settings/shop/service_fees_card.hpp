#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "domain/models/counter_services/shop_service_fees.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tamberlo {

// The counter-service fee settings: VAT switches, the stepped transfer and
// top-up tables and the bill fee. It keeps nothing: every change goes out
// through `onChanged` as a changed copy, and `setFees` shows what comes back.
class ServiceFeesCard : public QWidget {
  Q_OBJECT

 public:
  ServiceFeesCard(ShopServiceFees fees, std::function<void(ShopServiceFees)> onChanged, QWidget* parent = nullptr);

  void setFees(ShopServiceFees fees);
  const ShopServiceFees& fees() const { return fees_; }

  // The tiers with `tier` appended (no index) or put at `index`, sorted by
  // their up-to amount; both texts must read as numbers, up-to above 0 and
  // the fee 0 or more, else none.
  static std::optional<std::vector<ServiceFeeTier>> editedTiers(std::vector<ServiceFeeTier> tiers, const QString& upTo,
                                                                const QString& fee, std::optional<size_t> index);

 private:
  void refresh();
  void fillTierTable(QVBoxLayout* table, bool transfer);
  void editTier(bool transfer, std::optional<size_t> index);
  void replaceTiers(bool transfer, std::vector<ServiceFeeTier> tiers);
  void onBillFeeEdited(const QString& text);

  ShopServiceFees fees_;
  std::function<void(ShopServiceFees)> onChanged_;
  QCheckBox* vatSwitches_[3] = {};
  QCheckBox* includesVat_ = nullptr;
  QLabel* includesVatSubtitle_ = nullptr;
  QVBoxLayout* transferTable_ = nullptr;
  QVBoxLayout* topupTable_ = nullptr;
  QLineEdit* billFee_ = nullptr;
  bool refreshing_ = false;
};

}  // namespace tamberlo
