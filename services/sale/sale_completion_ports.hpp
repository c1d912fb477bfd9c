#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/receipts/receipt_number.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/promotions/issued_coupon.hpp"
#include "domain/models/promotions/receipt_coupon_settings.hpp"
#include "domain/models/sale/cart_state.hpp"
#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"
#include "services/bridge/customer_display_commit.hpp"
#include "services/bridge/customer_display_snapshot.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// The cart's three amounts after promotions.
struct CartTotals {
  double subtotal = 0;
  double discount = 0;
  double total = 0;
};

// The cart as it is paid: its lines and member, re-priced at that moment.
struct SaleCart {
  CartState cart;
  CartTotals totals;
};

// The cart being paid, as its owner gives it.
struct SaleCartPort {
  // None when the seller may sell, else the reason (also shown on the till).
  std::function<std::optional<std::string>()> sellRefusal;
  std::function<SaleCart()> priced;
  // Empties the till for the next customer, without sound or grace.
  std::function<void()> clearForNextCustomer;
};

// The delivery of the bill, as the till holds it.
struct SaleDelivery {
  double fee = 0;
  std::optional<double> km;
  std::optional<std::string> courierId;
  std::optional<std::string> courierName;
  std::optional<double> commission;
};

// What the sale reads of the shop at the moment it is stored.
struct SaleShopPort {
  std::function<std::optional<StoreSession>()> session;
  std::function<const ShopSettings&()> settings;
  std::function<SaleDelivery()> delivery;
  std::function<const std::vector<Member>&()> members;
  // Whether a product earns points; its lines are left out of a member's points otherwise.
  std::function<const CatalogIndex&()> catalog;
};

// Where a completed sale is kept.
struct SaleQueuePort {
  // Fails with StateError carrying the Thai message; nothing is stored then.
  // Another store's texts go in the sale's own commit when it is new.
  std::function<Future<void>(Sale sale, std::vector<std::pair<std::string, std::string>> alongside)> enqueue;
  // Every sale held, to seed a day's receipt counter.
  std::function<std::vector<SaleRow>()> all;
  // The receipts held, to refuse a card result stored twice.
  std::function<std::vector<SaleRow>()> receipts;
};

// The station a receipt number is issued under, and the issuer.
struct SaleNumberingPort {
  // The station claim for the shop; `loadStation` is the one stored here.
  std::function<Future<int>(std::string storeId)> ensureStation;
  std::function<Future<int>()> loadStation;
  std::function<ReceiptNumberIssuer&()> issuer;
};

// The card terminal's attempt that waits for its bill.
struct SaleTerminalPort {
  std::function<Future<std::optional<nlohmann::ordered_json>>(std::string storeId)> pendingBoltAttempt;
};

// The receipt coupons: the one issued for the next visit and the one redeemed.
struct SaleCouponPort {
  std::function<Future<ReceiptCouponSettings>(std::string storeId)> settingsLocal;
  // The device's rule, then the cloud's copy.
  std::function<Future<ReceiptCouponSettings>(std::string storeId)> settings;
  std::function<Future<IssuedCoupon>(DateTime issuedAt, std::optional<std::string> memberId, std::string receiptNo,
                                     std::string saleId, ReceiptCouponSettings settings, std::string storeId)>
      issue;
  std::function<Future<void>(DateTime at, std::string code, std::string saleId, std::string storeId)> markRedeemed;
};

// A member's points and store credit, written with their history lines.
struct SaleMemberPort {
  // Sets the points (not a delta); the sale's time becomes the member's
  // first transaction only when none is known.
  std::function<void(const std::string& memberId, int64_t points, const std::string& reason, DateTime at)> setPoints;
  // Sets the store credit in baht.
  std::function<void(const std::string& memberId, double credit, const std::string& reason)> setCredit;
  // Tells the shop a bill was paid with store credit.
  std::function<void(const std::string& body, double amount, const std::string& receiptNo)> logCreditPaid;
};

// The customer display: the snapshot completed with the shop's name and
// money, encoded to be stored with the sale, and shown once it is.
struct SaleDisplayPort {
  std::function<CustomerDisplayCommit(CustomerDisplaySnapshot snapshot, double total, double vat)> encode;
  std::function<void(CustomerDisplayCommit committed)> show;
};

// What follows a stored sale once the cart is cleared.
struct SalePostPayPort {
  // The till takes the next customer's scans at once.
  std::function<void()> unlockForNextCustomer;
  // Stock, receipt upload and print, staged.
  std::function<void(const Sale& sale)> start;
};

// Everything the sale completion reaches beside the cart and its display.
struct SaleCompletionPorts {
  SaleShopPort shop;
  SaleQueuePort queue;
  SaleNumberingPort numbering;
  SaleTerminalPort terminal;
  SaleCouponPort coupons;
  SaleMemberPort members;
  SalePostPayPort postPay;
};

}  // namespace tamberlo
