/*
 * Writes the two long tax documents, the full tax invoice and the credit note, onto a canvas the
 * caller has begun and will cut. Both run from title and copy label through seller and buyer side
 * by side to the lines, the sums and the signatures. The invoice describes the seller from the
 * current settings and borrows the shared receipt blocks. The credit note takes the issuer from
 * the return record and lays out its own lines and sums. Party details are gathered as lists
 * first, so that missing ones leave no blank line in a column.
 */
#include "services/print/receipts/tax_document_slips.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "domain/models/common/record_text.hpp"
#include "services/print/receipts/buyer_address.hpp"
#include "services/print/receipts/receipt_sections.hpp"
#include "services/print/slips/slip_formats.hpp"
#include "services/print/tax_documents/credit_note_pdf.hpp"

namespace tamberlo {
namespace {

constexpr const char* kTaxIdLabel = "เลขประจำตัวผู้เสียภาษี ";

// Makes one text of a column, as twoColumnText takes one per side. The break goes before a line,
// and only once there is text, so the result has no trailing break.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

// A document printed without a label is marked as the original.
std::string copyLabelOrOriginal(const std::string& copyLabel) {
  const std::string label = trimWhitespace(copyLabel);
  return label.empty() ? "ต้นฉบับ" : label;
}

// The member's phone stands in only when the sale has no buyer phone at all; one that is present
// but blank prints no phone.
std::string buyerPhone(const Sale& sale) {
  return trimWhitespace(sale.buyerPhone ? *sale.buyerPhone : sale.memberPhone.value_or(""));
}

void writePartiesHeading(SlipCanvas& canvas) {
  canvas.twoColumnText("ข้อมูลผู้ขาย", "ข้อมูลผู้ซื้อ", 900, 900, canvas.sized(19, 16));
}

// Puts the dotted line and its caption in the same column text, so they stay aligned with each
// other on both sides.
void writeSignatures(SlipCanvas& canvas, const char* left, const char* right) {
  canvas.separator();
  canvas.feed();
  canvas.twoColumnText(std::string("................\n") + left, std::string("................\n") + right, 600, 600,
                       canvas.sized(19, 16));
}

// Turns baht into the whole cents the credit note's formatter takes. It rounds because 1.15 * 100
// comes out just below 115 and a plain cast would give 114.
std::string documentAmount(double baht) { return CreditNotePdf::amount(std::llround(baht * 100)); }

}  // namespace

void writeFullTaxInvoiceBody(SlipCanvas& canvas, const std::string& copyLabel, const Sale& sale,
                             const ShopSettings& settings, const std::string& shopName) {
  const double body = canvas.sized(19, 16);
  const std::string displayName = trimWhitespace(settings.taxDisplayName());
  // Here the tax name from the settings goes before the caller's shop name, the reverse of
  // slipShopName on the short receipt.
  const std::string seller = displayName.empty() ? trimWhitespace(shopName) : displayName;
  const std::string branchName = trimWhitespace(settings.branchName);
  // A shop without a branch name counts as the head office. This shows only together with a tax
  // ID, in the block below.
  const std::string sellerBranch = branchName.empty() ? "สำนักงานใหญ่" : branchName;

  writeShopLogo(canvas, settings);
  canvas.textLine("ใบกำกับภาษี/ใบเสร็จรับเงิน/ใบส่งสินค้า", canvas.sized(22, 20), SlipAlign::centre, 8, 900);
  canvas.textLine(copyLabelOrOriginal(copyLabel), body, SlipAlign::centre, 8, 800);
  canvas.separator();
  canvas.pairLine("เลขที่เอกสาร", sale.receiptNo, body);
  canvas.pairLine("วันที่", slipDate(sale.createdAt), body);
  canvas.separator();
  writePartiesHeading(canvas);

  std::vector<std::string> sellerLines{seller.empty() ? "TAMBERLO" : seller};
  append(sellerLines, addressLines(settings.address));
  if (const std::string taxId = trimWhitespace(settings.taxId); !taxId.empty()) {
    sellerLines.push_back(kTaxIdLabel + taxId);
    sellerLines.push_back("(" + sellerBranch + ")");
  }
  if (const std::string phone = trimWhitespace(settings.phone); !phone.empty()) sellerLines.push_back("โทร. " + phone);

  std::vector<std::string> buyerLines;
  // Falls back to the member's name only when the sale has no buyer name; without either, the
  // column starts with the address.
  const std::string buyer = trimWhitespace(sale.buyerName ? *sale.buyerName : sale.memberName.value_or(""));
  if (!buyer.empty()) buyerLines.push_back(buyer);
  // Splits the branch off so that it can follow the tax ID instead of leading the address: "(สาขา
  // 2)" above a street line leaves the street here and prints the branch, with brackets put back,
  // further down.
  const BuyerAddressParts address = splitBuyerAddressAndBranch(sale.buyerAddress.value_or(""));
  append(buyerLines, address.lines);
  if (const std::string taxId = trimWhitespace(sale.buyerTaxId.value_or("")); !taxId.empty()) {
    buyerLines.push_back(kTaxIdLabel + taxId);
  }
  if (!isBlank(address.branch)) buyerLines.push_back("(" + address.branch + ")");
  if (const std::string phone = buyerPhone(sale); !phone.empty()) buyerLines.push_back("โทร. " + phone);
  canvas.twoColumnText(joinLines(sellerLines), joinLines(buyerLines), 600, 600, body, 14);

  canvas.separator();
  // From here the slip states which short receipt this invoice replaces; both carry the same
  // number, since it comes from the same sale.
  canvas.textLine("ออกแทนใบกำกับภาษีอย่างย่อ", body, SlipAlign::left, 8, 700);
  canvas.textLine("วันที่ " + receiptTime(sale.createdAt), body);
  canvas.pairLine("เลขที่ใบเสร็จ", sale.receiptNo, body);
  const std::string cashier = trimWhitespace(sale.soldBy);
  canvas.pairLine("แคชเชียร์", cashier.empty() ? "—" : cashier, body);
  writeMemberDetails(canvas, sale);
  canvas.separator();
  canvas.pairLine("รายการ", "สุทธิ", body, 800, 800);
  canvas.separator();
  // true selects the small item size, and in the totals below the full invoice's wording and its
  // VAT lines.
  writeSaleLines(canvas, sale, true);
  canvas.separator();
  writeSaleTotals(canvas, sale, settings, true);
  writeMemberPoints(canvas, sale);
  writeSignatures(canvas, "ผู้รับเงิน", "ผู้รับสินค้า");
}

void writeCreditNoteBody(SlipCanvas& canvas, const std::string& copyLabel, const Sale& sale,
                         const ShopSettings& settings) {
  // The sale must carry returnInfo, as it is read without a check; writeSaleBody comes here only
  // for sales that have it.
  const SaleReturnInfo& note = *sale.returnInfo;
  const double body = canvas.sized(19, 16);
  writeShopLogo(canvas, settings);
  // A return that is no tax document gets the wider title, and the line below the copy label says
  // so in words.
  canvas.textLine(note.taxDocument ? "ใบลดหนี้" : "ใบลดหนี้ / ใบคืนเงิน", canvas.sized(22, 20), SlipAlign::centre, 8, 900);
  canvas.textLine(copyLabelOrOriginal(copyLabel), body, SlipAlign::centre, 8, 800);
  if (!note.taxDocument) canvas.textLine("ไม่ใช่เอกสารภาษี", body, SlipAlign::centre);
  canvas.separator();
  canvas.pairLine("เลขที่เอกสาร", sale.receiptNo, body);
  canvas.pairLine("วันที่", CreditNotePdf::date(sale.createdAt), body);
  canvas.separator();
  writePartiesHeading(canvas);

  // Taken from the note and not from the settings, so a reprint names the issuer recorded with the
  // return even after the shop's details change. The settings serve only the logo here.
  std::vector<std::string> sellerLines{note.issuerName};
  if (!note.issuerAddress.empty()) sellerLines.push_back(note.issuerAddress);
  if (!note.issuerTaxId.empty()) sellerLines.push_back(kTaxIdLabel + note.issuerTaxId);
  if (!note.issuerBranch.empty()) sellerLines.push_back("(" + note.issuerBranch + ")");

  const std::string buyerName = sale.buyerName.value_or("");
  // The column always starts with a name; a blank one becomes the general customer.
  std::vector<std::string> buyerLines{isBlank(buyerName) ? "ลูกค้าทั่วไป" : buyerName};
  const BuyerAddressParts address = splitBuyerAddressAndBranch(sale.buyerAddress.value_or(""));
  append(buyerLines, address.lines);
  if (sale.buyerTaxId && !sale.buyerTaxId->empty()) buyerLines.push_back(kTaxIdLabel + *sale.buyerTaxId);
  if (!address.branch.empty()) buyerLines.push_back("(" + address.branch + ")");
  if (const std::string phone = buyerPhone(sale); !phone.empty()) buyerLines.push_back("โทร. " + phone);
  canvas.twoColumnText(joinLines(sellerLines), joinLines(buyerLines), 600, 600, body, std::nullopt);

  canvas.separator();
  canvas.textLine("อ้างอิงบิล " + note.sourceReceiptNo, body);
  canvas.textLine("วันที่บิลเดิม " + CreditNotePdf::date(note.sourceDate), body);
  canvas.textLine("เหตุผล " + note.reason, body, SlipAlign::left, std::nullopt);
  canvas.textLine("ผู้ทำรายการ " + sale.soldBy, body, SlipAlign::left, std::nullopt);
  canvas.separator();
  canvas.pairLine("รายการ / จำนวนคืน", "ยอดคืนรวม VAT", body, 800, 800);
  canvas.separator();
  const auto& restocked = note.restockLineIds;
  for (const CartLine& line : sale.lines) {
    // The sign is dropped here and in the amounts, so a return stored as -2 pieces prints 2: the
    // title already says that the money goes back.
    canvas.textLine(line.name + " × " + quantityUpToThreeDecimals(std::fabs(line.qty)) + " " + line.unit,
                    canvas.sized(22, 20), SlipAlign::left, std::nullopt);
    // Matched by line id, not by product, so two lines of the same product can differ in whether
    // the goods went back to stock.
    const bool back = std::find(restocked.begin(), restocked.end(), line.lineId) != restocked.end();
    canvas.pairLine(back ? "คืนเข้าสต็อก" : "ไม่คืนสต็อก", documentAmount(std::fabs(line.lineAmount())), body);
  }
  canvas.separator();
  // Earlier credit notes on the same bill come off first. With 100000 cents originally, 20000
  // credited before and 10000 now, the slip shows 800.00 before this note and 700.00 as the
  // corrected value. Working in whole cents keeps these rows adding up exactly.
  const int64_t before = note.originalNetCents - note.previousCreditNetCents;
  canvas.pairLine("มูลค่าเดิมก่อน VAT", CreditNotePdf::amount(note.originalNetCents), body);
  canvas.pairLine("ลดหนี้ก่อนหน้านี้", CreditNotePdf::amount(note.previousCreditNetCents), body);
  canvas.pairLine("มูลค่าก่อนลดครั้งนี้", CreditNotePdf::amount(before), body);
  canvas.pairLine("ผลต่างลดหนี้ครั้งนี้", CreditNotePdf::amount(note.creditNetCents), body);
  canvas.pairLine("มูลค่าที่ถูกต้องก่อน VAT", CreditNotePdf::amount(before - note.creditNetCents), body);
  // The sale holds this and the total in baht, unlike the cents of the note above, so they go
  // through documentAmount.
  canvas.pairLine("VAT ที่ลด", documentAmount(std::fabs(sale.vatAmount)), body);
  canvas.pairLine("รวมเงินคืน", documentAmount(std::fabs(sale.total)), canvas.sized(28, 24), 800, 900);
  std::string refundedBy = "-";
  if (!sale.payments.empty()) {
    // The first payment names the way of refund. Whatever is neither cash nor card prints as a
    // transfer, including split and custom; without payments the dash stays.
    const PaymentMethod method = sale.payments.front().method;
    refundedBy = method == PaymentMethod::cash ? "เงินสด" : method == PaymentMethod::card ? "บัตร / ผู้ให้บริการ" : "เงินโอน";
  }
  canvas.textLine("คืนผ่าน " + refundedBy, body);
  if (!note.paymentReference.empty()) {
    canvas.textLine("อ้างอิงเงินคืน " + note.paymentReference, body, SlipAlign::left, std::nullopt);
  }
  writeSignatures(canvas, "ผู้รับเงินคืน / ลูกค้า", "ผู้อนุมัติ / ผู้ขาย");
}

}  // namespace tamberlo
