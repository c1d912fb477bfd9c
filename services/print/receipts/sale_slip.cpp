/*
 * Writes the short receipt from top to bottom: shop header, the shared sale blocks, footer, then
 * the parts the customer may scan. writeSaleSlip fixes the order, and the helpers decide for
 * themselves whether they print, so a sale without a coupon or QR ends after the footer. Which QRs
 * appear depends on the print options, the sale and the settings, with the options asked first. A
 * barcode or PromptPay code that cannot be built is left out and the receipt goes on.
 */
#include "services/print/receipts/sale_slip.hpp"

#include <algorithm>
#include <cmath>

#include "core/format/slip_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "services/print/code128_png.hpp"
#include "services/print/receipts/receipt_sections.hpp"
#include "services/print/slips/slip_formats.hpp"

namespace tamberlo {
namespace {

// Serves both as the channel used when the sale lists none and as the test for the transfer
// heading in writeTransferQr.
constexpr const char* kTransferChannel = "transfer";

void writeShopHeader(SlipCanvas& canvas, const Sale& sale, const ShopSettings& settings,
                     const ReceiptPrintOptions& options) {
  const double small = canvas.sized(19, 16);
  writeShopLogo(canvas, settings);
  const std::string name = slipShopName(settings, options.shopName);
  // slipShopName can return an empty text, when neither the caller nor the settings have a name.
  canvas.textLine(name.empty() ? "TAMBERLO" : name, canvas.titleFont(), SlipAlign::centre, 8, 800);
  canvas.textLine("ใบเสร็จรับเงิน/ใบกำกับภาษีอย่างย่อ", small, SlipAlign::centre, 8, 700);
  const std::string address = trimWhitespace(settings.address);
  if (!address.empty()) canvas.textLine(address, small, SlipAlign::centre);
  const std::string phone = trimWhitespace(settings.phone);
  if (!phone.empty()) canvas.textLine("โทร " + phone, small, SlipAlign::centre);
  const std::string taxId = trimWhitespace(settings.taxId);
  if (settings.printTaxOnSlip && !taxId.empty()) canvas.textLine("เลขผู้เสียภาษี " + taxId, small, SlipAlign::centre);
  const std::string header = trimWhitespace(settings.receiptHeader);
  if (!header.empty()) canvas.textLine(header, small, SlipAlign::centre);
  canvas.separator();
  canvas.textLine("เลขที่ " + sale.receiptNo, small);
  canvas.textLine("วันที่ " + receiptTime(sale.createdAt), small);
  canvas.textLine("พนักงาน " + sale.soldBy, small);
}

// The code is read through the optional without a further check, so this relies on hasIssuedCoupon
// being true only when a code is there.
void writeIssuedCoupon(SlipCanvas& canvas, const Sale& sale) {
  if (!sale.hasIssuedCoupon()) return;
  const double small = canvas.sized(19, 16);
  const std::string code = trimWhitespace(*sale.issuedCouponCode);
  const double minimum = sale.issuedCouponRedeemMin.value_or(0);
  canvas.separator();
  canvas.textLine("คูปองส่วนลดครั้งหน้า", canvas.sized(22, 20), SlipAlign::centre, 8, 900);
  canvas.textLine("ลด " + couponAmount(sale.issuedCouponDiscount.value_or(0)) + " บาท", canvas.sized(28, 24),
                  SlipAlign::centre, 8, 900);
  // A minimum that is absent or 0 means no condition, so no line is printed for it.
  if (minimum > 0) canvas.textLine("ซื้อครบ " + couponAmount(minimum) + " บาท ใช้ได้", small, SlipAlign::centre);
  if (sale.issuedCouponExpiresAt) {
    canvas.textLine("หมดอายุ " + buddhistEraDate(*sale.issuedCouponExpiresAt), small, SlipAlign::centre);
  }
  const int width = canvas.widthDots();
  // Takes 82% of the paper: 576 dots give 472, and 384 give 315.
  const int barcodeWidth = static_cast<int>(std::lround(width * 0.82));
  try {
    // The clamp needs a canvas at least 220 dots wide, since its lower bound may not pass its
    // upper one. It limits the picture that is generated; the width given to the canvas stays the
    // 82%.
    canvas.logoImage(code128ToPng(code, 52, 18, std::clamp(barcodeWidth, 220, width)), barcodeWidth, 52, true);
  } catch (const std::exception&) {
    // The code is printed below; the slip goes on without its bars.
  }
  canvas.textLine("รหัส " + code, canvas.sized(22, 20), SlipAlign::centre, 8, 900);
  canvas.textLine("ยิงบาร์โค้ดหรือแจ้งรหัสตอนชำระครั้งหน้า", small, SlipAlign::centre);
}

void writePromptPayQr(SlipCanvas& canvas, const Sale& sale, const ShopSettings& settings) {
  const std::string id = trimWhitespace(settings.promptPayId);
  // The PromptPay id belongs to the shop in the settings, so a sale of another store gets no QR:
  // its customer would pay the wrong shop.
  if (settings.storeId != sale.storeId || id.empty()) return;
  std::string payload;
  try {
    // Built before the first line is written, so a failure leaves no heading or amount without a
    // QR beneath it.
    payload = PromptPayQr::buildPayload(id, sale.total);
  } catch (const std::exception&) {
    // An id or amount no PromptPay payment can carry leaves the QR out
    // rather than the whole receipt.
    return;
  }
  const double small = canvas.sized(19, 16);
  const std::string name = trimWhitespace(settings.promptPayName);
  canvas.feed();
  canvas.textLine("สแกนพร้อมเพย์", small, SlipAlign::centre, 8, 800);
  canvas.textLine(name.empty() ? id : name + " · " + id, small, SlipAlign::centre);
  canvas.textLine(formatSlipMoney(sale.total), canvas.sized(28, 24), SlipAlign::centre, 8, 900);
  canvas.paymentQrPayload(payload);
}

void writeTransferQr(SlipCanvas& canvas, const Sale& sale, const ShopSettings& settings,
                     const PaymentQrPictureLoader& paymentQrPicture, const std::string& channelId) {
  // The loader may be an empty function, and calling one throws, so it is tested first and counts
  // as no picture.
  const auto picture = paymentQrPicture ? paymentQrPicture(channelId, settings.storeId) : std::nullopt;
  if (!picture || picture->empty()) return;
  canvas.feed();
  canvas.textLine(channelId == kTransferChannel ? "สแกนเงินโอน" : "สแกน QR ร้านค้า", canvas.sized(19, 16),
                  SlipAlign::centre, 8, 800);
  canvas.textLine(formatSlipMoney(sale.total), canvas.totalFont(), SlipAlign::centre, 8, 900);
  canvas.paymentQrImage(*picture);
}

void writePaymentQrs(SlipCanvas& canvas, const Sale& sale, const ShopSettings& settings,
                     const ReceiptPrintOptions& options, const PaymentQrPictureLoader& paymentQrPicture) {
  // The first value that is set wins, in the order options, sale, settings: with no option, a sale
  // that says false prints none even if the settings say true.
  if (options.printPromptPayQr.value_or(sale.printPromptPayQr.value_or(settings.printPromptPayOnSlip))) {
    writePromptPayQr(canvas, sale, settings);
  }
  // These texts came with the sale and print unless the options refuse them outright; the sale's
  // own printTransferQr is not asked.
  if (options.printTransferQr.value_or(true)) {
    for (const std::string& text : sale.merchantReceiptQrs) {
      canvas.feed();
      canvas.textLine("QR รับชำระเงิน", canvas.sized(19, 16), SlipAlign::centre);
      canvas.paymentQrPayload(text);
    }
  }
  // Stored pictures need a yes, unlike the QRs above: when neither the options nor the sale say
  // anything, none is printed.
  if (!options.printTransferQr.value_or(sale.printTransferQr.value_or(false))) return;
  if (!sale.receiptImageQrChannelIds.empty()) {
    // Prints a channel listed twice just once and keeps the order of first appearance: a, b, a
    // gives a, b.
    std::vector<std::string> seen;
    for (const std::string& channelId : sale.receiptImageQrChannelIds) {
      if (std::find(seen.begin(), seen.end(), channelId) != seen.end()) continue;
      seen.push_back(channelId);
      writeTransferQr(canvas, sale, settings, paymentQrPicture, channelId);
    }
  } else if (sale.merchantReceiptQrs.empty() || sale.printTransferQr.value_or(false)) {
    // Fallback for a sale that lists no channels. When it already has merchant QRs, a yes in the
    // options is not enough and the sale itself must ask, so the customer is not offered a second
    // way to pay by accident.
    writeTransferQr(canvas, sale, settings, paymentQrPicture, kTransferChannel);
  }
}

}  // namespace

// A caller's name of spaces alone counts as none and gives way to the settings.
std::string slipShopName(const ShopSettings& settings, const std::string& shopName) {
  return isBlank(shopName) ? trimWhitespace(settings.shopName) : trimWhitespace(shopName);
}

void writeSaleSlip(SlipCanvas& canvas, const Sale& sale, const ShopSettings& settings,
                   const ReceiptPrintOptions& options, const PaymentQrPictureLoader& paymentQrPicture) {
  writeShopHeader(canvas, sale, settings, options);
  writeMemberDetails(canvas, sale);
  canvas.separator();
  writeSaleLines(canvas, sale, false);
  canvas.separator();
  writeSaleTotals(canvas, sale, settings, false);
  // Brings its own separator when it prints, so none is written before it here.
  writeMemberPoints(canvas, sale);
  canvas.separator();
  const std::string footer = trimWhitespace(settings.receiptFooter);
  canvas.textLine(footer.empty() ? "ขอบคุณที่อุดหนุน" : footer, canvas.sized(19, 16), SlipAlign::centre);
  writeIssuedCoupon(canvas, sale);
  writePaymentQrs(canvas, sale, settings, options, paymentQrPicture);
}

}  // namespace tamberlo
