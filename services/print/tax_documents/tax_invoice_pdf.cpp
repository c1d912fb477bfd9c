/*
 * Lays out a sale as a full tax invoice in two copies that differ in their badge. Rendering trims
 * the buyer texts, picks and decodes the logo, and gathers everything in one set of inputs from
 * which both copies are built. Each copy supplies a page header, a body of table rows, and closing
 * blocks for the totals and signatures to the shared page flow. The helpers measure first and
 * return a height with a drawing closure, which keeps its texts alive through shared pointers. The
 * background variant moves its arguments into the task and runs the same rendering there.
 */
#include "services/print/tax_documents/tax_invoice_pdf.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/pdf/pdf_document.hpp"
#include "services/print/pdf/pdf_document_parts.hpp"
#include "services/print/pdf/pdf_page_flow.hpp"
#include "services/print/pdf/pdf_table.hpp"

namespace tamberlo {
namespace {

using InvoiceBytes = std::vector<std::uint8_t>;

constexpr double kInvoiceMargin = 28;
constexpr double kInvoiceLogoSize = 64;
constexpr double kInvoiceTotalsWidth = 200;
const QColor kInvoiceNoteGrey(97, 97, 97);
const QColor kInvoiceHeaderFill(224, 224, 224);

// Filled by position in render, so the order of the fields matters. The sale and the settings are
// references, which makes this valid only while render's arguments live; the drawing closures
// therefore take the values they need, not this struct.
struct InvoiceInputs {
  std::string buyerAddress;
  std::string buyerName;
  std::string buyerTaxId;
  std::optional<QImage> logo;
  const Sale& sale;
  const ShopSettings& settings;
};

// "#,##0.##" with en-US symbols: 2500.5 is "2,500.5", 100 is "100".
std::string invoiceNumber(double value) { return formatDisplayMoney(value); }

// "d/M/yyyy HH:mm" of the time as held, in its own zone.
std::string invoiceDate(const DateTime& time) {
  // Ample for usual dates, as "31/12/2024 23:59" takes 16 characters; snprintf cuts a longer text
  // off instead of writing past the end. Day and month are not padded, while hour and minute are,
  // as in "5/3/2024 09:07".
  char text[40];
  std::snprintf(text, sizeof text, "%d/%d/%04d %02d:%02d", time.day(), time.month(), time.year(), time.hour(),
                time.minute());
  return text;
}

// Blanks alone count as no text. The trimming is for the test, so callers print the setting as
// stored.
bool hasText(const std::string& text) { return !trimWhitespace(text).empty(); }

// Works like creditColumn in the credit note, but draws each text at its own width instead of one
// passed in.
PdfBlock stackedTexts(std::shared_ptr<std::vector<PdfText>> texts, double left) {
  double height = 0;
  for (const auto& text : *texts) height += text.height();
  return {height, [texts, left](QPainter& painter, double top) {
            for (const auto& text : *texts) {
              text.draw(painter, left, top, text.width());
              top += text.height();
            }
          }};
}

PdfBlock invoiceHeader(const InvoiceInputs& in, TaxInvoiceCopy copy, double width) {
  const ShopSettings& shop = in.settings;
  const double sellerLeft = in.logo ? kInvoiceLogoSize + 12 : 0;
  auto title = std::make_shared<PdfText>("ใบกำกับภาษี/ใบเสร็จรับเงิน/ใบส่งสินค้า", PdfTextStyle{13, true}, std::nullopt,
                                         std::nullopt, PdfAlign::right);
  auto badge = std::make_shared<PdfBadge>(badgeText(copy));
  // The title has no width limit, so the wider of title and badge claims its space first and the
  // seller wraps in the rest: with a width of 539, a logo and a title 230 wide, the seller gets
  // 539 - 76 - 230 = 233.
  const double titleWidth = std::max(title->width(), badge->width());
  const double sellerWidth = std::max(1.0, width - sellerLeft - titleWidth);
  auto seller = std::make_shared<std::vector<PdfText>>();
  const PdfTextStyle line{10, false};
  seller->emplace_back(shop.taxDisplayName(), PdfTextStyle{16, true}, sellerWidth);
  if (hasText(shop.address)) seller->emplace_back(shop.address, line, sellerWidth);
  if (hasText(shop.phone)) seller->emplace_back("โทร. " + shop.phone, line, sellerWidth);
  // The tax number line is printed even without a number, with a dash in its place, while the
  // branch is added to the same line only when there is one.
  seller->emplace_back("เลขประจำตัวผู้เสียภาษีอากร " + (hasText(shop.taxId) ? shop.taxId : std::string("—")) +
                           (hasText(shop.branchName) ? "  สาขา " + shop.branchName : std::string()),
                       line, sellerWidth);
  const PdfBlock sellerBlock = stackedTexts(seller, sellerLeft);
  const double titleHeight = title->height() + 4 + badge->height();
  // Takes the tallest of the logo, the seller texts and the title with its badge. The 12 added
  // below is the gap to the body.
  const double row = std::max({in.logo ? kInvoiceLogoSize : 0.0, sellerBlock.height, titleHeight});
  // Copies the logo out of the inputs by name, so the closure holds the image itself and no
  // reference to the sale or settings.
  return {row + 12, [=, logo = in.logo](QPainter& painter, double top) {
            if (logo) drawContained(painter, *logo, QRectF(0, top, kInvoiceLogoSize, kInvoiceLogoSize));
            sellerBlock.draw(painter, top);
            title->draw(painter, width - titleWidth, top, titleWidth);
            badge->draw(painter, width - badge->width(), top + title->height() + 4);
          }};
}

PdfBlock buyerBox(const InvoiceInputs& in, double width) {
  const double inner = width - 20;
  auto details = std::make_shared<std::vector<PdfLabelValue>>();
  details->emplace_back("เลขที่", in.sale.receiptNo);
  details->emplace_back("วันที่", invoiceDate(in.sale.createdAt));
  details->emplace_back("พนักงาน", in.sale.soldBy);
  double detailsWidth = 0;
  double detailsHeight = 0;
  // The details are measured before the buyer texts are laid out, because the buyer's wrapping
  // width depends on the widest of them.
  for (const auto& detail : *details) {
    detailsWidth = std::max(detailsWidth, detail.width());
    detailsHeight += detail.height();
  }
  // The limit of half the inner width protects the buyer column. For a width of 539 the inner
  // width is 519: details 150 wide leave the buyer 519 - 16 - 150 = 353, and at the limit of 259.5
  // there is still 243.5.
  detailsWidth = std::min(detailsWidth, inner / 2);
  const double buyerWidth = std::max(1.0, inner - 16 - detailsWidth);
  auto buyer = std::make_shared<std::vector<PdfText>>();
  buyer->emplace_back("ลูกค้า / ผู้ซื้อ", PdfTextStyle{10, true}, buyerWidth);
  buyer->emplace_back(in.buyerName, PdfTextStyle{11, false}, buyerWidth);
  // A plain empty test is enough here, since render has already trimmed the buyer texts.
  if (!in.buyerAddress.empty()) buyer->emplace_back(in.buyerAddress, PdfTextStyle{10, false}, buyerWidth);
  buyer->emplace_back("เลขประจำตัวผู้เสียภาษีอากร " + (in.buyerTaxId.empty() ? std::string("—") : in.buyerTaxId),
                      PdfTextStyle{10, false}, buyerWidth);
  const PdfBlock buyerBlock = stackedTexts(buyer, 10);
  const double height = std::max(buyerBlock.height, detailsHeight) + 20;
  return {height, [=](QPainter& painter, double top) {
            drawRoundedFrame(painter, QRectF(0, top, width, height), 0.8);
            buyerBlock.draw(painter, top + 10);
            double y = top + 10;
            for (const auto& detail : *details) {
              // The x position is the left padding of 10, the buyer column and the gap of 16, the
              // same figures that went into buyerWidth.
              detail.draw(painter, 10 + buyerWidth + 16, y);
              y += detail.height();
            }
          }};
}

// Column order and cell order belong together: invoiceCopy passes position, name, quantity, unit
// price and amount in this sequence.
PdfTable invoiceTable(double width) {
  using A = PdfAlign;
  return PdfTable({{"ลำดับ", 42, 0, A::center},
                   {"รายการ", 0, 3.2, A::left},
                   {"จำนวน", 52, 0, A::right},
                   {"ราคา/หน่วย", 68, 0, A::right},
                   {"จำนวนเงิน", 72, 0, A::right}},
                  {9, 9, 5, 0.6, kInvoiceHeaderFill}, width);
}

// Puts the grey note on the left and the sums in a column of fixed width on the right, with a gap
// of 12 between. The block is as tall as the taller side.
PdfBlock noteAndTotals(const Sale& sale, const ShopSettings& shop, double width) {
  const double noteWidth = std::max(1.0, width - 12 - kInvoiceTotalsWidth);
  auto note = std::make_shared<PdfText>(
      "หมายเหตุ: เอกสารนี้ออกตามแบบฟอร์มใบกำกับภาษีเต็มรูป ตามประมวลรัษฎากร (แสดงรายการสินค้า ราคา "
      "ภาษีมูลค่าเพิ่ม และเลขประจำตัวผู้เสียภาษีอากรของผู้ขาย)",
      PdfTextStyle{8, false, kInvoiceNoteGrey}, noteWidth);
  // A null label marks the rule above the grand total; such a row has no amount to draw.
  struct SumRow {
    std::shared_ptr<PdfText> label;
    std::shared_ptr<PdfText> amount;
    double height;
  };
  auto rows = std::make_shared<std::vector<SumRow>>();
  auto addRow = [&](const std::string& label, double amount, bool bold) {
    const PdfTextStyle style = bold ? PdfTextStyle{11, true} : PdfTextStyle{10, false};
    auto amountText = std::make_shared<PdfText>(invoiceNumber(amount), style);
    // The label wraps in what the amount leaves over: next to an amount 50 wide it gets 200 - 50 =
    // 150.
    auto labelText = std::make_shared<PdfText>(label, style, std::max(1.0, kInvoiceTotalsWidth - amountText->width()));
    // The extra 4 is 2 above and 2 below the text, matched by the y + 2 used in drawing.
    rows->push_back({labelText, amountText, std::max(labelText->height(), amountText->height()) + 4});
  };
  addRow("รวมเป็นเงิน", sale.subtotal, false);
  addRow("ส่วนลด", sale.discount, false);
  // Derived from the total, which includes the tax: a total of 1070 with 70 of VAT shows 1,000
  // before VAT.
  addRow("มูลค่าก่อน VAT", sale.total - sale.vatAmount, false);
  // The rate is held as a fraction, so 0.07 becomes 7. Rounding to an integer absorbs the
  // floating-point error and prints the percentage without decimals.
  addRow("ภาษีมูลค่าเพิ่ม " + std::to_string(std::llround(shop.vatRate * 100)) + "%", sale.vatAmount, false);
  rows->push_back({nullptr, nullptr, 16});
  addRow("ยอดรวมทั้งสิ้น", sale.total, true);
  double totalsHeight = 0;
  for (const auto& row : *rows) totalsHeight += row.height;
  const double height = std::max(note->height(), totalsHeight);
  const double totalsLeft = width - kInvoiceTotalsWidth;
  return {height, [=](QPainter& painter, double top) {
            note->draw(painter, 0, top, noteWidth);
            double y = top;
            for (const auto& row : *rows) {
              if (!row.label) {
                painter.fillRect(QRectF(totalsLeft, y + 8 - 0.4, kInvoiceTotalsWidth, 0.8), Qt::black);
              } else {
                row.label->draw(painter, totalsLeft, y + 2, row.label->width());
                row.amount->draw(painter, width - row.amount->width(), y + 2, row.amount->width());
              }
              y += row.height;
            }
          }};
}

PdfBlock centredFooter(const std::string& text, double width) {
  auto footer = std::make_shared<PdfText>(text, PdfTextStyle{9, false}, width, std::nullopt, PdfAlign::center);
  return {footer->height(), [=](QPainter& painter, double top) { footer->draw(painter, 0, top, width); }};
}

// Assembles one copy for the page flow. The rows go into the body, which may run over several
// pages, while the totals go into the tail and the signatures into the foot, so that they close
// the copy's last page. No page footer is set here; the shop's footer text is part of the foot.
PdfFlowCopy invoiceCopy(const InvoiceInputs& in, TaxInvoiceCopy copy, double width) {
  PdfFlowCopy flow;
  PdfBlock header = invoiceHeader(in, copy, width);
  flow.header = [header](int) { return header; };
  flow.body.push_back({buyerBox(in, width)});
  flow.body.push_back({PdfBlock::space(12)});
  const PdfTable table = invoiceTable(width);
  // Shared by the rows below, so the table heading can appear again on later pages without being
  // laid out anew.
  auto tableHeader = std::make_shared<const PdfBlock>(table.headerRow());
  flow.body.push_back({*tableHeader, nullptr, true});
  int position = 0;
  for (const CartLine& line : in.sale.lines) {
    flow.body.push_back(
        {table.row({std::to_string(++position), line.name, invoiceNumber(line.qty), invoiceNumber(line.unitPrice),
                    invoiceNumber(line.unitPrice * line.qty - line.discount)}),
         tableHeader});
  }
  flow.tail = {PdfBlock::space(10), noteAndTotals(in.sale, in.settings, width)};
  const std::string& footer = in.settings.receiptFooter;
  flow.foot = {PdfBlock::space(8), pdfSignatureRow("ผู้รับสินค้า / ลูกค้า", "ผู้มีอำนาจลงนาม / ผู้ขาย", width, 0.7),
               PdfBlock::space(8), centredFooter(hasText(footer) ? footer : "ขอบคุณที่อุดหนุน", width)};
  return flow;
}

}  // namespace

const char* badgeText(TaxInvoiceCopy copy) { return copy == TaxInvoiceCopy::original ? "ต้นฉบับ" : "สำเนา"; }

std::string TaxInvoicePdf::fileName(const Sale& sale) { return "tax-invoice-" + sale.receiptNo + ".pdf"; }

TaxInvoicePdf::Bytes TaxInvoicePdf::render(const std::string& buyerAddress, const std::string& buyerName,
                                           const std::string& buyerTaxId, const std::optional<Bytes>& fallbackLogo,
                                           const Sale& sale, const ShopSettings& settings) {
  const std::string name = trimWhitespace(buyerName);
  // The values must follow the order of the InvoiceInputs fields. Address, name and tax number are
  // all strings, so swapping them would still compile.
  const InvoiceInputs in{trimWhitespace(buyerAddress),
                         name.empty() ? "ลูกค้าทั่วไป" : name,
                         trimWhitespace(buyerTaxId),
                         pdfLogo(settings.logoBytes ? settings.logoBytes : fallbackLogo),
                         sale,
                         settings};
  PdfDocument document(QPageSize(QPageSize::A4),
                       QMarginsF(kInvoiceMargin, kInvoiceMargin, kInvoiceMargin, kInvoiceMargin));
  PdfPageFlow flow(document);
  const double width = document.contentSize().width();
  // The list order is the page order, with the original first.
  for (const TaxInvoiceCopy copy : {TaxInvoiceCopy::original, TaxInvoiceCopy::copy}) {
    flow.addCopy(invoiceCopy(in, copy, width));
  }
  return document.finish();
}

Future<TaxInvoicePdf::Bytes> TaxInvoicePdf::build(Scheduler& scheduler, std::string buyerAddress, std::string buyerName,
                                                  std::string buyerTaxId, std::optional<Bytes> fallbackLogo, Sale sale,
                                                  ShopSettings settings) {
  // The task owns its arguments, so render's references stay valid until it returns. Unlike the
  // credit note there is no check beforehand, as this code sets no condition on the sale; errors
  // thrown by render arise in the task.
  return runInBackground(scheduler, [buyerAddress = std::move(buyerAddress), buyerName = std::move(buyerName),
                                     buyerTaxId = std::move(buyerTaxId), fallbackLogo = std::move(fallbackLogo),
                                     sale = std::move(sale), settings = std::move(settings)] {
    return render(buyerAddress, buyerName, buyerTaxId, fallbackLogo, sale, settings);
  });
}

}  // namespace tamberlo
