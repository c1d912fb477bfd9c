#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/async/future.hpp"
#include "services/print/pdf/pdf_page_source.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"

class QPrinter;

namespace tamberlo {

// Qt's print dialog over a QPrinter; on a worker, each page is rasterised
// by the labels' page source, one at a time, and drawn on its own sheet.
class QtPdfPrintDialog : public PdfPrintDialog {
 public:
  // The dialog is modal over what `parent` answers when it opens.
  QtPdfPrintDialog(std::function<QWidget*()> parent, Scheduler& scheduler, std::shared_ptr<const PdfPageSource> pages);

  Future<bool> print(std::vector<std::uint8_t> pdf, PdfPrintSetup setup) override;

  // Sets the printer's sheet to the setup's page size and margins.
  static void prepare(QPrinter& printer, const PdfPrintSetup& setup);
  // Every page onto the printer, one a sheet, scaled to the sheet's
  // printable area; the printer must outlive the answer.
  static Future<void> printPages(Scheduler& scheduler, std::shared_ptr<const PdfPageSource> pages,
                                 std::vector<std::uint8_t> pdf, QPrinter& printer);

 private:
  std::function<QWidget*()> parent_;
  Scheduler& scheduler_;
  std::shared_ptr<const PdfPageSource> pages_;
};

}  // namespace tamberlo
