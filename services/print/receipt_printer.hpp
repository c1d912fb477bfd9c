// Least form of the receipt printer: the printer object and its settings reader; to be completed by the printing work.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/sale.hpp"
#include "domain/models/shop_settings.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

struct ReceiptPrintOptions {
  std::string shopName;
  std::optional<bool> printPromptPayQr;
  std::optional<bool> printTransferQr;
  // One slip per entry; one slip when empty.
  std::vector<std::string> documentCopies;
};

class ReceiptPrinter {
 public:
  using SettingsReader = std::function<ShopSettings()>;

  explicit ReceiptPrinter(SettingsReader settings) : settings_(std::move(settings)) {}
  virtual ~ReceiptPrinter() = default;

  // Completes at once when the slip printer is off or linked over Bluetooth.
  virtual Future<void> printSale(const Sale& sale, const ReceiptPrintOptions& options);

 protected:
  // The settings as they are at this print.
  ShopSettings settings() const { return settings_(); }

 private:
  SettingsReader settings_;
};

// The post-payment print stage's printer; it reads the settings at each print.
std::unique_ptr<ReceiptPrinter> createReceiptPrinter(ReceiptPrinter::SettingsReader settings);

}  // namespace tamberlo
