#pragma once

#include <string>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"

namespace tamberlo {

class FileDialogs;
class PdfPrintDialog;
class ReceiptPrinter;

enum class FinancialDocumentOutput { slip, a4, pdf };

// What an output of a document answered: `message` is the Thai reason when
// it failed, empty otherwise.
struct FinancialDocumentResult {
  bool ok = true;
  std::string message;
};

// The paper or file form of a credit note or a cancelled bill: both copies
// ("ต้นฉบับ", "สำเนา") as slips on the shop's slip printer, or the PDF on an
// A4 print or saved as a file.
class FinancialDocumentService {
 public:
  static constexpr const char* kFailedPrefix = "ดำเนินการไม่สำเร็จ: ";

  struct Parts {
    Scheduler& scheduler;
    ReceiptPrinter& printer;
    const StateHolder<ShopSettings>& settings;
    PdfPrintDialog* printDialog = nullptr;
    FileDialogs* files = nullptr;
  };

  explicit FinancialDocumentService(Parts parts) : parts_(parts) {}

  // Refuses a sale that is neither a return nor voided, a slip while the slip
  // printer is off or on Bluetooth. Never fails.
  Future<FinancialDocumentResult> output(Sale document, FinancialDocumentOutput output) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo
