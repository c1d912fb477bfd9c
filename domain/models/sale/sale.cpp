/*
 * Reads and writes stored sales, derives changed copies, and answers questions about money,
 * returns and editing. Counter-service lines sit in the same list as goods, so the retail and tax
 * figures are worked out by taking their amounts off the stored total. Methods do not modify the
 * sale they are called on: copyWith and forTaxFiling start from a full copy and return it.
 * Required keys make loading fail when absent, while optional ones are written only when they hold
 * something.
 */
#include "domain/models/sale/sale.hpp"

#include <algorithm>
#include <tuple>

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/patch.hpp"
#include "domain/models/common/record_hash.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kSaleEpsilon = 1e-9;

// Lines, payments and buyer details take no part, so two sales that differ only in those compare
// equal. Do not use equality to detect an edit of them.
auto equalityFields(const Sale& s) {
  return std::tie(s.id, s.receiptNo, s.storeId, s.total, s.status, s.memberId, s.cloudSynced, s.createdAt, s.returnInfo,
                  s.returnedQuantities, s.refundDocumentIds);
}

std::shared_ptr<const SaleReturnInfo> readReturnInfo(const Json& json) {
  const Json* value = json::find(json, "returnInfo");
  // A value that is not an object reads as no return at all, and reversesCost and canEditBill then
  // treat the sale as not returned.
  if (!value || !value->is_object()) return nullptr;
  return std::make_shared<const SaleReturnInfo>(SaleReturnInfo::fromJson(*value));
}

// Required; every element must be a line object.
std::vector<CartLine> readLines(const Json& json) {
  // A sale without lines is refused instead of loading as an empty one, since the service and tax
  // figures are summed from the lines.
  const Json& elements = json::requireArray(json, "lines");
  std::vector<CartLine> lines;
  lines.reserve(elements.size());  // a year of sales stays in memory: no spare room
  for (const auto& line : elements) lines.push_back(CartLine::fromJson(line));
  return lines;
}

template <class T>
Json arrayOf(const std::vector<T>& records) {
  // An explicit array makes an empty list write [] and not null.
  Json out = Json::array();
  for (const auto& record : records) out.push_back(record.toJson());
  return out;
}

template <class T>
void putIfSet(Json& out, const char* key, const std::optional<T>& value) {
  // Tests whether a value is present, not what it is: a stored false or 0 is still written, and
  // only an unset one leaves the key out.
  if (value) out[key] = json::nullable(value);
}

void putIfSet(Json& out, const char* key, const OptionalText& value) {
  if (value) out[key] = *value;
}

// Optional keys, each written only when set or not empty.
void putOptionalKeys(const Sale& s, Json& out) {
  putIfSet(out, "printPromptPayQr", s.printPromptPayQr);
  putIfSet(out, "printTransferQr", s.printTransferQr);
  if (!s.merchantReceiptQrs.empty()) out["merchantReceiptQrs"] = s.merchantReceiptQrs;
  if (!s.receiptImageQrChannelIds.empty()) out["receiptImageQrChannelIds"] = s.receiptImageQrChannelIds;
  putIfSet(out, "courierId", s.courierId);
  putIfSet(out, "courierName", s.courierName);
  putIfSet(out, "deliveryCommission", s.deliveryCommission);
  putIfSet(out, "issuedCouponCode", s.issuedCouponCode);
  putIfSet(out, "issuedCouponDiscount", s.issuedCouponDiscount);
  putIfSet(out, "issuedCouponExpiresAt", s.issuedCouponExpiresAt);
  putIfSet(out, "issuedCouponRedeemMin", s.issuedCouponRedeemMin);
  putIfSet(out, "redeemedCouponCode", s.redeemedCouponCode);
  if (s.returnInfo) out["returnInfo"] = s.returnInfo->toJson();
  // Becomes an object keyed by line id, for example {"a": 2} for two units returned of line "a".
  // With nothing returned the key is absent.
  if (!s.returnedQuantities.empty()) {
    Json quantities = Json::object();
    for (const auto& [lineId, qty] : s.returnedQuantities) quantities[lineId] = json::number(qty);
    out["returnedQuantities"] = std::move(quantities);
  }
  if (!s.refundDocumentIds.empty()) out["refundDocumentIds"] = s.refundDocumentIds;
}

