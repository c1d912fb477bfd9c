/*
 * Lays out a printable A4 record of a voided sale, as an original followed by a copy. Each copy is
 * a flow of measured blocks with its own header and footer makers, which the page flow places on
 * the document before it is finished into bytes. Building checks the sale at once and then renders
 * in the background, where the check runs again. The amounts come from the stored sale, and
 * nothing here changes it.
 */
#include "services/print/tax_documents/cancellation_pdf.hpp"

#include <QPainter>
#include <memory>

#include "core/shell_errors.hpp"
#include "domain/models/common/money.hpp"
#include "services/print/pdf/pdf_document.hpp"
#include "services/print/pdf/pdf_page_flow.hpp"
#include "services/print/pdf/pdf_table.hpp"
#include "services/print/slips/slip_formats.hpp"
#include "services/print/tax_documents/credit_note_pdf.hpp"

namespace tamberlo {
namespace {

constexpr double kCancelMargin = 28;
const QColor kCancelTitleRed(198, 40, 40);
const char* const kCancelCopyLabels[] = {"ต้นฉบับ", "สำเนา"};

// The text is laid out once to learn its height and drawn later at the position the caller passes.
// The closure captures by value, because the arguments are gone by then, and copies of it share
// the one paragraph.
PdfBlock cancelText(const std::string& text, const PdfTextStyle& style, double width) {
  auto paragraph = std::make_shared<PdfText>(text, style, width);
  return {paragraph->height(), [=](QPainter& painter, double top) { paragraph->draw(painter, 0, top, width); }};
}

PdfBlock cancelHeader(const Sale& sale, const std::string& label, double width) {
  auto title = std::make_shared<PdfText>("ใบยกเลิกบิล", PdfTextStyle{22, true, kCancelTitleRed}, width);
  auto reference = std::make_shared<PdfText>(label + " · อ้างอิงบิล " + sale.receiptNo, PdfTextStyle{}, width);
  // The band below the text is 16 high with a rule 1 high centred in it, so the rule runs from 7.5
  // to 8.5 below the reference line. The band is part of the block's height, which keeps the body
  // clear of the rule.
  constexpr double ruleBand = 16;
  return {title->height() + reference->height() + ruleBand, [=](QPainter& painter, double top) {
            title->draw(painter, 0, top, width);
            reference->draw(painter, 0, top + title->height(), width);
            const double ruleTop = top + title->height() + reference->height() + ruleBand / 2 - 0.5;
            painter.fillRect(QRectF(0, ruleTop, width, 1), Qt::black);
          }};
}

// Goes through whole satang, so these totals are formatted the same way as the line amounts in the
// table.
std::string satangText(double baht) { return CreditNotePdf::amount(bahtToSatang(baht)) + " บาท"; }

PdfFlowCopy cancelCopy(const Sale& sale, const std::string& shopName, const std::string& label, double width) {
  PdfFlowCopy flow;
  // Copies the sale, label and width into the closure, since the returned flow outlives this
  // call's arguments.
  flow.header = [=](int) { return cancelHeader(sale, label, width); };
  // Takes just the receipt number instead of the whole sale, and prints the second number it is
  // given, not the first.
  flow.footer = [receiptNo = sale.receiptNo, label, width](int, int pageOfDocument) {
    return cancelText(receiptNo + " · " + label + " · หน้า " + std::to_string(pageOfDocument), {9, false}, width);
  };
  const PdfTextStyle plain;
  auto add = [&](PdfBlock block) { flow.body.push_back({std::move(block)}); };
  add(cancelText(shopName, {16, true}, width));
  add(cancelText("วันที่ขาย " + CreditNotePdf::date(sale.createdAt), plain, width));
  // A missing cancellation date prints as a dash, as does a missing reason below, so the line
  // keeps its place; a missing or empty member name drops its line instead.
  add(cancelText("วันที่ยกเลิก " + (sale.cancelledAt ? CreditNotePdf::date(*sale.cancelledAt) : std::string("-")), plain,
                 width));
  add(cancelText("เหตุผล: " + (sale.cancelReason ? *sale.cancelReason : std::string("-")), plain, width));
  if (sale.memberName && !sale.memberName->empty()) add(cancelText("ลูกค้า: " + *sale.memberName, plain, width));
  add(PdfBlock::space(14));
  const PdfTable table({{"สินค้าที่ถูกยกเลิก", 0, 5}, {"จำนวน", 0, 2}, {"มูลค่าเดิม", 0, 2}}, {10, 10, 5, 1, std::nullopt},
                       width);
  // One shared header block: the line rows below point to it, while the header's own entry carries
  // a null pointer.
  auto tableHeader = std::make_shared<const PdfBlock>(table.headerRow());
  flow.body.push_back({*tableHeader, nullptr, true});
  for (const CartLine& line : sale.lines) {
    // The quantity is joined to its unit in one cell, and the amount is the line's own, before the
    // sale-level discount shown further down.
    flow.body.push_back({table.row({line.name, plainDecimal(line.qty) + " " + line.unit,
                                    CreditNotePdf::amount(bahtToSatang(line.lineAmount()))}),
                         tableHeader});
  }
  add(PdfBlock::space(16));
  add(cancelText("ส่วนลดเดิม " + satangText(sale.discount), plain, width));
  add(cancelText("VAT เดิม " + satangText(sale.vatAmount), plain, width));
  add(cancelText("ยอดยกเลิก " + satangText(sale.total), {18, true}, width));
  add(PdfBlock::space(16));
  add(cancelText("เอกสารอ้างอิงการยกเลิก ไม่ใช่ใบเสร็จรับเงินหรือใบลดหนี้ภาษี", plain, width));
  add(cancelText("การพิมพ์เอกสารนี้ไม่ทำรายการคืนเงินหรือปรับสต็อกซ้ำ", plain, width));
  add(PdfBlock::space(28));
  add(cancelText("ผู้อนุมัติ ................................       ผู้รับเอกสาร ................................", plain,
                 width));
  return flow;
}

void requireVoided(const Sale& sale) {
  // Being voided is not enough: a sale that carries return information is refused too.
  if (sale.status != SaleStatus::voided || sale.returnInfo) throw StateError("รายการนี้ไม่ใช่บิลที่ยกเลิก");
}

}  // namespace

std::string CancellationPdf::fileName(const Sale& sale) { return "cancelled-bill-" + sale.receiptNo + ".pdf"; }

CancellationPdf::Bytes CancellationPdf::render(const Sale& sale, const std::string& shopName) {
  // Checked here as well as in build, because render can be called directly.
  requireVoided(sale);
  PdfDocument document(QPageSize(QPageSize::A4), QMarginsF(kCancelMargin, kCancelMargin, kCancelMargin, kCancelMargin));
  PdfPageFlow flow(document);
  const double width = document.contentSize().width();
  // Both copies go through the same flow and document, so the result is one PDF holding the
  // original first.
  for (const char* label : kCancelCopyLabels) flow.addCopy(cancelCopy(sale, shopName, label, width));
  return document.finish();
}

Future<CancellationPdf::Bytes> CancellationPdf::build(Scheduler& scheduler, Sale sale, std::string shopName) {
  // A refusal comes back as a failed future instead of a throw, so callers handle it in the same
  // place as a rendering error. It also avoids starting background work for a sale that cannot be
  // printed.
  try {
    requireVoided(sale);
  } catch (...) {
    return Future<Bytes>::error(std::current_exception());
  }
  return runInBackground(scheduler,
                         [sale = std::move(sale), shopName = std::move(shopName)] { return render(sale, shopName); });
}

}  // namespace tamberlo
