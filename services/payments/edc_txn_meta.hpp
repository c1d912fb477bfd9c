#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/time/date_time.hpp"
#include "services/payments/edc_provider.hpp"

namespace tamberlo {

// The record of one card transaction, kept with the sale as the card
// payment's "edc" map.
struct EdcTxnMeta {
  EdcProvider provider = EdcProvider::scb;
  EdcChargeStatus status = EdcChargeStatus::error;
  std::string authCode;
  // Retrieval reference; the charge id for Beam Bolt+.
  std::string rrn;
  // Trace number; the payment-intent id for Beam Bolt+.
  std::string traceNo;
  std::string maskedPan;
  // "DEMO" on a simulated approval.
  std::string cardBrand;
  std::string terminalId;
  std::string merchantId;
  // Thai message for the cashier; empty on approval.
  std::string message;
  std::optional<DateTime> approvedAt;
  bool simulated = false;

  // Never fails: what is missing or unknown takes its default.
  static EdcTxnMeta fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  bool operator==(const EdcTxnMeta&) const = default;
};

}  // namespace tamberlo