// Counter-service money and VAT-exempt fees are not the shop's sale.
bool keptForTax(const CartLine& line) { return !line.isShopService() || (line.isServiceFee() && !line.vatExempt); }

}  // namespace

Sale Sale::fromJson(const Json& json) {
  // The receipt number falls back to the id, so both are read into locals first. Moving the id
  // into the result before this fallback was taken would leave it without a dependable value.
  std::string id = json::requireString(json, "id");
  std::string receiptNo = json::readString(json, "receiptNo", id);
  return {
      .id = std::move(id),
      .receiptNo = std::move(receiptNo),
      .storeId = json::requireString(json, "storeId"),
      .soldBy = json::requireString(json, "soldBy"),
      .createdAt = json::requireDateParsed(json, "createdAt"),
      .lines = readLines(json),
      .subtotal = json::requireDouble(json, "subtotal"),
      .discount = json::readDouble(json, "discount"),
      .vatAmount = json::readDouble(json, "vatAmount"),
      .total = json::requireDouble(json, "total"),
      .payments = json::readList(json, "payments", PaymentSplit::fromJson),
      .change = json::readDouble(json, "change"),
      .memberId = json::optString(json, "memberId"),
      .memberPhone = json::optString(json, "memberPhone"),
      .memberName = json::optString(json, "memberName"),
      .memberPointsEarned = json::optInt(json, "memberPointsEarned"),
      .memberPointsBalance = json::optInt(json, "memberPointsBalance"),
      .status = saleStatusFromName(json::readString(json, "status", "active")),
      .cancelReason = json::optString(json, "cancelReason"),
      .cancelledAt = json::optDateTextTolerant(json, "cancelledAt"),
      .buyerName = json::optString(json, "buyerName"),
      .buyerTaxId = json::optString(json, "buyerTaxId"),
      .buyerAddress = json::optString(json, "buyerAddress"),
      .buyerPhone = json::optString(json, "buyerPhone"),
      .cloudSynced = json::readBool(json, "cloudSynced"),
      .stockApplied = json::readBool(json, "stockApplied"),
      .receiptPrinted = json::readBool(json, "receiptPrinted"),
      .printPromptPayQr = json::optBool(json, "printPromptPayQr"),
      .printTransferQr = json::optBool(json, "printTransferQr"),
      .merchantReceiptQrs = json::readStringList(json, "merchantReceiptQrs"),
      .receiptImageQrChannelIds = json::readTextElements(json, "receiptImageQrChannelIds"),
      .courierId = json::optString(json, "courierId"),
      .courierName = json::optString(json, "courierName"),
      .deliveryCommission = json::optDouble(json, "deliveryCommission"),
      .issuedCouponCode = json::optString(json, "issuedCouponCode"),
      .issuedCouponDiscount = json::optDouble(json, "issuedCouponDiscount"),
      .issuedCouponExpiresAt = json::optDateTextTolerant(json, "issuedCouponExpiresAt"),
      .issuedCouponRedeemMin = json::optDouble(json, "issuedCouponRedeemMin"),
      .redeemedCouponCode = json::optString(json, "redeemedCouponCode"),
      .returnInfo = readReturnInfo(json),
      .returnedQuantities = json::readDoubleMap(json, "returnedQuantities"),
      .refundDocumentIds = json::readStringList(json, "refundDocumentIds"),
  };
}

