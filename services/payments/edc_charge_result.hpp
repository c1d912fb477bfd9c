#pragma once

#include <string>

#include "services/payments/edc_txn_meta.hpp"

namespace tamberlo {

// What a terminal answers for one charge. Refusals are results with a Thai
// message, not exceptions.
struct EdcChargeResult {
  EdcTxnMeta meta;

  bool isApproved() const { return meta.status == EdcChargeStatus::approved; }

  static EdcChargeResult error(EdcProvider provider, std::string message);
  // Cancelled at the Beam Bolt+ terminal.
  static EdcChargeResult cancelled();
};

}  // namespace tamberlo
