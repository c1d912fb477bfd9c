/*
 * Turns a card transaction record into JSON and back. Reading is lenient: a missing text or one of
 * the wrong type counts as empty, and provider and status then fall back to fixed values, so an
 * incomplete record still loads.
 */
#include "services/payments/edc_txn_meta.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

constexpr std::string_view kDemoBrand = "DEMO";

std::string textOrEmpty(const nlohmann::ordered_json& json, std::string_view key) {
  const auto* value = json::find(json, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

EdcTxnMeta EdcTxnMeta::fromJson(const nlohmann::ordered_json& json) {
  EdcTxnMeta meta;
  if (!json.is_object()) return meta;
  meta.provider = edcProviderFromName(textOrEmpty(json, "provider")).value_or(EdcProvider::scb);
  // An unrecognised status becomes error, so a damaged name does not count as an approval.
  meta.status = edcChargeStatusFromName(textOrEmpty(json, "status")).value_or(EdcChargeStatus::error);
  meta.authCode = textOrEmpty(json, "authCode");
  meta.rrn = textOrEmpty(json, "rrn");
  meta.traceNo = textOrEmpty(json, "traceNo");
  meta.maskedPan = textOrEmpty(json, "maskedPan");
  meta.cardBrand = textOrEmpty(json, "cardBrand");
  meta.terminalId = textOrEmpty(json, "terminalId");
  meta.merchantId = textOrEmpty(json, "merchantId");
  meta.message = textOrEmpty(json, "message");
  meta.approvedAt = DateTime::tryParse(textOrEmpty(json, "approvedAt"));
  const auto* simulated = json::find(json, "simulated");
  // Either sign is enough: a record without the flag but with cardBrand DEMO still reads as
  // simulated, and toJson then writes the flag as true.
  meta.simulated = (simulated && simulated->is_boolean() && simulated->get<bool>()) || meta.cardBrand == kDemoBrand;
  return meta;
}

nlohmann::ordered_json EdcTxnMeta::toJson() const {
  nlohmann::ordered_json out;
  out["provider"] = toName(provider);
  out["status"] = toName(status);
  out["authCode"] = authCode;
  out["rrn"] = rrn;
  out["traceNo"] = traceNo;
  out["maskedPan"] = maskedPan;
  out["cardBrand"] = cardBrand;
  out["terminalId"] = terminalId;
  out["merchantId"] = merchantId;
  out["message"] = message;
  out["approvedAt"] = json::nullable(approvedAt);
  out["simulated"] = simulated;
  return out;
}

}  // namespace tamberlo
