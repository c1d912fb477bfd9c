/*
 * Lets cart tests complete sales on the hub without a cloud or a database. The fixture wires
 * scripted services into the hub and stocks two products as it is constructed. A test then sets
 * the script's fields, rings up and pays, and reads back what the services recorded. Answers given
 * as ready futures are there at once, while a claim or rule read scripted as none stays pending
 * until the test completes its stored promise. Time is virtual, so a sale that waits on a timer
 * moves on when the test advances the loop.
 */
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/hub/till_sale_services.hpp"
#include "tests/features/till/till_cart_world.hpp"
#include "tests/support/member_cloud_world.hpp"

namespace tamberlo::testing {

// Sale services that answer as the test says and record what they are asked.
struct ScriptedSaleServices {
  struct Issue {
    std::optional<std::string> memberId;
    std::string receiptNo;
    std::string saleId;
    std::string storeId;
  };

  std::optional<nlohmann::ordered_json> pendingBolt;
  std::optional<int> claimedStation = 3;  // none: the claim never answers
  int storedStation = 7;
  int stationClaims = 0;
  ReceiptCouponSettings localRule;
  std::optional<ReceiptCouponSettings> cloudRule = ReceiptCouponSettings{};  // none: the read never answers
  int cloudRuleReads = 0;
  std::vector<Issue> issued;
  std::vector<std::string> redeemed;
  std::deque<bool> pushAnswers;  // then true
  std::vector<Sale> pushed;
  std::vector<std::vector<std::string>> lowStockChecks;
  // One promise for each unanswered claim, in call order. A test completes one to play a late
  // answer.
  std::vector<Promise<int>> hangingClaims;
  std::vector<Promise<ReceiptCouponSettings>> hangingRules;

  // The lambdas hold `this` and the address of `scope`, so both must outlive the returned
  // services. They read the fields when called, so a test may change an answer after the services
  // are installed.
  TillSaleServices access(LocalShopCloudScope& scope) {
    return {
        .pendingBoltAttempt =
            [this](std::string) { return Future<std::optional<nlohmann::ordered_json>>::value(pendingBolt); },
        .ensureStation =
            [this](std::string) {
              // Counted before the answer is chosen, so a claim that hangs is counted too.
              ++stationClaims;
              if (claimedStation) return Future<int>::value(*claimedStation);
              hangingClaims.emplace_back();
              return hangingClaims.back().future();
            },
        .loadStation = [this] { return Future<int>::value(storedStation); },
        .couponSettingsLocal = [this](std::string) { return Future<ReceiptCouponSettings>::value(localRule); },
        .couponSettings =
            [this](std::string) {
              ++cloudRuleReads;
              if (cloudRule) return Future<ReceiptCouponSettings>::value(*cloudRule);
              hangingRules.emplace_back();
              return hangingRules.back().future();
            },
        .issueCoupon =
            [this](DateTime at, std::optional<std::string> memberId, std::string receiptNo, std::string saleId,
                   ReceiptCouponSettings rule, std::string storeId) {
              issued.push_back({memberId, receiptNo, saleId, storeId});
              IssuedCoupon coupon;
              // The record is pushed first, so the size is already 1 for the first coupon and its
              // code is "981000000001". Later coupons count up from there, which keeps codes
              // distinct within a test.
              coupon.code = "98" + std::to_string(1000000000 + issued.size());
              coupon.storeId = storeId;
              coupon.discountAmount = rule.discountAmount;
              coupon.redeemMinSpend = rule.redeemMinSpend;
              coupon.issuedAt = at;
              coupon.expiresAt = ReceiptCouponSettings::expiryFor(at, rule.validDays);
              return Future<IssuedCoupon>::value(coupon);
            },
        .markCouponRedeemed =
            [this](DateTime, std::string code, std::string, std::string) {
              redeemed.push_back(code);
              return Future<void>::done();
            },
        .pushSale =
            [this](Sale sale) {
              // Recorded whatever the answer will be, so a refused push and its retry both show up
              // here.
              pushed.push_back(sale);
              bool answer = true;
              if (!pushAnswers.empty()) {
                answer = pushAnswers.front();
                pushAnswers.pop_front();
              }
              return Future<bool>::value(answer);
            },
        .checkLowStock =
            [this](std::vector<std::string> ids) {
              lowStockChecks.push_back(std::move(ids));
              return Future<void>::done();
            },
        .scope = &scope,
    };
  }
};

// The till's hub with scripted sale services and a catalogue of two
// products kept in stock.
class TillSaleWorld : public TillCartWorld {
 public:
  TillSaleWorld() { stockShelf(); }
  explicit TillSaleWorld(Preferences& preferences) : TillCartWorld(preferences) { stockShelf(); }

  PaymentSplit cash(double amount) { return PaymentSplit{.method = PaymentMethod::cash, .amount = amount}; }
  // The default amount is the price of the two shelf products together, 260 + 15 = 275.
  PaymentSplit card(nlohmann::ordered_json edc, double amount = 275) {
    return PaymentSplit{.method = PaymentMethod::card, .amount = amount, .label = "บัตร", .edc = std::move(edc)};
  }
  // Scans the two products and completes the sale as the pay sheet does.
  Future<Sale> sell(std::vector<PaymentSplit> payments, double change = 0) {
    cart().scanOrAdd("8850001");
    cart().scanOrAdd("8850002");
    return pay(std::move(payments), change);
  }
  // Pays for whatever the cart holds. A test that fills the cart in its own way calls this instead
  // of `sell`.
  Future<Sale> pay(std::vector<PaymentSplit> payments, double change = 0) {
    cart().setPaymentOpen(true);
    return cart().completeSale(std::move(payments), std::nullopt, change);
  }
  // Moves virtual time in small steps until the future is done (or `limit`).
  template <class T>
  const Future<T>& settle(const Future<T>& future, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    // The future is checked before each 1 ms step, so time stops at the step that completes it.
    // Reaching the limit is not an error here: the future comes back still pending and the caller
    // has to check it.
    for (auto spent = std::chrono::milliseconds(0); spent < limit && !future.isDone();
         spent += std::chrono::milliseconds(1)) {
      world.loop.advance(std::chrono::milliseconds(1));
    }
    return future;
  }
  // The member as the member store holds and publishes it.
  void hold(const Member& member) {
    hub.memberStoreProvider().upsertMember(member);
    world.loop.runUntilIdle();
  }
  const Member& member(const std::string& id) {
    for (const auto& m : hub.membersProvider.value()) {
      if (m.id == id) return m;
    }
    // A missing id throws, so the test stops there instead of going on with an empty member.
    throw std::logic_error("no member " + id);
  }
  std::vector<SaleRow> queued() { return hub.saleQueueProvider().all(); }

  ScriptedSaleServices sales;

 private:
  // Runs in the constructor body, when `sales` is already built. The catalogue and the stock
  // ledger are filled from the same list, so both know the same products.
  void stockShelf() {
    hub.useSaleServices(sales.access(world.a.scope));
    const std::vector<Product> products = {productOf("p_rice", 260, {"8850001"}), productOf("p_egg", 15, {"8850002"})};
    stock(products);
    hub.stockLedgerProvider().hydrateFrom(products);
  }
};

}  // namespace tamberlo::testing
