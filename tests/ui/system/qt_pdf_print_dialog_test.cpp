/*
 * Prints PDF bytes through the print dialog's own path and checks what comes out. The first test
 * has price tags and a tax invoice rendered to PDF, drawn into a QPrinter that writes a file, and
 * the result measured in points. The second opens the dialog, rejects it and waits for its answer.
 * Both use a ManualScheduler, so a pending answer arrives while the test advances the loop.
 */
#include "ui/system/qt_pdf_print_dialog.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/async/manual_scheduler.hpp"
#include "services/print/price_tags/price_tag_pdf.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"
#include "services/print/tax_documents/tax_invoice_pdf.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/widget_harness.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using PrintBytes = std::vector<std::uint8_t>;

// A file that can't be opened gives an empty list, which the callers notice as a PDF without the
// expected pages.
PrintBytes fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  return {data.begin(), data.end()};
}

// What the dialog draws once accepted, into a printer writing a PDF file.
PrintBytes printedThrough(const PrintBytes& pdf, const PdfPrintSetup& setup) {
  ManualScheduler loop;
  // The folder is deleted with everything in it when this object goes out of scope, so the bytes
  // are read before the return.
  QTemporaryDir folder;
  QPrinter printer(QPrinter::HighResolution);
  QtPdfPrintDialog::prepare(printer, setup);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(folder.filePath("printed.pdf"));
  auto printed = QtPdfPrintDialog::printPages(loop, std::make_shared<QtPdfPageSource>(), pdf, printer);
  // A print that never finishes or ends in an error gives no bytes, and the page count asserted by
  // the test then fails.
  if (!testing::advanceUntilDone(loop, printed) || printed.hasError()) return {};
  return fileBytes(folder.filePath("printed.pdf"));
}

TEST(QtPdfPrintDialogTest, SheetsKeepThePageCountAndSize) {
  testing::testApplication();
  Product product;
  product.name = "สบู่ก้อน";
  product.price = 25;
  product.barcodes = {"8850999320014"};
  const PriceTagLabel label{StickerLabelSize::mm50x30};
  const auto tags = PriceTagPdf::render({}, {{product, 3}}, label, "ร้าน");
  const auto labels = printedThrough(tags, PdfPrintSetup::label("ป้ายราคา", PriceTagPdf::sizeMm(label)));
  const auto labelSizes = testing::pdfPageSizes(labels);
  ASSERT_EQ(labelSizes.size(), 3u);
  for (const auto& size : labelSizes) {
    // PDF sizes are in points, 72 to the inch: 50 mm / 25.4 × 72 = 141.73 and 30 mm gives 85.04.
    EXPECT_NEAR(size.width(), 141.73, 0.6);
    EXPECT_NEAR(size.height(), 85.04, 0.6);
  }
  Sale sale;
  sale.receiptNo = "251216010042";
  const auto invoice = TaxInvoicePdf::render("", "", "", std::nullopt, sale, ShopSettings());
  const auto sheets = printedThrough(invoice, PdfPrintSetup::a4(TaxInvoicePdf::fileName(sale)));
  const auto sheetSizes = testing::pdfPageSizes(sheets);
  ASSERT_EQ(sheetSizes.size(), 2u);
  // A4 is 210 × 297 mm, which is 595.28 × 841.89 points.
  EXPECT_NEAR(sheetSizes[0].width(), 595.28, 0.6);
  EXPECT_NEAR(sheetSizes[0].height(), 841.89, 0.6);
  testing::saveReviewShot(testing::pdfPage(sheets, 1, 50), "printed_tax_invoice.png");
}

TEST(QtPdfPrintDialogTest, CancelledDialogAnswersFalse) {
  testing::testApplication();
  ManualScheduler loop;
  QtPdfPrintDialog dialog([] { return nullptr; }, loop, std::make_shared<QtPdfPageSource>());
  auto answer = dialog.print({'%', 'P', 'D', 'F'}, PdfPrintSetup::a4("x.pdf"));
  QPrintDialog* shown = nullptr;
  // print() hands back just the answer, so the open dialog is looked up among the application's
  // top-level widgets.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* print = qobject_cast<QPrintDialog*>(widget)) shown = print;
  }
  ASSERT_NE(shown, nullptr);
  shown->reject();
  // The rejection reaches the answer through the loop, so it is advanced before get() is called.
  ASSERT_TRUE(testing::advanceUntilDone(loop, answer));
  EXPECT_FALSE(answer.get());
  // The closed dialog deletes itself.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* widget : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QPrintDialog*>(widget), nullptr);
}

}  // namespace
}  // namespace tamberlo
