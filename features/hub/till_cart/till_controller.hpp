#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/payments/payment_split.hpp"
#include "domain/models/promotions/issued_coupon.hpp"
#include "domain/models/sale/cart_state.hpp"
#include "domain/models/sale/held_bill.hpp"
#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/sounds/pos_sound_event.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "features/hub/till_cart/scan_result.hpp"
#include "features/hub/till_cart/till_cart_parts.hpp"
#include "features/hub/till_cart/till_customer_display_feed.hpp"
#include "features/hub/till_cart_coupons.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/event_stream.hpp"
#include "platform/time/clock.hpp"
#include "services/bridge/customer_display_snapshot.hpp"
#include "services/promo/promo_engine.hpp"
#include "services/sale/sale_completion_service.hpp"
#include "services/sale/sale_request.hpp"

namespace tamberlo {

// Owns the till's live cart. Every operation replaces the whole state and
// tells the listeners; the other till holders are read at the moment of use. A change only keeps the cheap subtotal:
// promotions, the total and VAT are worked out by a background job once the cashier pauses.
class TillController {
 public:
  static constexpr std::chrono::milliseconds kCoalesceDebounce{400};
  static constexpr const char* kCoalesceJob = "till.coalesce";

  explicit TillController(TillCartParts parts);
  ~TillController();
  TillController(const TillController&) = delete;
  TillController& operator=(const TillController&) = delete;

  const CartState& state() const { return state_; }
  // Told after every replacement of the state.
  Subscription listen(std::function<void(const CartState&)> listener) { return changes_.listen(std::move(listener)); }

  // Classifies the code once and says what the cart did with it; a refusal
  // has also been put on the till's flash message.
  ScanResult scanOrAdd(const std::string& code, const Product* product = nullptr);
  // True when the product was added or bumped.
  bool addProduct(const Product& product) { return scanOrAdd("", &product).tookEffect(); }
  // The product a scan of the code finds (by barcode, then by id), changing nothing.
  const Product* productForScan(const std::string& code) const;
  // A counter-service line keeps its one unit: it is only taken out whole.
  void bumpQty(const std::string& lineId, double delta);
  void setQty(const std::string& lineId, double qty);
  void removeLine(const std::string& lineId);
  struct ClearOptions {
    bool playSound = true;
    bool withGrace = true;
    bool showIdle = true;
  };
  void clearCart(ClearOptions options);
  void clearCart() { clearCart(ClearOptions{}); }
  // Without an id the member goes; a field left out keeps its value.
  struct MemberFields {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> phone;
    std::optional<int64_t> points;
  };
  void setMember(const MemberFields& member);
  void setCartDiscount(double amount);
  // None when the coupon is on the cart, else the Thai reason.
  Future<std::optional<std::string>> applyCouponCode(std::string code);
  void clearCoupon();
  // The number of lines whose unit price changed.
  int applyWholesaleMode(bool on);
  void addServiceLines(const std::vector<CartLine>& lines);

  // Prices the cart at once, for the pay sheet; the display is left alone.
  void prepareForPayment();
  void setPaymentOpen(bool open);
  // Parks the cart re-priced as it stands and clears the till; adding the
  // bill to the held list is the caller's step.
  HeldBill holdBill();
  // The cart becomes the bill's (the current one is replaced, not held),
  // shown at its held totals until the next re-pricing.
  void restoreHeld(const HeldBill& bill);

  // The pay sheet's one call, answered by the sale completion: a refusal
  // leaves the cart unchanged; a stored sale clears the till.
  Future<TillSaleAnswer> completeSale(TillSaleRequest request);
  // The call above for payments already settled; fails with StateError
  // carrying the refusal.
  Future<Sale> completeSale(std::vector<PaymentSplit> payments, std::optional<bool> printPromptPayQr, double change,
                            CompleteSaleOptions options = {});

  // Whole points a member earns on the lines: counter services, the delivery
  // and products that earn no points left out; line discounts count, the
  // bill's and the promotions' do not.
  int64_t earnedSalePoints(const std::vector<CartLine>& lines, const ShopSettings& settings) const;

  // The VAT of the current cart with the given discount off its goods.
  double vatForSale(const ShopSettings& settings, double discount) const;

  void dispose();

 private:
  bool allow(StaffPermission permission);
  // None when the staff member holds the right, else the reason, also flashed.
  std::optional<std::string> refusalOf(StaffPermission permission);
  const CartLine* lineById(const std::string& lineId) const;
  std::optional<Member> memberByScanCode(const std::string& code) const;
  void attachMemberFromScan(const Member& member);
  void beep(PosSoundEvent event);
  void removeLineInternal(const std::string& lineId);
  void setLines(std::vector<CartLine> lines, CartState::Patch patch = {});
  void replaceState(CartState next);

  void scheduleCoalesce();
  void cancelCoalesce();
  void runCoalesceJob();
  CartTotals coalesceNow();
  void writeTotals();

  SaleCartPort salePort();
  SaleDisplayPort displayPort();

  TillSharedState& shared_;
  TillCartReach reach_;
  TillCartCoupons coupons_;
  Scheduler& scheduler_;
  const Clock& clock_;
  PromoEngine promoEngine_;
  CartState state_;
  EventStream<CartState> changes_;
  TimerHandle coalesceTimer_;
  bool disposed_ = false;
  // Lets the timer and queued jobs tell that the controller is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  TillCustomerDisplayFeed display_;
  SaleCompletionService sales_;
};

}  // namespace tamberlo