Json Sale::toJson() const {
  // Keys keep the order written here, which differs from the field order: receiptNo follows
  // change. These keys are written for every sale, unset values included.
  Json out = {
      {"id", id},
      {"storeId", storeId},
      {"soldBy", soldBy},
      {"createdAt", json::dateText(createdAt)},
      {"lines", arrayOf(lines)},
      {"subtotal", json::number(subtotal)},
      {"discount", json::number(discount)},
      {"vatAmount", json::number(vatAmount)},
      {"total", json::number(total)},
      {"payments", arrayOf(payments)},
      {"change", json::number(change)},
      {"receiptNo", receiptNo},
      {"memberId", json::nullable(memberId)},
      {"memberPhone", json::nullable(memberPhone)},
      {"memberName", json::nullable(memberName)},
      {"memberPointsEarned", json::nullable(memberPointsEarned)},
      {"memberPointsBalance", json::nullable(memberPointsBalance)},
      {"status", toName(status)},
      {"cancelReason", json::nullable(cancelReason)},
      {"cancelledAt", json::nullable(cancelledAt)},
      {"buyerName", json::nullable(buyerName)},
      {"buyerTaxId", json::nullable(buyerTaxId)},
      {"buyerAddress", json::nullable(buyerAddress)},
      {"buyerPhone", json::nullable(buyerPhone)},
      {"cloudSynced", cloudSynced},
      {"stockApplied", stockApplied},
      {"receiptPrinted", receiptPrinted},
  };
  // Runs last, so the optional keys follow the fixed ones.
  putOptionalKeys(*this, out);
  return out;
}

Sale Sale::copyWith(const Patch& patch) const {
  Sale next = *this;
  applyPatch(next.lines, patch.lines);
  applyPatch(next.subtotal, patch.subtotal);
  applyPatch(next.discount, patch.discount);
  applyPatch(next.vatAmount, patch.vatAmount);
  applyPatch(next.total, patch.total);
  applyPatch(next.payments, patch.payments);
  applyPatch(next.change, patch.change);
  // Points belong to the member who earned them, so moving the sale to another member drops both
  // figures; patching in the same id keeps them. The comparison uses this sale's own memberId,
  // which the patch does not touch.
  if (patch.memberId && patch.memberId != memberId) {
    next.memberPointsEarned.reset();
    next.memberPointsBalance.reset();
  }
  applyPatch(next.memberId, patch.memberId);
  applyPatch(next.memberPhone, patch.memberPhone);
  applyPatch(next.memberName, patch.memberName);
  // Comes after the member patches, so clearing wins when both are given.
  if (patch.clearMember) {
    next.memberId.reset();
    next.memberPhone.reset();
    next.memberName.reset();
    next.memberPointsEarned.reset();
    next.memberPointsBalance.reset();
  }
  applyPatch(next.status, patch.status);
  applyPatch(next.cancelReason, patch.cancelReason);
  applyPatch(next.cancelledAt, patch.cancelledAt);
  applyPatch(next.buyerName, patch.buyerName);
  applyPatch(next.buyerTaxId, patch.buyerTaxId);
  applyPatch(next.buyerAddress, patch.buyerAddress);
  applyPatch(next.buyerPhone, patch.buyerPhone);
  applyPatch(next.cloudSynced, patch.cloudSynced);
  applyPatch(next.stockApplied, patch.stockApplied);
  applyPatch(next.receiptPrinted, patch.receiptPrinted);
  applyPatch(next.returnedQuantities, patch.returnedQuantities);
  applyPatch(next.refundDocumentIds, patch.refundDocumentIds);
  return next;
}

double Sale::shopServiceTotal() const {
  double sum = 0;
  for (const auto& line : lines) {
    // Fee lines are included, because their ids also begin with the service prefix.
    if (line.isShopService()) sum += line.lineAmount();
  }
  return sum;
}

bool Sale::hasShopService() const { return shopServiceTotal() > kSaleEpsilon; }

double Sale::retailTotal() const {
  double services = shopServiceTotal();
  // The stored total covers goods and services after the bill discount, so the whole discount
  // falls on the goods. With a total of 620 and services of 515 the retail part is 105; if the
  // services exceed the total, the result is 0.
  if (services > 0) return std::max(0.0, total - services);
  return total;
}

