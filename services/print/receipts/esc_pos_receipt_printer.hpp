#pragma once

#include <string>

#include "services/print/receipts/receipt_printer.hpp"

namespace tamberlo {

// Draws each copy of a sale's document on a fresh ticket and sends them one
// after another, 400 ms apart; the drawer opens with the last copy of a
// sale (never a void, a return or the demo shop's).
class EscPosReceiptPrinter : public ReceiptPrinter {
 public:
  EscPosReceiptPrinter(SettingsReader settings, ReceiptPrinterDevices devices)
      : settings_(std::move(settings)), devices_(std::move(devices)) {}

  Future<void> printSale(const Sale& sale, const ReceiptPrintOptions& options) override;

 private:
  // The void note, the full tax invoice (a buyer or a copy label), the sale
  // slip or the credit note, whichever the sale needs.
  void writeSaleBody(SlipCanvas& canvas, const std::string& copyLabel, const Sale& sale, const ShopSettings& settings,
                     const ReceiptPrintOptions& options) const;
  Future<void> printCopies(Sale sale, ReceiptPrintOptions options, ShopSettings settings);

  SettingsReader settings_;
  ReceiptPrinterDevices devices_;
};

}  // namespace tamberlo
