/*
 * Chooses a retail barcode type, has zint encode the text and paints the resulting modules. The
 * vector from barcodeModules is what drawBars takes; painting needs only the order and number of
 * modules, not the symbology.
 */
#include "services/print/barcode_modules.hpp"

#include <zint.h>

#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <memory>
#include <string>

#include "core/shell_errors.hpp"

namespace tamberlo {

BarcodeSymbology retailSymbology(std::string_view data) {
  const bool digits =
      !data.empty() && std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Only the length and the digits count here; a wrong check digit shows up later, in
  // barcodeModules.
  if (digits && data.size() == 13) return BarcodeSymbology::ean13;
  if (digits && data.size() == 8) return BarcodeSymbology::ean8;
  return BarcodeSymbology::code128;
}

std::vector<bool> barcodeModules(BarcodeSymbology symbology, std::string_view data) {
  const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
  // Both EANs are given with their check digit, which zint verifies.
  symbol->symbology = symbology == BarcodeSymbology::code128 ? BARCODE_CODE128 : BARCODE_EANX_CHK;
  const int status =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  // Lower non-zero codes are zint warnings, with which the symbol is still usable.
  if (status >= ZINT_ERROR) {
    throw InvalidArgumentError(std::string(symbology == BarcodeSymbology::code128 ? "Code 128: " : "EAN: ") +
                               symbol->errtxt);
  }
  std::vector<bool> modules(static_cast<size_t>(symbol->width));
  for (int column = 0; column < symbol->width; ++column) {
    // zint packs eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
    modules[static_cast<size_t>(column)] = (symbol->encoded_data[0][column >> 3] >> (column & 7)) & 1;
  }
  return modules;
}

void drawBars(QPainter& painter, const QRectF& box, const std::vector<bool>& modules, double inset) {
  if (modules.empty() || box.width() <= 0 || box.height() <= 0) return;
  const double module = box.width() / static_cast<double>(modules.size());
  for (size_t column = 0; column < modules.size();) {
    if (!modules[column]) {
      ++column;
      continue;
    }
    size_t end = column;
    while (end < modules.size() && modules[end]) ++end;
    // With modules 2 units wide, a run of 3 and an inset of 0.1 give a bar of 5.8 units.
    painter.fillRect(QRectF(box.left() + static_cast<double>(column) * module + inset, box.top(),
                            static_cast<double>(end - column) * module - 2 * inset, box.height()),
                     Qt::black);
    column = end;
  }
}

}  // namespace tamberlo
