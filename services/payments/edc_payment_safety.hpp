#pragma once

#include <optional>
#include <string>

#include "services/payments/edc_txn_meta.hpp"

namespace tamberlo {

// Whether a card amount may be charged and a card result may close a sale.
struct EdcPaymentSafety {
  // nullopt when the amount may be charged, else the Thai message. A card
  // payment gives no change: the two must match to the satang.
  static std::optional<std::string> validateAmount(double amount, double billTotal);
  // Only a real approval: not simulated and not of the brand "DEMO".
  static bool canCloseSale(const EdcTxnMeta& meta);
};

}  // namespace tamberlo
