#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/promotions/issued_coupon.hpp"
#include "domain/models/sale/cart_state.hpp"
#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "features/hub/till_cart/till_sale_request.hpp"
#include "platform/async/future.hpp"
#include "services/stock/stock_ledger.hpp"

namespace tamberlo {

class TillController;

// The till's sale completion: every refusal of a confirmation in the order
// the cashier meets them, then the cart stored as a sale and the
// post-payment stages started. Refusals travel as StateError up to
// `completeSale`, which answers them.
class TillSaleCompletion {
 public:
  explicit TillSaleCompletion(TillController& till) : till_(till) {}

  Future<TillSaleAnswer> completeSale(TillSaleRequest request);
  int64_t earnedSalePoints(const std::vector<CartLine>& lines, const ShopSettings& settings) const;

 private:
  Future<TillSaleAnswer> runSale(TillSaleRequest request);
  Future<void> refuseWhileBoltPending(bool paidByBolt);
  Future<TillSaleAnswer> chargeAndStore(TillCardCharge card, std::function<bool()> stillAsked);
  Future<Sale> storeSale(TillTenders tenders);
  void checkCardResults(const std::vector<PaymentSplit>& payments);
  Future<int> stationFor(std::string storeId);
  Future<std::optional<IssuedCoupon>> issueReceiptCoupon(const CartState& cart, double discount, DateTime saleTime,
                                                         std::string receiptNo, std::string saleId,
                                                         std::string storeId);
  void markCouponRedeemed(const Sale& sale);
  void awardSalePoints(const Sale& sale, const ShopSettings& settings);
  // Takes the store credit a stored sale was paid with and logs it for the shop.
  void debitMemberCredit(const Sale& sale, const TillCreditDebit& debit);
  void pushThankYou(const Sale& sale);
  void startPostPay(const Sale& sale);
  void onStockChanged(const StockLedger::ChangedIds& changed);

  TillController& till_;
};

}  // namespace tamberlo
