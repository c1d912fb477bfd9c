/*
 * Takes a till sale from the pay sheet's request to a stored bill and what follows it.
 * completeSale turns exceptions from runSale into a refused answer. runSale makes the checks and,
 * for a card, charges the terminal; both ways end in storeSale, which numbers the receipt, issues
 * a coupon, composes the bill and queues it. Only once the queue has accepted the bill does
 * afterStored change member balances, mark the redeemed coupon and clear the cart. The coroutines
 * share the `alive_` flag, which the destructor clears, so code resuming from a wait can tell that
 * the service is gone.
 */
#include "services/sale/sale_completion_service.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error_text.hpp"
#include "core/format/display_money.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/payments/edc_payment_safety.hpp"
#include "services/payments/edc_txn_meta.hpp"
#include "services/sale/cart_vat.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

// These two limits keep a slow network from holding up the customer: past the first, the station
// stored on the device is used; past the second, the device's own coupon rule stands.
constexpr std::chrono::milliseconds kStationClaimLimit = 4s;
constexpr std::chrono::milliseconds kCouponSettingsLimit = 900ms;
constexpr double kDeliveryFeeFloor = 0.0001;
constexpr double kChangeFloor = 1e-9;
// Floating-point noise must not cost a whole point (0.29 × 100 is 28.999…).
constexpr double kPointsTolerance = 1e-9;
constexpr std::string_view kBoltProvider = "beamBolt";
constexpr const char* kBoltPendingRefusal = "มีรายการ Bolt+ ค้างอยู่ ต้องตรวจ/ยกเลิกก่อนรับเงินช่องทางอื่น";

