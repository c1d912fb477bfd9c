/*
 * Prints a PDF by turning each page into a picture and painting it onto a QPrinter. print sets up
 * the printer, shows the dialog and, once accepted, starts printPages, which hands the drawing to
 * a worker. The answer is false for a cancelled dialog, true after the last sheet, and an
 * exception when drawing fails. The printer is shared by these steps and has to live until the
 * worker is done.
 */
#include "ui/system/qt_pdf_print_dialog.hpp"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "core/shell_errors.hpp"
#include "services/print/pdf/pdf_document.hpp"

namespace tamberlo {
namespace {

// Enough for sharp text and bars; higher resolutions only grow the pictures.
constexpr int kMaxPrintDpi = 300;

// Runs on a worker: the printer is touched by nothing else meanwhile, and
// one page's picture is held at a time.
void drawSheets(const PdfPageSource& pages, const std::vector<std::uint8_t>& pdf, QPrinter& printer, int dpi) {
  const std::unique_ptr<PdfPageDocument> document = pages.open(pdf, dpi);
  QPainter painter;
  for (int index = 0; index < document->pageCount(); ++index) {
    const QImage page = document->render(index);
    // The job begins after the first page has rendered, so a PDF that fails there starts no print
    // job. Later pages ask for a new sheet first.
    if (index == 0) {
      if (!painter.begin(&printer)) throw StateError("เริ่มพิมพ์ไม่ได้");
    } else if (!printer.newPage()) {
      throw StateError("ขึ้นหน้าใหม่ในการพิมพ์ไม่ได้");
    }
    const QRectF sheet = printer.pageLayout().paintRectPixels(printer.resolution());
    // Fits the page inside the sheet without distortion. A 1000 by 2000 picture on a 2400 by 3200
    // area grows by 1.6 to 1600 by 3200 and is centred with 400 pixels free on each side.
    const QSizeF fitted = QSizeF(page.size()).scaled(sheet.size(), Qt::KeepAspectRatio);
    // The painter starts at the printable area's corner.
    const QRectF target((sheet.width() - fitted.width()) / 2, (sheet.height() - fitted.height()) / 2, fitted.width(),
                        fitted.height());
    painter.drawImage(target, page);
  }
  // A document without pages never begins the painter, so there is nothing to end.
  if (painter.isActive() && !painter.end()) throw StateError("พิมพ์ไม่สำเร็จ");
}

}  // namespace

QtPdfPrintDialog::QtPdfPrintDialog(std::function<QWidget*()> parent, Scheduler& scheduler,
                                   std::shared_ptr<const PdfPageSource> pages)
    : parent_(parent), scheduler_(scheduler), pages_(std::move(pages)) {}

void QtPdfPrintDialog::prepare(QPrinter& printer, const PdfPrintSetup& setup) {
  printer.setDocName(QString::fromStdString(setup.documentName));
  // With no margin the whole sheet is asked for, not just the part inside the printer's margins.
  printer.setFullPage(setup.marginMm <= 0);
  // Portrait keeps width and height as given, even for a sheet wider than tall; landscape would
  // swap them. The empty minimum margins let small margins through unchanged.
  const QPageLayout layout(exactPageSize(setup.pageWidthMm, setup.pageHeightMm), QPageLayout::Portrait,
                           QMarginsF(setup.marginMm, setup.marginMm, setup.marginMm, setup.marginMm),
                           QPageLayout::Millimeter, QMarginsF());
  printer.setPageLayout(layout);
}

Future<void> QtPdfPrintDialog::printPages(Scheduler& scheduler, std::shared_ptr<const PdfPageSource> pages,
                                          std::vector<std::uint8_t> pdf, QPrinter& printer) {
  // Limits the pictures only: a 1200 dpi printer gets pages rendered at 300, which drawSheets
  // scales up to the printer's own pixels. Read after the dialog, so the user's choice of printer
  // counts.
  const int dpi = std::clamp(printer.resolution(), 72, kMaxPrintDpi);
  return runInBackground(scheduler, [pages = std::move(pages), pdf = std::move(pdf), &printer, dpi] {
    drawSheets(*pages, pdf, printer, dpi);
  });
}

Future<bool> QtPdfPrintDialog::print(std::vector<std::uint8_t> pdf, PdfPrintSetup setup) {
  Promise<bool> promise;
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  // Done before the dialog is built, so it opens with this page size already set.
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
