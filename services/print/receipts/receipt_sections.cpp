/*
 * Writes the blocks that two kinds of slip have in common. Each function appends to the canvas it
 * is given and keeps no state, so the order on paper is the order of the caller's calls. Blank or
 * absent texts leave their line out, while the amounts come ready from the sale and are not worked
 * out again from the lines. The fullTax flag carries the differences between the two documents.
 */
#include "services/print/receipts/receipt_sections.hpp"

#include <cmath>
#include <regex>

#include "core/format/slip_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/slips/slip_formats.hpp"

namespace tamberlo {
namespace {

std::string trimmedOr(const std::optional<std::string>& text) { return text ? trimWhitespace(*text) : std::string(); }

// The distance has no field of its own and is read out of the line's name: "ส่ง 3.5 กม." prints
// "3.5 กม.", and a name without a number before "กม" prints no distance.
void writeDeliveryLine(SlipCanvas& canvas, const Sale& sale, const CartLine& line) {
  const double size = canvas.sized(22, 20);
  static const std::regex distance(R"(([\d.]+)\s*กม)");
  std::smatch found;
  if (std::regex_search(line.name, found, distance)) canvas.pairLine("ระยะทาง", found[1].str() + " กม.", size);
  canvas.pairLine("ค่าส่ง", formatSlipMoney(line.lineAmount()), size);
  const std::string courier = trimmedOr(sale.courierName);
  // The commission belongs to a courier, so without a name it is left out too.
  if (courier.empty()) return;
  canvas.pairLine("คนส่ง", courier, size);
  if (sale.deliveryCommission.value_or(0) > 0) {
    canvas.pairLine("คอมฯ คนส่ง", formatSlipMoney(*sale.deliveryCommission), canvas.sized(19, 16));
  }
}

}  // namespace

std::string paymentLabel(const PaymentSplit& payment) {
  if (std::string label = trimmedOr(payment.label); !label.empty()) return label;
  switch (payment.method) {
    case PaymentMethod::cash:
      return "เงินสด";
    case PaymentMethod::promptPay:
      return "พร้อมเพย์";
    case PaymentMethod::card:
      return "บัตร / EDC";
    case PaymentMethod::custom:
      return "ชำระอื่น";
    case PaymentMethod::split:
      return "แบ่งชำระ";
  }
  // Reached only by a value outside the listed methods; with no default in the switch, a compiler
  // can warn when a new method is not handled.
  return "ชำระอื่น";
}

void writeMemberDetails(SlipCanvas& canvas, const Sale& sale) {
  const std::string name = trimmedOr(sale.memberName);
  const std::string phone = trimmedOr(sale.memberPhone);
  // A member id alone is enough for the block: it then prints the bare "สมาชิก".
  if (name.empty() && phone.empty() && isBlank(sale.memberId.value_or(""))) return;
  const double size = canvas.sized(19, 16);
  canvas.textLine(name.empty() ? "สมาชิก" : "สมาชิก " + name, size);
  if (!phone.empty()) canvas.textLine("เบอร์สมาชิก " + phone, size);
}

void writeSaleLines(SlipCanvas& canvas, const Sale& sale, bool fullTax) {
  const double size = fullTax ? canvas.sized(19, 16) : canvas.sized(22, 20);
  for (const CartLine& line : sale.lines) {
    // Delivery is stored as a cart line with a reserved product id and gets its own block instead
    // of quantity times price.
    if (line.productId == kDeliveryLineProductId) {
      writeDeliveryLine(canvas, sale, line);
      continue;
    }
    canvas.pairLine(line.name + " " + slipQuantity(line.qty) + " x " + formatSlipMoney(line.unitPrice),
                    formatSlipMoney(line.lineAmount()), size);
  }
}

void writeSaleTotals(SlipCanvas& canvas, const Sale& sale, const ShopSettings& settings, bool fullTax) {
  const double size = canvas.sized(22, 20);
  const double small = canvas.sized(19, 16);
  canvas.pairLine("รวม", formatSlipMoney(sale.subtotal), size);
  const std::string coupon = trimmedOr(sale.redeemedCouponCode);
  canvas.pairLine(coupon.empty() ? "ส่วนลด" : "ส่วนลด (คูปอง " + coupon + ")", formatSlipMoney(sale.discount), size);
  canvas.pairLine(fullTax ? "รวมทั้งสิ้น" : "สุทธิ", formatSlipMoney(sale.total), canvas.sized(28, 24), 800, 900);
  // VAT already charged on the sale still shows after the shop has switched VAT off.
  if (fullTax || sale.vatAmount > 0 || settings.vatEnabled) {
    // The rate is used for the label alone; the amounts below come from the sale, so the 7%
    // fallback changes no money.
    const double rate = settings.vatRate > 0 ? settings.vatRate : 0.07;
    // The total includes VAT: 107 with 7 VAT prints 100 here.
    canvas.pairLine("ก่อน VAT", formatSlipMoney(sale.total - sale.vatAmount), small);
    // Rounded because 0.07 * 100 is not exactly 7 in floating point.
    canvas.pairLine("VAT " + std::to_string(std::lround(rate * 100)) + "%", formatSlipMoney(sale.vatAmount), small);
  }
  for (const PaymentSplit& payment : sale.payments) {
    canvas.pairLine(paymentLabel(payment), formatSlipMoney(payment.amount), size);
  }
  if (sale.change > 0) canvas.pairLine("เงินทอน", formatSlipMoney(sale.change), size);
}

void writeMemberPoints(SlipCanvas& canvas, const Sale& sale) {
  // Tests for presence, not for value: 0 earned points still print. Returning here also keeps a
  // lone separator off the slip.
  if (!sale.memberPointsEarned && !sale.memberPointsBalance) return;
  const double size = canvas.sized(19, 16);
  canvas.separator();
  if (sale.memberPointsEarned) canvas.pairLine("แต้มที่ได้", std::to_string(*sale.memberPointsEarned) + " แต้ม", size);
  if (sale.memberPointsBalance) canvas.pairLine("แต้มรวม", std::to_string(*sale.memberPointsBalance) + " แต้ม", size);
}

void writeShopLogo(SlipCanvas& canvas, const ShopSettings& settings) {
  if (settings.printLogoOnSlip && settings.logoBytes && !settings.logoBytes->empty()) {
    canvas.logoImage(*settings.logoBytes);
  }
}

}  // namespace tamberlo
