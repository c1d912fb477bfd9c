#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/print/escpos/slip_sender.hpp"
#include "services/print/receipts/payment_qr_picture.hpp"

namespace tamberlo {

struct ReceiptPrintOptions {
  // Blank: the settings' shop name.
  std::string shopName;
  // None: the sale and the settings decide.
  std::optional<bool> printPromptPayQr;
  std::optional<bool> printTransferQr;
  // One slip per entry, each the copy's label; one slip when empty.
  std::vector<std::string> documentCopies;
};

// The one door through which a sale is printed on the shop's slip printer.
class ReceiptPrinter {
 public:
  using SettingsReader = std::function<ShopSettings()>;

  virtual ~ReceiptPrinter() = default;

  // Completes when the last copy has been handed to the printer, at once
  // when the slip printer is off. Fails with the first error of drawing or
  // sending, or before drawing for a link this platform cannot serve.
  virtual Future<void> printSale(const Sale& sale, const ReceiptPrintOptions& options) = 0;
  // Prepares the printer before the first sale; no printer link of this
  // platform needs it, so it completes at once.
  virtual Future<void> warmup() { return Future<void>::done(); }
};

// What the printer uses of the device besides the shop settings.
struct ReceiptPrinterDevices {
  SlipSender send;
  // Waits between copies; required.
  Scheduler* scheduler = nullptr;
  // The transfer and shop QR pictures kept on this device; none prints none.
  PaymentQrPictureLoader paymentQrPicture;
  // The raster ticket unless given.
  SlipCanvasFactory canvases;
};

// The post-payment print stage's printer; it reads the settings at each print.
std::unique_ptr<ReceiptPrinter> createReceiptPrinter(ReceiptPrinter::SettingsReader settings,
                                                     ReceiptPrinterDevices devices);

}  // namespace tamberlo
