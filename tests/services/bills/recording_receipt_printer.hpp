#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "services/print/receipts/receipt_printer.hpp"

namespace tamberlo::testing {

// Keeps each print it is asked for; fails every one while `failure` is set.
class RecordingReceiptPrinter : public ReceiptPrinter {
 public:
  Future<void> printSale(const Sale& sale, const ReceiptPrintOptions& options) override {
    if (!failure.empty()) return Future<void>::failed(std::runtime_error(failure));
    prints.push_back({sale, options});
    return Future<void>::done();
  }
  std::vector<std::pair<Sale, ReceiptPrintOptions>> prints;
  std::string failure;
};

}  // namespace tamberlo::testing
