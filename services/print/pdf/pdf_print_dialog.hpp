#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/future.hpp"

namespace tamberlo {

// How a PDF's pages go on the printer's sheets: one page a sheet of this
// size, inside these margins.
struct PdfPrintSetup {
  // The job's name in the system's queue.
  std::string documentName;
  double pageWidthMm = 210;
  double pageHeightMm = 297;
  double marginMm = 0;

  // The A4 documents carry their own margins on the page.
  static PdfPrintSetup a4(std::string documentName) { return {std::move(documentName), 210, 297, 0}; }
  // A label sheet is the label, without margins.
  static PdfPrintSetup label(std::string documentName, std::pair<double, double> sizeMm) {
    return {std::move(documentName), sizeMm.first, sizeMm.second, 0};
  }
};

// The system's print dialog for a PDF: the program shows Qt's, tests record.
class PdfPrintDialog {
 public:
  virtual ~PdfPrintDialog() = default;
  // True once every page went to the chosen printer, false when the user
  // cancelled; fails when the pages cannot be rasterised or printed.
  virtual Future<bool> print(std::vector<std::uint8_t> pdf, PdfPrintSetup setup) = 0;
};

}  // namespace tamberlo