// Reads one text field of a payment's card result. A payment without a result, or a field that is
// not text, reads as empty and so matches no provider name.
std::string edcText(const PaymentSplit& payment, const char* key) {
  if (!payment.edc || !payment.edc->is_object()) return {};
  const auto found = payment.edc->find(key);
  return found != payment.edc->end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool paidByBolt(const PaymentSplit& payment) { return edcText(payment, "provider") == kBoltProvider; }

// Drops a blank text but keeps any other exactly as given, outer spaces included; trimmedOrNone
// also strips the ends.
std::optional<std::string> nonBlank(const std::optional<std::string>& text) {
  if (!text || isBlank(*text)) return std::nullopt;
  return text;
}

std::optional<std::string> trimmedOrNone(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string trimmed = trimWhitespace(*text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::string twoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A fee of 0.0001 baht or less counts as no delivery: the bill then gets no delivery line, no
// added fee and no courier.
bool deliveryCharged(const SaleDelivery& delivery) { return delivery.fee > kDeliveryFeeFloor; }

// Puts the fee on the bill as a line of its own, matching the amount composeSale adds to subtotal
// and total. Distance and courier join the name only when known, so 3.5 km without a courier reads
// "ค่าจัดส่ง 3.50 กม.".
CartLine deliveryLine(const SaleDelivery& delivery) {
  std::string name = "ค่าจัดส่ง";
  if (delivery.km && *delivery.km > 0) name += " " + twoDecimals(*delivery.km) + " กม.";
  if (const auto courier = trimmedOrNone(delivery.courierName)) name += " · " + *courier;
  return CartLine{.lineId = newUuidV4(),
                  .productId = std::string(kDeliveryLineProductId),
                  .name = std::move(name),
                  .unitPrice = delivery.fee,
                  .qty = 1,
                  .unit = "ครั้ง",
                  .byWeight = false,
                  .discount = 0,
                  .listPrice = delivery.fee,
                  .vatExempt = true,
                  .unitCost = 0,
                  .packQty = 0};
}

// The pointer leads into `members`, so it is good only until that list changes. An absent or
// unknown id gives null.
const Member* memberById(const std::vector<Member>& members, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  const auto found = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.id == *id; });
  return found == members.end() ? nullptr : &*found;
}

// Texts of the charge service for a terminal that cannot take the charge.
bool cardRefusalAsksForSettings(const std::string& message) {
  // The match is on the wording of the message, so these fragments must follow any change to the
  // texts they are taken from; otherwise the answer stops pointing the seller to the settings.
  for (const char* hint : {"ยังไม่ได้เปิดใช้งาน", "ตั้งค่าร้าน", "โหมดทดลอง", "ยังไม่ได้เชื่อม"}) {
    if (message.find(hint) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

SaleCompletionService::SaleCompletionService(SaleCompletionPorts ports, SaleCartPort cart, SaleDisplayPort display,
                                             Scheduler& scheduler, const Clock& clock, Logger& logger)
    : ports_(std::move(ports)),
      cart_(std::move(cart)),
      display_(std::move(display)),
      scheduler_(scheduler),
      clock_(clock),
      logger_(logger) {}

// Waiting coroutines hold their own copy of `alive_`, so they can still read the flag after the
// service is destroyed.
SaleCompletionService::~SaleCompletionService() { *alive_ = false; }

// Compares whole satang, so an exact payment is never refused over a rounding error. With 10000
// due and 9950 taken, the refusal names the missing 0.50 baht. A due amount of zero or less is
// refused whatever was taken.
std::optional<std::string> SaleCompletionService::coverRefusal(const TillSaleCover& cover) {
  if (cover.dueSatang <= 0) return std::string("ไม่มียอดที่ต้องชำระ");
  if (cover.takenSatang >= cover.dueSatang) return std::nullopt;
  return "รับเงินไม่พอ — คงเหลือ " + formatDisplayMoney(satangToBaht(cover.dueSatang - cover.takenSatang));
}

// A phone number alone is enough to count as a member, even without a member id.
bool SaleCompletionService::isMemberBuyer(const CartState& cart) {
  return (cart.memberId && !isBlank(*cart.memberId)) || (cart.memberPhone && !isBlank(*cart.memberPhone));
}

// A StateError carries text already worded for the seller and passes unchanged; any other
// exception gets the Thai "could not confirm" prefix. The caller therefore reads the outcome from
// the answer and does not need to catch refusals.
Future<TillSaleAnswer> SaleCompletionService::completeSale(TillSaleRequest request) {
  std::optional<TillSaleAnswer> answer;
  try {
    auto running = runSale(std::move(request));
    answer = co_await running;
  } catch (const StateError& refusal) {
    answer = TillSaleAnswer::refused(refusal.what());
  } catch (...) {
    answer = TillSaleAnswer::refused("ยืนยันไม่สำเร็จ: " + errorText(std::current_exception()));
  }
  co_return std::move(*answer);
}

// The order goes from checks that change nothing to steps that cannot be undone: the right to
// sell, a waiting Bolt+ attempt, the amount covered, the tenders' own refusal, and only then
// charging or storing. An empty answer means the request was dropped during a wait, which is
// neither a sale nor a refusal.
Future<TillSaleAnswer> SaleCompletionService::runSale(TillSaleRequest request) {
  // Before anything is charged or shown: a card approved for a seller who
  // may not sell would leave the customer charged without a bill.
  if (cart_.sellRefusal()) throw StateError("ไม่มีสิทธิ์ขายสินค้า");
  const auto alive = alive_;
  // `alive` is tested first, so the caller's callback is not run once the service is gone. A
  // request without a callback counts as still wanted.
  const auto asked = [alive, stillAsked = request.stillAsked] { return *alive && (!stillAsked || stillAsked()); };
  // Settling reads the sheet's entry and changes nothing: its refusals wait
  // their turn behind the Bolt+ check.
  TillTenders tenders = request.settle ? request.settle() : TillTenders{};
  // A card request names its provider before it is charged; for other requests a single Bolt+
  // payment among the tenders is enough.
  const bool byBolt = request.card ? request.card->provider == EdcProvider::beamBolt
                                   : std::any_of(tenders.payments.begin(), tenders.payments.end(), paidByBolt);
  auto boltCheck = refuseWhileBoltPending(byBolt);
  co_await boltCheck;
  if (!asked()) co_return TillSaleAnswer{};
  if (request.cover) {
    if (auto refusal = coverRefusal(*request.cover)) throw StateError(*refusal);
  }
  if (tenders.refusal) throw StateError(*tenders.refusal);
  if (request.card) {
    auto charging = chargeAndStore(std::move(*request.card), asked);
    co_return co_await charging;
  }
  if (request.beforeStore) {
    auto preparing = request.beforeStore(std::move(tenders));
    tenders = co_await preparing;
    if (!asked()) co_return TillSaleAnswer{};
  }
  // Read after beforeStore, which may hand back different tenders, and before they are moved into
  // storeSale.
  const double change = tenders.change;
  auto storing = storeSale(std::move(tenders));
  const Sale sale = co_await storing;
  co_return TillSaleAnswer{.sale = sale, .change = change};
}

// A waiting attempt blocks every other way of paying but lets a Bolt+ payment through. With nobody
// signed in, or no store id, there is no shop to look under and the check passes.
Future<void> SaleCompletionService::refuseWhileBoltPending(bool paidByBolt) {
  const std::optional<StoreSession> signedIn = ports_.shop.session();
  if (!signedIn || signedIn->storeId.empty()) co_return;
  auto reading = ports_.terminal.pendingBoltAttempt(signedIn->storeId);
  const std::optional<nlohmann::ordered_json> pending = co_await reading;
  if (pending && !paidByBolt) throw StateError(kBoltPendingRefusal);
}

// Charges the terminal and stores the bill with the result as its only payment. An exception from
// the charge is turned into an error result, so it meets the same canCloseSale test as a decline
// and reaches the seller as a refusal with its message.
Future<TillSaleAnswer> SaleCompletionService::chargeAndStore(TillCardCharge card, std::function<bool()> stillAsked) {
  if (auto refusal = EdcPaymentSafety::validateAmount(card.entered, card.due)) throw StateError(*refusal);
  if (!card.provider) throw StateError("ไม่รู้จักเครื่อง EDC ของช่องทางนี้");
  const EdcProvider provider = *card.provider;
  EdcChargeResult result;
  try {
    auto charging = card.charge(provider);
    result = co_await charging;
  } catch (...) {
    result = EdcChargeResult::error(provider, errorText(std::current_exception()));
  }
  if (!stillAsked()) co_return TillSaleAnswer{};
  if (!EdcPaymentSafety::canCloseSale(result.meta)) {
    TillSaleAnswer refused =
        TillSaleAnswer::refused(result.meta.message.empty() ? "ไม่ได้รับการอนุมัติจากเครื่อง" : result.meta.message);
    refused.asksForSettings = cardRefusalAsksForSettings(*refused.refusal);
    co_return refused;
  }
  const double change = std::max(0.0, card.entered - card.due);
  TillTenders tenders{.payments = {{.method = PaymentMethod::card,
                                    .amount = card.entered,
                                    .label = card.channelName,
                                    .edc = result.meta.toJson()}},
                      .change = change,
                      .printPromptPayQr = false};
  auto storing = storeSale(std::move(tenders));
  const Sale sale = co_await storing;
  const std::string auth = trimWhitespace(result.meta.authCode);
  TillSaleAnswer answer{.sale = sale, .change = change, .note = auth.empty() ? std::string("อนุมัติ") : "อนุมัติ " + auth};
  // The bill is stored from here on, so nothing below may turn the answer into a refusal, or the
  // seller could charge again. When telling the terminal the receipt number fails, only the note
  // changes.
  if (provider != EdcProvider::beamBolt || !stillAsked()) co_return answer;
  bool told = true;
  try {
    auto recording = card.recordOnTerminal(answer.sale->receiptNo);
    co_await recording;
  } catch (...) {
    told = false;
  }
  if (!told) answer.note = "บันทึกบิลแล้ว แต่แจ้ง Bolt+ ไม่สำเร็จ ต้องตรวจรายการค้างในการตั้งค่า";
  co_return answer;
}

Future<Sale> SaleCompletionService::storeSale(TillTenders tenders) {
  // The coroutine outlives a wait only while the service does.
  const auto alive = alive_;
  // Run after the waits that come before queueing, because the next steps use the service's
  // members. The exception ends the sale with no bill stored.
  const auto stillOpen = [&alive] {
    if (!*alive) throw std::runtime_error("the till closed during the sale");
  };
  // Checked first, so a card result that is refused uses up no receipt number and issues no
  // coupon.
  checkCardResults(tenders.payments);

  // The cart as it is paid, its totals, the delivery and the sale time.
  const std::optional<StoreSession> session = ports_.shop.session();
  if (!session) throw StateError("ยังไม่ได้เข้าสู่ระบบ");
  // Copied, since the port returns a reference and the shop's settings could change during the
  // waits below. VAT and points are then worked out under the same settings.
  const ShopSettings settings = ports_.shop.settings();
  const SaleCart priced = cart_.priced();
  const DateTime saleTime = clock_.now().toLocal();

  auto numbering = receiptNumber(session->storeId, saleTime);
  const std::string receiptNo = co_await numbering;
  stillOpen();
  const std::string saleId = newUuidV4();

  // A coupon for the next visit; never stops the sale.
  auto issuing = issueReceiptCoupon(priced.cart, priced.totals.discount, saleTime, receiptNo, saleId, session->storeId);
  const std::optional<IssuedCoupon> coupon = co_await issuing;
  stillOpen();

  // Copied out before the tenders are moved into composeSale; the debit itself waits until the
  // bill is stored.
  const std::optional<TillCreditDebit> creditDebit = tenders.creditDebit;
  const Sale sale = composeSale({.id = saleId,
                                 .receiptNo = receiptNo,
                                 .createdAt = saleTime,
                                 .session = *session,
                                 .settings = settings,
                                 .priced = priced,
                                 .delivery = ports_.shop.delivery(),
                                 .coupon = coupon},
                                std::move(tenders));

  // A failure reaches the pay sheet with the queue's message; the cart
  // stays as it is. The thank-you is stored in the sale's own commit, so a
  // display elsewhere shows it exactly when the sale is durable.
  CustomerDisplayCommit thanks = display_.encode(thankYou(sale), sale.total, sale.vatAmount);
  auto storing = ports_.queue.enqueue(sale, thanks.entries);
  co_await storing;
  // The bill is already stored here, so a closed till no longer throws: the follow-ups are skipped
  // and the sale is still returned.
  if (*alive) afterStored(sale, settings, creditDebit, std::move(thanks));
  co_return sale;
}

Future<std::string> SaleCompletionService::receiptNumber(std::string storeId, DateTime saleTime) {
  const auto alive = alive_;
  // The station, then the number, used even if storing fails.
  auto claiming = stationFor(storeId);
  const int station = co_await claiming;
  if (!*alive) throw std::runtime_error("the till closed during the sale");
  ReceiptNumberIssuer& issuer = ports_.numbering.issuer();
  // Without a counter for this time, shop and station, the issuer is first given the receipt
  // numbers of all sales held. This has to come before next(), which would otherwise count without
  // knowing of them.
  if (!issuer.hasCounter(saleTime, storeId, station)) {
    std::vector<std::string> numbers;
    for (const SaleRow& queued : ports_.queue.all()) numbers.push_back(queued->receiptNo);
    issuer.seedFrom(numbers, station, storeId);
  }
  auto numbering = issuer.next(saleTime, storeId, station);
  std::string receiptNo;
  try {
    receiptNo = co_await numbering;
  } catch (const StateError& refused) {
    // The number the store refused leaves the sale unstored.
    logger_.debug(std::string("receipt number not stored: ") + refused.what());
    throw StateError(std::string(SaleQueue::kNotStoredMessage));
  }
  co_return receiptNo;
}

// Builds the bill without waiting, from the values gathered in `frame`; only the member list and
// the catalog are read live. Delivery is added after promotions and is not discounted: subtotal
// 200, discount 20 and total 180 with a fee of 40 become subtotal 240, discount 20 and total 220.
Sale SaleCompletionService::composeSale(const SaleFrame& frame, TillTenders tenders) const {
  const CartState& cart = frame.priced.cart;
  const CartTotals& totals = frame.priced.totals;
  const bool charged = deliveryCharged(frame.delivery);
  Sale sale;
  sale.id = frame.id;
  sale.storeId = frame.session.storeId;
  sale.soldBy = isBlank(frame.session.staffName) ? frame.session.staffId : trimWhitespace(frame.session.staffName);
  sale.createdAt = frame.createdAt;
  sale.lines = cart.lines;
  sale.subtotal = totals.subtotal;
  sale.total = totals.total;
  if (charged) {
    sale.lines.push_back(deliveryLine(frame.delivery));
    sale.subtotal += frame.delivery.fee;
    sale.total += frame.delivery.fee;
    sale.courierId = frame.delivery.courierId;
    sale.courierName = trimmedOrNone(frame.delivery.courierName);
    sale.deliveryCommission = frame.delivery.commission;
  }
  sale.discount = totals.discount;
  // Uses the cart's own lines, not the bill's, so the delivery line plays no part in the VAT.
  sale.vatAmount = cartVatForSale(cart.lines, frame.settings, totals.discount);
  sale.payments = std::move(tenders.payments);
  sale.change = tenders.change;
  sale.receiptNo = frame.receiptNo;
  sale.memberId = cart.memberId;
  sale.memberPhone = nonBlank(cart.memberPhone);
  sale.memberName = nonBlank(cart.memberName);
  // The cart's phone and name win; the member's record only fills the gaps. The balance is stated
  // ahead of time: 120 points with 15 earned puts 135 on the bill, while the member's record
  // changes later in awardSalePoints. A buyer not in the list gets no points fields on the bill.
  if (const Member* member = memberById(ports_.shop.members(), cart.memberId)) {
    const int64_t earned = earnedSalePoints(sale.lines, frame.settings);
    if (!sale.memberPhone) sale.memberPhone = nonBlank(member->phone);
    if (!sale.memberName) sale.memberName = nonBlank(member->name);
    sale.memberPointsEarned = earned;
    sale.memberPointsBalance = member->points + earned;
  }
  sale.printPromptPayQr = tenders.printPromptPayQr;
  sale.printTransferQr = tenders.options.printTransferQr;
  sale.merchantReceiptQrs = std::move(tenders.options.merchantReceiptQrs);
  sale.receiptImageQrChannelIds = std::move(tenders.options.receiptImageQrChannelIds);
  if (frame.coupon) {
    sale.issuedCouponCode = frame.coupon->code;
    sale.issuedCouponDiscount = frame.coupon->discountAmount;
    sale.issuedCouponExpiresAt = frame.coupon->expiresAt;
    sale.issuedCouponRedeemMin = frame.coupon->redeemMinSpend;
  }
  sale.redeemedCouponCode = trimmedOrNone(cart.couponCode);
  return sale;
}

// Each step works from the stored sale and not from the cart, which is why the cart can be emptied
// halfway. The till is unlocked before the stock, upload and print work starts, so the next
// customer does not wait for it.
void SaleCompletionService::afterStored(const Sale& sale, const ShopSettings& settings,
                                        const std::optional<TillCreditDebit>& creditDebit,
                                        CustomerDisplayCommit thanks) {
  // Best effort; the debit does not wait for the asking sheet.
  if (creditDebit) debitMemberCredit(sale, *creditDebit);
  markCouponRedeemed(sale);
  awardSalePoints(sale, settings);
  cart_.clearForNextCustomer();
  ports_.postPay.unlockForNextCustomer();
  display_.show(std::move(thanks));
  ports_.postPay.start(sale);
}

// Both the card path and settled tenders come through here. A payment with a card result must be
// approved with real money, and one throw stops the whole bill. A Bolt+ payment must also carry
// its reference numbers, and its rrn must not appear on a Bolt+ payment of a receipt already held,
// so one charge cannot pay for two bills.
void SaleCompletionService::checkCardResults(const std::vector<PaymentSplit>& payments) const {
  for (const auto& payment : payments) {
    if (!payment.edc) continue;
    const EdcTxnMeta meta = EdcTxnMeta::fromJson(*payment.edc);
    if (meta.status != EdcChargeStatus::approved || meta.simulated || meta.cardBrand == "DEMO") {
      throw StateError("ไม่สามารถบันทึกบิลด้วยผล EDC ที่ยังไม่อนุมัติเงินจริง");
    }
    if (meta.provider != EdcProvider::beamBolt) continue;
    if (meta.rrn.empty() || meta.traceNo.empty()) throw StateError("ไม่พบเลขรายการ Beam");
    for (const SaleRow& queued : ports_.queue.receipts()) {
      for (const auto& earlier : queued->payments) {
        if (paidByBolt(earlier) && edcText(earlier, "rrn") == meta.rrn) {
          throw StateError("รายการ Beam นี้บันทึกบิลแล้ว ห้ามบันทึกซ้ำ");
        }
      }
    }
  }
}

// Prefers the shop's station claim and falls back to the station stored on the device when the
// claim fails or takes over four seconds. The fallback sits after the try block because C++ does
// not allow co_await inside a catch handler; the `claimed` flag carries the outcome across.
Future<int> SaleCompletionService::stationFor(std::string storeId) {
  bool claimed = true;
  int station = 0;
  try {
    auto claim =
        withTimeout(scheduler_, ports_.numbering.ensureStation(storeId), kStationClaimLimit, "till station claim");
    station = co_await claim;
  } catch (...) {
    claimed = false;
  }
  if (claimed) co_return station;
  auto stored = ports_.numbering.loadStation();
  co_return co_await stored;
}

// Gives none both when the sale does not qualify and when something fails; a failure is only
// logged, so storeSale carries on without a coupon.
Future<std::optional<IssuedCoupon>> SaleCompletionService::issueReceiptCoupon(const CartState& given, double discount,
                                                                              DateTime saleTime, std::string receiptNo,
                                                                              std::string saleId, std::string storeId) {
  // A coroutine stores a reference parameter as a reference, so the cart is copied before the
  // first wait.
  const CartState cart = given;
  const SaleCouponPort& coupons = ports_.coupons;
  Logger& logger = logger_;
  try {
    auto local = coupons.settingsLocal(storeId);
    ReceiptCouponSettings rule = co_await local;
    if (!rule.enabled) {
      // The cloud's rule only when the device's is off, and never for long.
      try {
        auto fresh =
            withTimeout(scheduler_, coupons.settings(storeId), kCouponSettingsLimit, "receipt coupon settings");
        rule = co_await fresh;
      } catch (...) {
      }
    }
    const double goods = cart.goodsSubtotal();
    // What the customer spends on goods, kept within zero and the goods total: 300 with a discount
    // of 50 gives 250, and with 400 off gives 0, not -100. The inner max keeps the upper bound
    // from falling below 0, since std::clamp is undefined when its bounds are reversed.
    const double amount = std::max(0.0, goods - std::clamp(discount, 0.0, std::max(0.0, goods)));
    if (!rule.qualifiesForIssue(isMemberBuyer(cart), amount)) co_return std::nullopt;
    auto issuing = coupons.issue(saleTime, cart.memberId, receiptNo, saleId, rule, storeId);
    co_return co_await issuing;
  } catch (...) {
    logger.debug("issue receipt coupon failed: " + errorText(std::current_exception()));
  }
  co_return std::nullopt;
}

// Nothing waits for the mark, so a slow or failed one does not hold the till. The callback
// captures the logger and not `this`, as it may run after the service is gone. The outer catch
// handles a failure thrown before there is a future to report it.
void SaleCompletionService::markCouponRedeemed(const Sale& sale) {
  if (!sale.redeemedCouponCode) return;
  Logger& logger = logger_;
  try {
    ports_.coupons.markRedeemed(sale.createdAt, *sale.redeemedCouponCode, sale.id, sale.storeId)
        .onComplete([&logger](const Future<void>& done) {
          if (done.hasError()) logger.debug("mark coupon redeemed failed: " + errorText(done.exception()));
        });
  } catch (...) {
    logger.debug("mark coupon redeemed failed: " + errorText(std::current_exception()));
  }
}

// Takes the points written on the bill when it has them, so the bill and the member's history show
// the same number, and recomputes only when it has none. The port sets a balance and does not add
// to one, so the current points are read right before the call: 120 with 15 earned sets 135.
void SaleCompletionService::awardSalePoints(const Sale& sale, const ShopSettings& settings) {
  const std::string memberId = sale.memberId ? trimWhitespace(*sale.memberId) : std::string();
  if (memberId.empty()) return;
  const int64_t earned = sale.memberPointsEarned.value_or(earnedSalePoints(sale.lines, settings));
  if (earned <= 0) return;
  const Member* member = memberById(ports_.shop.members(), memberId);
  const int64_t current = member ? member->points : 0;
  ports_.members.setPoints(memberId, current + earned,
                           "ขาย " + sale.receiptNo + " · +" + std::to_string(earned) + " แต้ม", sale.createdAt);
}

// Subtracts in satang to keep fractions of a baht exact: a credit of 100.10 less 3005 satang
// leaves 70.05. When the member is no longer in the list, neither the debit nor its notice is
// made.
void SaleCompletionService::debitMemberCredit(const Sale& sale, const TillCreditDebit& debit) {
  // The balance as it is now: another change may have landed while the sale was stored.
  const Member* member = memberById(ports_.shop.members(), debit.memberId);
  if (!member) return;
  // Copied because setCredit changes member data, after which the pointer into the list may no
  // longer hold.
  const std::string memberId = member->id;
  ports_.members.setCredit(memberId, satangToBaht(bahtToSatang(member->creditBalance) - debit.amount), debit.reason);
  ports_.members.logCreditPaid(debit.body, satangToBaht(debit.amount), sale.receiptNo);
}

// Change of 1e-9 or less, negative values included, is shown as 0, so the leftovers of
// floating-point arithmetic do not appear as money to hand back.
CustomerDisplaySnapshot SaleCompletionService::thankYou(const Sale& sale) {
  return {.mode = CustomerDisplayMode::thankYou,
          .totalHint = sale.total,
          .promoTotal = sale.total,
          .message = std::string("ขอบคุณค่ะ"),
          .changeAmount = sale.change > kChangeFloor ? sale.change : 0.0};
}

// Counts each line after its own discount; the cart-wide discount does not lower the points.
// Delivery and shop services earn nothing, while a product missing from the catalog does earn,
// since only a known product can be marked as not earning. Two items at 150 with 10 off make 290,
// and at 0.01 points per baht the 2.9 is cut down to 2.
int64_t SaleCompletionService::earnedSalePoints(const std::vector<CartLine>& lines,
                                                const ShopSettings& settings) const {
  const double rate = settings.pointsPerBaht;
  if (rate <= 0) return 0;
  const CatalogIndex& index = ports_.shop.catalog();
  double eligible = 0;
  for (const auto& line : lines) {
    if (line.productId == kDeliveryLineProductId || isShopServiceId(line.productId)) continue;
    const Product* product = index.byId(line.productId);
    if (product && !product->earnPoints) continue;
    eligible += line.unitPrice * line.qty - line.discount;
  }
  if (eligible <= 0) return 0;
  return static_cast<int64_t>(std::floor(eligible * rate + kPointsTolerance));
}

}  // namespace tamberlo