Sale Sale::forTaxFiling() const {
  // Sales without service money are filed as they stand, with their payments and card details
  // intact.
  if (!hasShopService()) return *this;
  std::vector<CartLine> kept;
  double removed = 0;
  for (const auto& line : lines) {
    if (keptForTax(line)) {
      kept.push_back(line);
    } else {
      // Take goods of 190, a taxable fee of 10 and a transfer of 800: the goods and the fee are
      // kept, and 800 is collected here.
      removed += line.lineAmount();
    }
  }
  Sale filed = *this;
  // With nothing left to file, the sale keeps its id, receipt number and status but carries zero
  // amounts, so it still appears among the filed sales.
  if (kept.empty()) {
    filed.lines.clear();
    filed.subtotal = filed.discount = filed.vatAmount = filed.total = 0;
    filed.payments.clear();
    return filed;
  }
  double newTotal = std::max(0.0, total - removed);
  // Continuing the example with a total of 1000, newTotal is 200 and scale is 0.2. A total of
  // about zero gives a scale of 0 and avoids dividing by it.
  double scale = total > kSaleEpsilon ? newTotal / total : 0;
  filed.lines = std::move(kept);
  // Lowered by the same amount as the total, so the gap between them, which holds the bill
  // discount, stays as it was unless one is held at 0. The discount and VAT fields carry over from
  // the copy unchanged.
  filed.subtotal = std::max(0.0, subtotal - removed);
  filed.total = newTotal;
  filed.payments.clear();
  for (const auto& payment : payments) {
    // Each payment shrinks in proportion: 600 and 400 become 120 and 80, which add up to the new
    // total of 200. The card details are dropped, and the service lines may be gone too, so
    // canEditBill should be asked of the stored sale and not of this copy.
    filed.payments.push_back(
        {.method = payment.method, .amount = payment.amount * scale, .label = payment.label, .edc = std::nullopt});
  }
  return filed;
}

bool Sale::reversesCost(const CartLine& line) const {
  // Without return details each line's cost is reversed. With them, only lines listed for
  // restocking are, so goods that came back but were not restocked keep their cost; an empty list
  // reverses none.
  if (!returnInfo) return true;
  const auto& ids = returnInfo->restockLineIds;
  return std::find(ids.begin(), ids.end(), line.lineId) != ids.end();
}

bool Sale::hasIssuedCoupon() const {
  // A code alone is not enough: a blank code, or a discount that is unset or 0, counts as no
  // coupon.
  return issuedCouponCode && !isBlank(*issuedCouponCode) && issuedCouponDiscount.value_or(0) > 0;
}

bool Sale::canEditBill() const {
  // A voided sale, or one with a return or refund document, is closed to editing because other
  // records already rest on its figures.
  if (status == SaleStatus::voided || returnInfo || !refundDocumentIds.empty()) return false;
  // A single counter-service line blocks editing, even one worth 0, as this looks at the line's
  // kind and not at shopServiceTotal.
  if (std::any_of(lines.begin(), lines.end(), [](const CartLine& l) { return l.isShopService(); })) return false;
  // One payment with card-terminal details is enough to block editing, even when the rest was paid
  // another way.
  return std::none_of(payments.begin(), payments.end(), [](const PaymentSplit& p) { return p.edc.has_value(); });
}

bool Sale::operator==(const Sale& other) const { return equalityFields(*this) == equalityFields(other); }

size_t Sale::hash() const {
  // Covers the same fields as equalityFields, but the list is repeated here because the returned
  // quantities are folded in separately. Change both together: a field hashed here but not
  // compared there would let equal sales have different hashes.
  size_t seed =
      hashOf(id, receiptNo, storeId, total, status, memberId, cloudSynced, createdAt, returnInfo, refundDocumentIds);
  // Each line id is hashed together with its quantity, so swapping the quantities of two lines
  // changes the input to the hash. An empty map leaves the seed as it is.
  for (const auto& [lineId, qty] : returnedQuantities) hashCombine(seed, hashOf(lineId, qty));
  return seed;
}

}  // namespace tamberlo
