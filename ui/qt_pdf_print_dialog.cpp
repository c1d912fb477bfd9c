/*
 * Prints a PDF by drawing its pages as images onto a QPrinter set up in Qt's print dialog. print
 * opens the dialog and returns at once with a future; accepting leads to printPages, whose
 * drawSheets coroutine pulls one page image after another. The future gives true when the pages
 * are done, false when the dialog is not accepted, and the error if drawing fails. The object must
 * outlive the open dialog, whose handler uses its scheduler and page source.
 */
#include "ui/qt_pdf_print_dialog.hpp"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "core/shell_errors.hpp"
#include "services/print/pdf_document.hpp"
#include "services/print/pdf_page_sequence.hpp"

namespace tamberlo {
namespace {

// Enough for sharp text and bars; higher resolutions only grow the pictures.
constexpr int kMaxPrintDpi = 300;

// Shared with the coroutine so the page sequence and painter last across its suspensions. The
// printer is a bare reference, which the caller must keep alive until the future completes.
struct SheetRun {
  std::unique_ptr<PdfPageSequence<QImage>> pages;
  QPainter painter;
  bool started = false;
};

Future<void> drawSheets(std::shared_ptr<SheetRun> run, QPrinter& printer) {
  while (true) {
    const std::optional<QImage> page = co_await run->pages->next();
    if (!page) break;
    // begin opens the first sheet itself, so newPage is for later pages: three pages mean one
    // begin and two newPage calls. Waiting for a page before begin means a PDF that yields none
    // starts no print job.
    if (!run->started) {
      if (!run->painter.begin(&printer)) throw StateError("เริ่มพิมพ์ไม่ได้");
      run->started = true;
    } else if (!printer.newPage()) {
      throw StateError("ขึ้นหน้าใหม่ในการพิมพ์ไม่ได้");
    }
    const QRectF sheet = printer.pageLayout().paintRectPixels(printer.resolution());
    // The page is scaled to fit and centred: a 500 x 500 image on a 1000 x 2000 area is drawn 1000
    // x 1000 from y = 500.
    const QSizeF fitted = QSizeF(page->size()).scaled(sheet.size(), Qt::KeepAspectRatio);
    // The painter starts at the printable area's corner.
    const QRectF target((sheet.width() - fitted.width()) / 2, (sheet.height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    run->painter.drawImage(target, *page);
  }
  if (run->started && !run->painter.end()) throw StateError("พิมพ์ไม่สำเร็จ");
}

}  // namespace

QtPdfPrintDialog::QtPdfPrintDialog(std::function<QWidget*()> parent, Scheduler& scheduler,
                                   std::shared_ptr<const PdfPageSource> pages)
    : parent_(parent), scheduler_(scheduler), pages_(std::move(pages)) {}

void QtPdfPrintDialog::prepare(QPrinter& printer, const PdfPrintSetup& setup) {
  printer.setDocName(QString::fromStdString(setup.documentName));
  printer.setFullPage(setup.marginMm <= 0);
  const QPageLayout layout(exactPageSize(setup.pageWidthMm, setup.pageHeightMm), QPageLayout::Portrait,
                           QMarginsF(setup.marginMm, setup.marginMm, setup.marginMm, setup.marginMm),
                           QPageLayout::Millimeter, QMarginsF());
  printer.setPageLayout(layout);
}

Future<void> QtPdfPrintDialog::printPages(Scheduler& scheduler, std::shared_ptr<const PdfPageSource> pages,
                                          std::vector<std::uint8_t> pdf, QPrinter& printer) {
  auto run = std::make_shared<SheetRun>();
  // A 1200 dpi printer gets pages rendered at 300, and one reporting 50 gets 72; drawSheets scales
  // to the sheet, so this changes sharpness and not printed size.
  const int dpi = std::clamp(printer.resolution(), 72, kMaxPrintDpi);
  run->pages = std::make_unique<PdfPageSequence<QImage>>(scheduler, std::move(pages), std::move(pdf), dpi,
                                                         [](const QImage& page) { return page; });
  return drawSheets(run, printer);
}

Future<bool> QtPdfPrintDialog::print(std::vector<std::uint8_t> pdf, PdfPrintSetup setup) {
  Promise<bool> promise;
  // Shared because the dialog deletes itself on close while printing may still run; the completion
  // callback holds a copy until then.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  prepare(*printer, setup);
  auto* dialog = new QPrintDialog(printer.get(), parent_ ? parent_() : nullptr);
  dialog->setWindowTitle("พิมพ์");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [this, promise, printer, pdf = std::move(pdf)](int result) mutable {
                     if (result != QDialog::Accepted) {
                       promise.setValue(false);
                       return;
                     }
                     printPages(scheduler_, pages_, std::move(pdf), *printer)
                         .onComplete([promise, printer](const Future<void>& done) {
                           if (done.hasError()) {
                             promise.setException(done.exception());
                           } else {
                             promise.setValue(true);
                           }
                         });
                   });
  dialog->open();
  return promise.future();
}

}  // namespace tamberlo
