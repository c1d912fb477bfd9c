#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/shop/shop_settings.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "services/bills/buyer_info.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

class FileDialogs;
class PdfPrintDialog;
class ReceiptPrinter;
class TaxBuyerStore;

struct TaxInvoiceRequest {
  std::string saleId;
  std::string storeId;
  // As the buyer form returned it, with the chosen output.
  BuyerInfo buyer;
};

// What an issue answered: the Thai notices to show, empty ones not at all.
struct TaxInvoiceResult {
  enum class Outcome {
    // The buyer is on the sale; `notice` says how the paper or file went.
    issued,
    // The sale is gone or voided: nothing done.
    skipped,
    // The sale could not be stored with its buyer; nothing printed.
    failed,
  };
  Outcome outcome = Outcome::skipped;
  // The buyer did not join the shop's book; the invoice went on.
  std::string bookNotice;
  std::string notice;
};

// A full tax invoice for a past sale: the buyer written onto the sale and
// into the shop's book, then the original and copy as slips, an A4 print
// or a PDF file.
class TaxInvoiceService {
 public:
  struct Parts {
    MemorySaleQueue& queue;
    TaxBuyerStore& book;
    ReceiptPrinter& printer;
    const StateHolder<ShopSettings>& settings;
    const StateHolder<std::optional<StoreSession>>& session;
    Scheduler& scheduler;
    PdfPrintDialog* printDialog = nullptr;
    FileDialogs* files = nullptr;
    // The mark on an invoice of a shop without a logo of its own.
    std::optional<std::vector<std::uint8_t>> fallbackLogo;
  };

  explicit TaxInvoiceService(Parts parts) : parts_(std::move(parts)) {}

  // The buyer form's starting values: from the sale, its member and the
  // shop's book. None for a missing or voided sale, which gets no invoice.
  std::optional<BuyerInfo> startingBuyer(const std::string& saleId, const std::string& storeId) const;
  // Never fails.
  Future<TaxInvoiceResult> issue(TaxInvoiceRequest request) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo
