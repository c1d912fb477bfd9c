/*
 * Prices a return of some lines of a sale in satang, so that refunds follow the bill's final
 * amounts after discount, VAT and rounding. quoteSaleReturn checks the bill, spreads its discount,
 * total and VAT over the lines, reads what earlier returns took, and prices the requested
 * quantities. A line's refund is the difference between two cumulative shares, so a series of
 * partial returns adds up to the line's allotment. A failed check throws ReturnError and no quote
 * comes out.
 */
#include "services/returns/return_quote.hpp"

#include <cmath>
#include <set>

#include "services/returns/return_cents.hpp"
#include "services/returns/return_error.hpp"

namespace tamberlo {
namespace {

constexpr double kQtyTolerance = 1e-8;
constexpr size_t kMaxLines = 300;

// Halves away from zero.
int64_t roundCents(double value) { return static_cast<int64_t>(std::round(value)); }

bool isWhole(double value) { return std::floor(value) == value; }

// What the bill allots to each of its lines, in satang.
struct LineShares {
  std::vector<int64_t> total;  // the line's share of the bill total
  std::vector<int64_t> vat;    // the VAT inside that share
};

void checkBillCanBeReturned(const Sale& sale) {
  std::set<std::string> ids;
  // Returned quantities are keyed by lineId, so two lines with one id could not be told apart.
  for (const auto& line : sale.lines) ids.insert(line.lineId);
  // A credit note (returnInfo) is never returned itself.
  const bool ok = sale.status != SaleStatus::voided && !sale.returnInfo && sale.total >= 0 && !sale.lines.empty() &&
                  sale.lines.size() <= kMaxLines && ids.size() == sale.lines.size();
  if (!ok) throw ReturnError("บิลนี้ไม่สามารถคืนสินค้าได้");
}

std::vector<int64_t> lineCentsOf(const Sale& sale) {
  std::vector<int64_t> cents;
  cents.reserve(sale.lines.size());
  for (const auto& line : sale.lines) cents.push_back(moneyCents(line.lineAmount()));
  for (size_t i = 0; i < cents.size(); ++i) {
    const double qty = sale.lines[i].qty;
    // A quantity above 0 is needed because cumulativeShare divides by it.
    if (cents[i] < 0 || !std::isfinite(qty) || !(qty > 0)) throw ReturnError("ข้อมูลรายการในบิลเดิมไม่ถูกต้อง");
  }
  return cents;
}

// The bill discount goes to returnable lines only; the bill total (VAT,
// delivery and rounding included) to every line net of its discount; the VAT
// to the lines that carry it.
LineShares allocateBill(const Sale& sale, const std::vector<int64_t>& lineCents) {
  const size_t n = sale.lines.size();
  const int64_t discount = moneyCents(sale.discount);
  std::vector<int64_t> discountWeights(n, 0);
  int64_t discountable = 0;
  for (size_t i = 0; i < n; ++i) {
    if (returnableLine(sale.lines[i])) discountWeights[i] = lineCents[i];
    discountable += discountWeights[i];
  }
  // A discount no larger than its weights keeps each share within its line, so the net weights
  // below cannot turn negative.
  if (discount < 0 || discountable < discount) throw ReturnError("ส่วนลดในบิลเดิมไม่ถูกต้อง");
  const auto discountShares = allocateReturnCents(discount, discountWeights);

  std::vector<int64_t> netWeights(n);
  for (size_t i = 0; i < n; ++i) netWeights[i] = lineCents[i] - discountShares[i];
  const int64_t total = moneyCents(sale.total);
  LineShares shares;
  // Lines of 10000 and 5000 with a discount of 1500 have net weights 9000 and 4500, so a total of
  // 14445 splits into 9630 and 4815; a VAT of 945 then splits into 630 and 315.
  shares.total = allocateReturnCents(total, netWeights);

  std::vector<int64_t> vatWeights(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!sale.lines[i].vatExempt) vatWeights[i] = shares.total[i];
  }
  const int64_t vat = moneyCents(sale.vatAmount);
  shares.vat = allocateReturnCents(vat, vatWeights);
  if (total < vat) throw ReturnError("ภาษีในบิลเดิมไม่ถูกต้อง");
  return shares;
}

// The quantity of each line that earlier returns took back.
std::vector<double> earlierReturnedOf(const Sale& sale) {
  std::map<std::string, size_t> indexOf;
  for (size_t i = 0; i < sale.lines.size(); ++i) indexOf[sale.lines[i].lineId] = i;
  std::vector<double> returned(sale.lines.size(), 0);
  for (const auto& [lineId, qty] : sale.returnedQuantities) {
    const auto found = indexOf.find(lineId);
    if (found == indexOf.end()) throw ReturnError("ข้อมูลการคืนสินค้าเดิมไม่ถูกต้อง");
    returned[found->second] = qty;
  }
  for (size_t i = 0; i < returned.size(); ++i) {
    const double p = returned[i];
    if (!std::isfinite(p) || p < 0 || p > sale.lines[i].qty + kQtyTolerance) {
      throw ReturnError("ข้อมูลจำนวนคืนเดิมไม่ถูกต้อง");
    }
  }
  return returned;
}

// A cumulative returned quantity's rounded share of the line's allotment.
int64_t cumulativeShare(int64_t allotted, double cumulativeQty, double lineQty) {
  return roundCents(static_cast<double>(allotted) * cumulativeQty / lineQty);
}

int64_t vatInside(int64_t lineVat, int64_t refund, int64_t allotted) {
  // A line allotted nothing carries no VAT, and its allotment cannot be divided by.
  if (allotted == 0) return 0;
  return roundCents(static_cast<double>(lineVat) * static_cast<double>(refund) / static_cast<double>(allotted));
}

bool validReturnQty(const CartLine& line, double earlier, double qty) {
  if (!std::isfinite(qty) || !(qty > 0) || earlier + qty > line.qty + kQtyTolerance) return false;
  // A line sold as 3 pieces takes back whole numbers only, while a line sold by weight or as 1.5
  // accepts fractions.
  return line.byWeight || !isWhole(line.qty) || isWhole(qty);
}

}  // namespace

