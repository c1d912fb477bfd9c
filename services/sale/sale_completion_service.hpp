#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/promotions/issued_coupon.hpp"
#include "domain/models/sale/cart_state.hpp"
#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "services/sale/sale_completion_ports.hpp"
#include "services/sale/sale_request.hpp"

namespace tamberlo {

// The till's sale: every refusal of a confirmation in the order the cashier
// meets them (the seller's right, a pending Bolt+ attempt, the money short
// of the bill, the tenders, the card terminal, the card results, the sale
// queue); past them the cart is stored as a sale, the store credit paid
// with it debited, points and coupons written, the till cleared and the
// post-payment started. A refusal leaves everything unchanged.
class SaleCompletionService {
 public:
  SaleCompletionService(SaleCompletionPorts ports, SaleCartPort cart, SaleDisplayPort display, Scheduler& scheduler,
                        const Clock& clock, Logger& logger);
  ~SaleCompletionService();
  SaleCompletionService(const SaleCompletionService&) = delete;
  SaleCompletionService& operator=(const SaleCompletionService&) = delete;

  // The one answer of a confirmation; never fails.
  Future<TillSaleAnswer> completeSale(TillSaleRequest request);

  // Why the money taken cannot pay the bill: nothing due, or the rest still
  // to pay. None when it covers.
  static std::optional<std::string> coverRefusal(const TillSaleCover& cover);

  // Whole points a member earns on the lines: counter services, the delivery
  // and products that earn no points left out; line discounts count, the
  // bill's and the promotions' do not.
  int64_t earnedSalePoints(const std::vector<CartLine>& lines, const ShopSettings& settings) const;

  // A member's id or phone is on the bill.
  static bool isMemberBuyer(const CartState& cart);

 private:
  Future<TillSaleAnswer> runSale(TillSaleRequest request);
  Future<void> refuseWhileBoltPending(bool paidByBolt);
  Future<TillSaleAnswer> chargeAndStore(TillCardCharge card, std::function<bool()> stillAsked);
  // What a sale is made of besides its tenders.
  struct SaleFrame {
    std::string id;
    std::string receiptNo;
    DateTime createdAt;
    const StoreSession& session;
    const ShopSettings& settings;
    const SaleCart& priced;
    SaleDelivery delivery;
    std::optional<IssuedCoupon> coupon;
  };

  Future<Sale> storeSale(TillTenders tenders);
  Future<std::string> receiptNumber(std::string storeId, DateTime saleTime);
  Sale composeSale(const SaleFrame& frame, TillTenders tenders) const;
  void afterStored(const Sale& sale, const ShopSettings& settings, const std::optional<TillCreditDebit>& creditDebit,
                   CustomerDisplayCommit thanks);
  void checkCardResults(const std::vector<PaymentSplit>& payments) const;
  Future<int> stationFor(std::string storeId);
  Future<std::optional<IssuedCoupon>> issueReceiptCoupon(const CartState& cart, double discount, DateTime saleTime,
                                                         std::string receiptNo, std::string saleId,
                                                         std::string storeId);
  void markCouponRedeemed(const Sale& sale);
  void awardSalePoints(const Sale& sale, const ShopSettings& settings);
  // Takes the store credit a stored sale was paid with and tells the shop.
  void debitMemberCredit(const Sale& sale, const TillCreditDebit& debit);
  static CustomerDisplaySnapshot thankYou(const Sale& sale);

  SaleCompletionPorts ports_;
  SaleCartPort cart_;
  SaleDisplayPort display_;
  Scheduler& scheduler_;
  const Clock& clock_;
  Logger& logger_;
  // Lets a sale that outlives the service tell that it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
