/*
 * Turns a return sale into a credit note PDF of two copies, and formats the satang amounts and
 * shop times written on it. Rendering checks the return information, decodes the logo once, then
 * adds one laid-out copy per label to a shared page flow before the document is finished. The
 * layout helpers measure their texts first and return a height with a drawing closure. Drawing
 * happens after the helper has returned, so the closures own their texts through shared pointers.
 * Horizontal positions run from 0 to the content width, and the vertical start is passed in when a
 * block is drawn.
 */
#include "services/print/tax_documents/credit_note_pdf.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/format/slip_money.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/pdf/pdf_document.hpp"
#include "services/print/pdf/pdf_document_parts.hpp"
#include "services/print/pdf/pdf_page_flow.hpp"
#include "services/print/pdf/pdf_table.hpp"
#include "services/print/slips/slip_formats.hpp"

namespace tamberlo {
namespace {

using CreditBytes = std::vector<std::uint8_t>;

constexpr double kCreditMargin = 28;
constexpr double kCreditLogoSize = 64;
const QColor kCreditHeaderFill(224, 224, 224);
// The array order is the printing order: render walks it from the front, so the original comes out
// before the copy.
const char* const kCreditCopyLabels[] = {"ต้นฉบับ", "สำเนา"};

// Sums the text heights up front so that callers can size the row, then draws each text directly
// below the one before. The texts must not change once the block is made, or the stored height
// would no longer match what is drawn.
PdfBlock creditColumn(std::shared_ptr<std::vector<PdfText>> texts, double left, double width) {
  double height = 0;
  for (const auto& text : *texts) height += text.height();
  return {height, [texts, left, width](QPainter& painter, double top) {
            for (const auto& text : *texts) {
              text.draw(painter, left, top, width);
              top += text.height();
            }
          }};
}

PdfBlock creditHeader(const Sale& sale, const SaleReturnInfo& info, const std::optional<QImage>& logo,
                      const std::string& label, double width) {
  constexpr double titleWidth = 180;
  const double issuerLeft = logo ? kCreditLogoSize + 12 : 0;
  // With a width of 539 and a logo, the issuer starts at 64 + 12 = 76 and gets 539 - 76 - 12 - 180
  // = 271. Without a logo it starts at 0 and gets 347. The lower limit of 1 keeps the wrapping
  // width positive on a narrow page.
  const double issuerWidth = std::max(1.0, width - issuerLeft - 12 - titleWidth);
  auto issuer = std::make_shared<std::vector<PdfText>>();
  const PdfTextStyle line{10, false};
  issuer->emplace_back(info.issuerName, PdfTextStyle{16, true}, issuerWidth);
  if (!info.issuerAddress.empty()) issuer->emplace_back(info.issuerAddress, line, issuerWidth);
  if (!info.issuerTaxId.empty()) {
    issuer->emplace_back("เลขประจำตัวผู้เสียภาษีอากร " + info.issuerTaxId, line, issuerWidth);
  }
  if (!info.issuerBranch.empty()) issuer->emplace_back(info.issuerBranch, line, issuerWidth);
  auto titles = std::make_shared<std::vector<PdfText>>();
  // The taxDocument flag drives both the title and the line below it: a return that is not a tax
  // document gets the combined credit and refund title plus a note saying so.
  titles->emplace_back(info.taxDocument ? "ใบลดหนี้" : "ใบลดหนี้ / ใบคืนเงิน", PdfTextStyle{16, true}, titleWidth,
                       std::nullopt, PdfAlign::right);
  if (!info.taxDocument) {
    titles->emplace_back("(ไม่ใช่เอกสารภาษี)", line, titleWidth, std::nullopt, PdfAlign::right);
  }
  auto badge = std::make_shared<PdfBadge>(label);
  auto number = std::make_shared<PdfText>("เลขที่ " + sale.receiptNo, PdfTextStyle{9, false}, titleWidth, std::nullopt,
                                          PdfAlign::right);
  const PdfBlock issuerBlock = creditColumn(issuer, issuerLeft, issuerWidth);
  const PdfBlock titleBlock = creditColumn(titles, width - titleWidth, titleWidth);
  const double titleHeight = titleBlock.height + 4 + badge->height() + 4 + number->height();
  // The tallest of logo, issuer texts and title column sets the row. With a logo of 64, issuer
  // texts of 50 and a title column of 80, the row is 80 and the block 92, the last 12 being the
  // gap below the header.
  const double row = std::max({logo ? kCreditLogoSize : 0.0, issuerBlock.height, titleHeight});
  return {row + 12, [=](QPainter& painter, double top) {
            if (logo) drawContained(painter, *logo, QRectF(0, top, kCreditLogoSize, kCreditLogoSize));
            issuerBlock.draw(painter, top);
            titleBlock.draw(painter, top);
            // These offsets repeat the two gaps of 4 counted in titleHeight. Change both places
            // together, or the number runs out of the measured row.
            const double badgeTop = top + titleBlock.height + 4;
            badge->draw(painter, width - badge->width(), badgeTop);
            number->draw(painter, width - titleWidth, badgeTop + badge->height() + 4, titleWidth);
          }};
}

PdfBlock labelValueColumn(std::shared_ptr<std::vector<PdfLabelValue>> lines, double left) {
  double height = 0;
  for (const auto& line : *lines) height += line.height();
  return {height, [lines, left](QPainter& painter, double top) {
            for (const auto& line : *lines) {
              line.draw(painter, left, top);
              top += line.height();
            }
          }};
}

PdfBlock creditBuyerBox(const Sale& sale, double width) {
  constexpr double detailsWidth = 190;
  // The 20 is the padding of 10 on both sides and the 16 the gap between the columns: a width of
  // 539 leaves the buyer 539 - 20 - 16 - 190 = 313.
  const double buyerWidth = std::max(1.0, width - 20 - 16 - detailsWidth);
  auto buyer = std::make_shared<std::vector<PdfText>>();
  buyer->emplace_back("ลูกค้า / ผู้ซื้อ", PdfTextStyle{10, true}, buyerWidth);
  // A name made of blanks counts as missing and prints as the general customer. Trimming serves
  // this test alone; a real name prints as stored.
  const bool named = sale.buyerName && !trimWhitespace(*sale.buyerName).empty();
  buyer->emplace_back(named ? *sale.buyerName : std::string("ลูกค้าทั่วไป"), PdfTextStyle{11, false}, buyerWidth);
  if (sale.buyerAddress && !sale.buyerAddress->empty()) {
    buyer->emplace_back(*sale.buyerAddress, PdfTextStyle{10, false}, buyerWidth);
  }
  const bool taxed = sale.buyerTaxId && !sale.buyerTaxId->empty();
  buyer->emplace_back("เลขประจำตัวผู้เสียภาษีอากร " + (taxed ? *sale.buyerTaxId : std::string("-")), PdfTextStyle{10, false},
                      buyerWidth);
  auto details = std::make_shared<std::vector<PdfLabelValue>>();
  details->emplace_back("เลขที่", sale.receiptNo, detailsWidth);
  details->emplace_back("วันที่", CreditNotePdf::date(sale.createdAt), detailsWidth);
  details->emplace_back("ผู้ทำรายการ", sale.soldBy, detailsWidth);
  const PdfBlock left = creditColumn(buyer, 10, buyerWidth);
  const PdfBlock right = labelValueColumn(details, width - 10 - detailsWidth);
  // The taller column decides the height, and the extra 20 is split into 10 above and 10 below,
  // which is why both columns are drawn at top + 10.
  const double height = std::max(left.height, right.height) + 20;
  return {height, [=](QPainter& painter, double top) {
            drawRoundedFrame(painter, QRectF(0, top, width, height), 0.8);
            left.draw(painter, top + 10);
            right.draw(painter, top + 10);
          }};
}

PdfBlock creditText(const std::string& text, const PdfTextStyle& style, double width) {
  auto paragraph = std::make_shared<PdfText>(text, style, width);
  return {paragraph->height(), [=](QPainter& painter, double top) { paragraph->draw(painter, 0, top, width); }};
}

PdfBlock creditDetail(const std::string& label, const std::string& value, double left, double width) {
  auto line = std::make_shared<PdfLabelValue>(label, value, width);
  return {line->height(), [=](QPainter& painter, double top) { line->draw(painter, left, top); }};
}

// Looks at the first payment alone, and gives a dash when there is none. Whatever is neither cash
// nor card falls to the default and reads as a transfer, so a new payment method needs its own
// case to be named differently.
std::string refundChannel(const Sale& sale) {
  if (sale.payments.empty()) return "-";
  switch (sale.payments.front().method) {
    case PaymentMethod::cash:
      return "เงินสด";
    case PaymentMethod::card:
      return "บัตร / ผู้ให้บริการ";
    default:
      return "เงินโอน";
  }
}

// Drops the sign, so a return that holds its amounts as negatives still prints positive figures:
// -150 satang becomes 150.
int64_t absoluteSatang(double baht) { return std::llabs(bahtToSatang(baht)); }

PdfBlock refundAndSummary(const Sale& sale, const SaleReturnInfo& info, double width) {
  constexpr double summaryWidth = 300;
  const double leftWidth = std::max(1.0, width - 12 - summaryWidth);
  std::vector<PdfBlock> left{creditDetail("คืนผ่าน", refundChannel(sale), 0, leftWidth)};
  if (!info.paymentReference.empty()) {
    left.push_back(creditDetail("เลขอ้างอิงคืนเงิน", info.paymentReference, 0, leftWidth));
  }
  // A row with a null label stands for the horizontal rule and has no amount either, so the
  // drawing code must test the label before using either pointer.
  struct SummaryRow {
    std::shared_ptr<PdfText> label;
    std::shared_ptr<PdfText> amount;
    double height;
  };
  auto rows = std::make_shared<std::vector<SummaryRow>>();
  auto addRow = [&](const std::string& label, int64_t cents, bool bold) {
    // The amount is built first because its measured width decides what is left for the label: an
    // amount 60 wide leaves 300 - 8 - 60 = 232, and a longer label wraps and makes the row taller.
    auto amount = std::make_shared<PdfText>(CreditNotePdf::amount(cents) + " บาท",
                                            bold ? PdfTextStyle{11, true} : PdfTextStyle{10, false});
    auto text =
        std::make_shared<PdfText>(label, PdfTextStyle{10, bold}, std::max(1.0, summaryWidth - 8 - amount->width()));
    rows->push_back({text, amount, std::max(text->height(), amount->height())});
  };
  // Worked through in satang: an original of 100000, earlier credits of 20000 and a credit of
  // 30000 now print 1,000.00, 200.00, 800.00 before this credit, 300.00, and 500.00 as the
  // corrected value. These are net of tax; the VAT and the refund total come from the sale itself.
  const int64_t o = info.originalNetCents;
  const int64_t p = info.previousCreditNetCents;
  const int64_t c = info.creditNetCents;
  addRow("มูลค่าบิลเดิมก่อนภาษี", o, false);
  addRow("ลดหนี้ก่อนหน้านี้ (ก่อนภาษี)", p, false);
  addRow("มูลค่าก่อนการลดหนี้ครั้งนี้", o - p, false);
  addRow("ผลต่าง / มูลค่าลดหนี้ครั้งนี้", c, false);
  addRow("มูลค่าที่ถูกต้องหลังลดหนี้ (ก่อนภาษี)", o - p - c, false);
  addRow("ภาษีมูลค่าเพิ่มที่ลด", absoluteSatang(sale.vatAmount), false);
  // The rule takes 16 of height, and its 0.8 thick line is centred at 8 within it.
  rows->push_back({nullptr, nullptr, 16});
  addRow("รวมเงินคืน", absoluteSatang(sale.total), true);
  double leftHeight = 0;
  for (const auto& block : left) leftHeight += block.height;
  double rightHeight = 0;
  for (const auto& row : *rows) rightHeight += row.height;
  const double summaryLeft = width - summaryWidth;
  return {std::max(leftHeight, rightHeight), [=](QPainter& painter, double top) {
            double y = top;
            for (const auto& block : left) {
              block.draw(painter, y);
              y += block.height;
            }
            // The summary starts again from the top, since it stands beside the refund details
            // rather than under them.
            y = top;
            for (const auto& row : *rows) {
              if (!row.label) {
                painter.fillRect(QRectF(summaryLeft, y + 8 - 0.4, summaryWidth, 0.8), Qt::black);
              } else {
                row.label->draw(painter, summaryLeft, y, row.label->width());
                row.amount->draw(painter, width - row.amount->width(), y, row.amount->width());
              }
              y += row.height;
            }
          }};
}

PdfFlowCopy creditCopy(const Sale& sale, const SaleReturnInfo& info, const std::optional<QImage>& logo,
                       const std::string& label, double width) {
  PdfFlowCopy flow;
  PdfBlock header = creditHeader(sale, info, logo, label, width);
  // The header is laid out once and handed back whatever the page number, so its height is the
  // same throughout the copy.
  flow.header = [header](int) { return header; };
  // Built anew for each page asked for, because the text holds the page number within this copy.
  // The receipt number and label are captured by value, as the flow outlives this call's
  // references.
  flow.footer = [receiptNo = sale.receiptNo, label, width](int pageOfCopy, int) {
    return creditText(receiptNo + " · " + label + " · หน้า " + std::to_string(pageOfCopy), {9, false}, width);
  };
  flow.body.push_back({creditBuyerBox(sale, width)});
  flow.body.push_back({PdfBlock::space(10)});
  flow.body.push_back({creditText(std::string(info.taxDocument ? "อ้างอิงใบกำกับภาษี / ใบเสร็จ" : "อ้างอิงใบเสร็จ") + " " +
                                      info.sourceReceiptNo + " วันที่ " + CreditNotePdf::date(info.sourceDate),
                                  {10, false}, width)});
  flow.body.push_back({creditDetail("เหตุผลในการลดหนี้", info.reason, 0, width)});
  flow.body.push_back({PdfBlock::space(12)});
  using A = PdfAlign;
  // The cells passed to table.row below follow this column order, so a column added or moved here
  // must be changed there too.
  const PdfTable table({{"ลำดับ", 30, 0, A::center},
                        {"รายการสินค้า", 0, 4, A::left},
                        {"จำนวนคืน", 0, 1.5, A::right},
                        {"สต็อก", 0, 1.8, A::left},
                        {"ยอดคืนรวมภาษี", 0, 1.9, A::right}},
                       {9, 9, 5, 0.6, kCreditHeaderFill}, width);
  // One header block is shared by the rows, each of which carries it so that the header can be
  // repeated when the table runs on to another page.
  auto tableHeader = std::make_shared<const PdfBlock>(table.headerRow());
  flow.body.push_back({*tableHeader, nullptr, true});
  int position = 0;
  for (const CartLine& line : sale.lines) {
    // A line counts as restocked when its id is in the return's list; an empty list marks every
    // line as not restocked.
    const bool restocked =
        std::find(info.restockLineIds.begin(), info.restockLineIds.end(), line.lineId) != info.restockLineIds.end();
    flow.body.push_back(
        {table.row({std::to_string(++position), line.name,
                    quantityUpToThreeDecimals(std::fabs(line.qty)) + " " + line.unit,
                    restocked ? "คืนเข้าสต็อก" : "ไม่คืนสต็อก", CreditNotePdf::amount(absoluteSatang(line.lineAmount()))}),
         tableHeader});
  }
  flow.body.push_back({PdfBlock::space(12)});
  flow.body.push_back({refundAndSummary(sale, info, width)});
  flow.foot = {PdfBlock::space(16), pdfSignatureRow("ผู้รับเงินคืน / ลูกค้า", "ผู้อนุมัติ / ผู้มีอำนาจลงนาม", width, 0.8),
               PdfBlock::space(12)};
  return flow;
}

// Guards the access to returnInfo. Both render and build call it, so they fail with the same
// error.
void requireReturn(const Sale& sale) {
  if (!sale.returnInfo) throw StateError("รายการนี้ไม่ใช่ใบลดหนี้");
}

}  // namespace

std::string CreditNotePdf::amount(int64_t cents) {
  // Negating after the cast to unsigned also works for the smallest int64_t, whose positive value
  // does not fit the signed type. For -123456 the magnitude is 123456, giving 1,234 and 56, so the
  // result is "-1,234.56".
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char fraction[4];
  std::snprintf(fraction, sizeof fraction, "%02u", static_cast<unsigned>(magnitude % 100));
  return (cents < 0 ? "-" : "") + groupThousands(std::to_string(magnitude / 100)) + "." + fraction;
}

// Going through UTC first makes the result independent of the zone the time is held in: 20:30 UTC
// prints as 03:30 on the next day.
std::string CreditNotePdf::date(const DateTime& time) { return receiptTime(time.toUtc().add(kShopUtcOffset)); }

std::string CreditNotePdf::fileName(const Sale& sale) { return "credit-note-" + sale.receiptNo + ".pdf"; }

CreditNotePdf::Bytes CreditNotePdf::render(const Sale& sale, const std::optional<Bytes>& logoBytes) {
  // Must come before the line below, which reads the optional without testing it.
  requireReturn(sale);
  const SaleReturnInfo& info = *sale.returnInfo;
  const std::optional<QImage> logo = pdfLogo(logoBytes);
  PdfDocument document(QPageSize(QPageSize::A4), QMarginsF(kCreditMargin, kCreditMargin, kCreditMargin, kCreditMargin));
  PdfPageFlow flow(document);
  const double width = document.contentSize().width();
  // Both copies go through the same flow, so they end up in one document; finish comes after the
  // last one.
  for (const char* label : kCreditCopyLabels) flow.addCopy(creditCopy(sale, info, logo, label, width));
  return document.finish();
}

Future<CreditNotePdf::Bytes> CreditNotePdf::build(Scheduler& scheduler, Sale sale, std::optional<Bytes> logoBytes) {
  try {
    // Checked on the calling thread, before the sale is moved away, so that a wrong sale gives a
    // failed future without starting a worker.
    requireReturn(sale);
  } catch (...) {
    return Future<Bytes>::error(std::current_exception());
  }
  // The closure owns the sale and the logo bytes, and render borrows them from it, so nothing
  // depends on the caller's objects while the worker runs.
  return runInBackground(
      scheduler, [sale = std::move(sale), logoBytes = std::move(logoBytes)] { return render(sale, logoBytes); });
}

}  // namespace tamberlo
