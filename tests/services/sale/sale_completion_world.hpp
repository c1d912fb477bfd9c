/*
 * Builds a real sale completion service whose ports are lambdas over the fields of one struct. A
 * test sets the input fields, sends a request through answerTo, and then reads the recorded
 * writes. The ports look at the fields when they are called, so a change made after construction
 * still takes effect. Because the lambdas hold a pointer to the struct, it must stay at the same
 * address for as long as the service is used.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/sale/sale_completion_service.hpp"

namespace tamberlo::testing {

// A sale completion over recording ports: a cart of two products (275 baht)
// with a member, a queue that stores what it is given unless told to fail,
// and every write of the sale kept for the test to read.
struct SaleCompletionWorld {
  // points is the new balance handed to the port, not the points gained.
  struct PointsWrite {
    std::string memberId;
    int64_t points = 0;
    std::string reason;
  };
  // credit is likewise the balance after the debit, in baht.
  struct CreditWrite {
    std::string memberId;
    double credit = 0;
    std::string reason;
  };
  struct CouponIssue {
    std::string receiptNo;
    std::optional<std::string> memberId;
  };

  static constexpr const char* kShop = "0812223333";

  // Queued work runs only when the test drives the scheduler, which lets a test stop between two
  // steps of a sale.
  ManualScheduler scheduler;
  // Receipt numbers and encoded display text depend on the time, so a fixed clock makes them
  // repeatable.
  FixedClock clock{DateTime::local(2026, 3, 2, 10, 0, 0)};
  MemoryLogger logger;
  MemoryPreferences preferences;
  // Holds on to preferences, so it has to be declared after it.
  ReceiptNumberIssuer issuer{preferences};
  CatalogIndex catalog;

  // What the ports read.
  std::optional<std::string> sellRefusal;
  // The staff name is padded on purpose: the sale must carry it trimmed.
  std::optional<StoreSession> session =
      StoreSession{.storeId = kShop, .storeName = "ร้าน", .staffId = "s1", .staffName = " สมชาย "};
  ShopSettings settings = [] {
    ShopSettings s;
    s.storeId = kShop;
    s.pointsPerBaht = 0.1;
    return s;
  }();
  SaleDelivery delivery;
  // The expected balances start here: 40 points become 67 after earning 27, and 500 baht becomes
  // 225 after a debit of 275.
  std::vector<Member> members = {
      Member{.id = "m_1", .storeId = kShop, .phone = "0891112222", .points = 40, .creditBalance = 500}};
  // The totals are written by hand, not summed from the lines. 200 + 75 = 275 has to agree with
  // the lines and with the 27500 satang in cashRequest.
  SaleCart cart = [] {
    CartState state = CartState::initial();
    state.lines = {CartLine{.lineId = "l1", .productId = "p_rice", .name = "ข้าว", .unitPrice = 200, .qty = 1},
                   CartLine{.lineId = "l2", .productId = "p_oil", .name = "น้ำมัน", .unitPrice = 75, .qty = 1}};
    state.memberId = "m_1";
    state.memberName = "คุณเอ";
    return SaleCart{.cart = state, .totals = {.subtotal = 275, .discount = 0, .total = 275}};
  }();
  std::optional<nlohmann::ordered_json> pendingBolt;
  ReceiptCouponSettings couponRule;
  // None: the queue stores at once.
  std::optional<std::string> enqueueRefusal;
  // Set: the queue holds the sale until the test answers it.
  std::optional<Promise<void>> heldEnqueue;

  // What the sale wrote.
  std::vector<Sale> stored;
  std::vector<PointsWrite> pointsWrites;
  std::vector<CreditWrite> creditWrites;
  std::vector<std::string> creditNotices;
  std::vector<CouponIssue> couponsIssued;
  std::vector<std::string> couponsRedeemed;
  std::vector<CustomerDisplaySnapshot> shown;
  // What each enqueue was given to store in the sale's commit.
  std::vector<std::vector<std::pair<std::string, std::string>>> storedAlongside;
  std::vector<Sale> postPayStarted;
  int clears = 0;
  int unlocks = 0;

  // Members are initialized in the order they are declared, and make() passes on the scheduler,
  // clock and logger, so the service has to come after them.
  std::unique_ptr<SaleCompletionService> service = make();

  std::unique_ptr<SaleCompletionService> make() {
    SaleCompletionPorts ports{
        .shop = {.session = [this] { return session; },
                 .settings = [this]() -> const ShopSettings& { return settings; },
                 .delivery = [this] { return delivery; },
                 .members = [this]() -> const std::vector<Member>& { return members; },
                 .catalog = [this]() -> const CatalogIndex& { return catalog; }},
        .queue = {.enqueue =
                      [this](Sale sale, std::vector<std::pair<std::string, std::string>> alongside) {
                        // Recorded before the queue decides, so an entry is here even for a sale
                        // that enqueue then refuses.
                        storedAlongside.push_back(std::move(alongside));
                        return enqueue(std::move(sale));
                      },
                  .all = [this] { return rows(); },
                  .receipts = [this] { return rows(); }},
        .numbering = {.ensureStation = [](std::string) { return Future<int>::value(2); },
                      .loadStation = [] { return Future<int>::value(2); },
                      .issuer = [this]() -> ReceiptNumberIssuer& { return issuer; }},
        .terminal = {.pendingBoltAttempt =
                         [this](std::string) {
                           // The future is already resolved, so this port never holds a sale up;
                           // only enqueue can do that.
                           return Future<std::optional<nlohmann::ordered_json>>::value(pendingBolt);
                         }},
        .coupons = {.settingsLocal = [this](std::string) { return Future<ReceiptCouponSettings>::value(couponRule); },
                    .settings = [this](std::string) { return Future<ReceiptCouponSettings>::value(couponRule); },
                    .issue =
                        [this](DateTime at, std::optional<std::string> memberId, std::string receiptNo, std::string,
                               ReceiptCouponSettings rule, std::string storeId) {
                          // The receipt number is kept so that a test can match the coupon to its
                          // sale.
                          couponsIssued.push_back({receiptNo, memberId});
                          IssuedCoupon coupon;
                          // Deriving the code from the receipt number lets a test predict it.
                          coupon.code = "C" + receiptNo;
                          coupon.storeId = storeId;
                          coupon.discountAmount = rule.discountAmount;
                          coupon.redeemMinSpend = rule.redeemMinSpend;
                          coupon.issuedAt = at;
                          // Uses the real expiry rule, so the coupon's dates follow from the rule
                          // under test.
                          coupon.expiresAt = ReceiptCouponSettings::expiryFor(at, rule.validDays);
                          return Future<IssuedCoupon>::value(coupon);
                        },
                    .markRedeemed =
                        [this](DateTime, std::string code, std::string, std::string) {
                          couponsRedeemed.push_back(code);
                          return Future<void>::done();
                        }},
        .members = {.setPoints =
                        [this](const std::string& id, int64_t points, const std::string& reason, DateTime) {
                          // The members list is left as it was, so a second sale in the same world
                          // starts from 40 points again.
                          pointsWrites.push_back({id, points, reason});
                        },
                    .setCredit =
                        [this](const std::string& id, double credit, const std::string& reason) {
                          creditWrites.push_back({id, credit, reason});
                        },
                    .logCreditPaid = [this](const std::string& body, double,
                                            const std::string&) { creditNotices.push_back(body); }},
        .postPay = {.unlockForNextCustomer = [this] { ++unlocks; },
                    .start = [this](const Sale& sale) { postPayStarted.push_back(sale); }}};
    // Clearing is only counted and the cart keeps its contents, which lets a test complete a
    // second sale without filling it again.
    SaleCartPort cartPort{.sellRefusal = [this] { return sellRefusal; },
                          .priced = [this] { return cart; },
                          .clearForNextCustomer = [this] { ++clears; }};
    SaleDisplayPort display{
        .encode =
            [this](CustomerDisplaySnapshot snapshot, double, double) {
              // The same shared snapshot backs both the stored entry and the later show call, so a
              // test can compare what was committed with what was displayed.
              auto encoded = std::make_shared<const CustomerDisplaySnapshot>(std::move(snapshot));
              return CustomerDisplayCommit{.snapshot = encoded, .entries = {{"display", encoded->encode(clock)}}};
            },
        .show = [this](CustomerDisplayCommit committed) { shown.push_back(*committed.snapshot); }};
    return std::make_unique<SaleCompletionService>(std::move(ports), std::move(cartPort), std::move(display), scheduler,
                                                   clock, logger);
  }

  Future<void> enqueue(Sale sale) {
    // The refusal comes before the sale is added, so a refused sale never appears in stored or in
    // the queue's rows.
    if (enqueueRefusal) return Future<void>::failed(StateError(*enqueueRefusal));
    stored.push_back(std::move(sale));
    // The sale is already in stored when a held future is returned. A test can therefore see it
    // there while the completion is still waiting.
    if (!heldEnqueue) return Future<void>::done();
    return heldEnqueue->future();
  }
  // The rows are fresh copies on each call, so rows handed out earlier do not change when another
  // sale is stored.
  std::vector<SaleRow> rows() const {
    std::vector<SaleRow> out;
    for (const Sale& sale : stored) out.push_back(std::make_shared<const Sale>(sale));
    return out;
  }

  static PaymentSplit cash(double amount) { return {.method = PaymentMethod::cash, .amount = amount}; }
  // A cash request as the pay sheet makes it, `taken` satang against the 275 baht due.
  static TillSaleRequest cashRequest(int64_t taken, std::optional<TillCreditDebit> debit = std::nullopt) {
    // The tenders are made only when settle is called, after the cover is set. Change is worked
    // out in satang before dividing: 35000 - 27500 = 7500 gives 75 baht. A short payment would
    // make it negative, so the cover has to be checked first.
    return {.cover = TillSaleCover{.dueSatang = 27500, .takenSatang = taken}, .settle = [taken, debit] {
              return TillTenders{
                  .payments = {cash(double(taken) / 100)}, .change = double(taken - 27500) / 100, .creditDebit = debit};
            }};
  }

  TillSaleAnswer answerTo(TillSaleRequest request) {
    Future<TillSaleAnswer> answer = service->completeSale(std::move(request));
    scheduler.runUntilIdle();
    // A completion that is still waiting or has failed becomes a refusal with its own text, so
    // get() is reached only with a value and a stuck sale fails the test's comparison instead of
    // hanging.
    if (!answer.isDone() || answer.hasError()) return TillSaleAnswer::refused("no answer");
    return answer.get();
  }
};

}  // namespace tamberlo::testing