bool returnableLine(const CartLine& line) {
  return !line.productId.starts_with("svc_") && !line.productId.starts_with("_") && line.qty > 0;
}

ReturnQuote quoteSaleReturn(const Sale& sale, const ReturnQuantities& requested) {
  checkBillCanBeReturned(sale);
  const auto lineCents = lineCentsOf(sale);
  const LineShares shares = allocateBill(sale, lineCents);
  const auto earlier = earlierReturnedOf(sale);

  ReturnQuote quote;
  int64_t earlierRefund = 0;
  int64_t earlierVat = 0;
  for (size_t i = 0; i < sale.lines.size(); ++i) {
    const int64_t refund = cumulativeShare(shares.total[i], earlier[i], sale.lines[i].qty);
    earlierRefund += refund;
    earlierVat += vatInside(shares.vat[i], refund, shares.total[i]);
  }
  quote.previousCreditNetCents = earlierRefund - earlierVat;
  // Starting from the earlier map keeps the quantities of lines this request does not name.
  quote.returnedQuantities = sale.returnedQuantities;

  std::set<std::string> seen;
  for (const auto& [lineId, qty] : requested) {
    size_t i = 0;
    while (i < sale.lines.size() && sale.lines[i].lineId != lineId) ++i;
    if (i == sale.lines.size() || !returnableLine(sale.lines[i])) {
      throw ReturnError("คืนได้เฉพาะสินค้าที่อยู่ในบิลเดิม");
    }
    const CartLine& line = sale.lines[i];
    // A line named twice in one request would be counted twice.
    if (!seen.insert(lineId).second || !validReturnQty(line, earlier[i], qty)) {
      throw ReturnError("จำนวนคืนไม่ถูกต้อง หรือเกินจำนวนที่ยังคืนได้");
    }

    // Without the cap, a quantity accepted within the tolerance could push the share past the
    // allotment.
    const double cumulative = std::min(earlier[i] + qty, line.qty);
    const int64_t upTo = cumulativeShare(shares.total[i], cumulative, line.qty);
    const int64_t before = cumulativeShare(shares.total[i], earlier[i], line.qty);
    // An allotment of 100 satang over 3 pieces returned one at a time refunds 33, 34 and 33, as
    // the cumulative shares round to 33, 67 and 100.
    const int64_t refund = upTo - before;
    const int64_t vat =
        vatInside(shares.vat[i], upTo, shares.total[i]) - vatInside(shares.vat[i], before, shares.total[i]);

    // The credit line has a negative quantity and carries the refund as its price, with the bill's
    // discount already inside: 3400 satang for 2 pieces becomes -2 at 17.00. The cost basis keeps
    // the original price, so a cost estimated from it does not shrink with the refund.
    quote.lines.push_back(line.copyWith({
        .unitPrice = static_cast<double>(refund) / 100.0 / qty,
        .qty = -qty,
        .discount = 0.0,
        .costBasisUnitPrice = line.costBasisUnitPrice.value_or(line.unitPrice),
    }));
    quote.returnedQuantities[lineId] = cumulative;
    quote.refundCents += refund;
    quote.vatCents += vat;
  }
  // Each requested entry adds a line or throws, so no lines here means the request was empty.
  if (quote.lines.empty()) throw ReturnError("เลือกสินค้าและจำนวนที่ต้องการคืน");
  return quote;
}

}  // namespace tamberlo
