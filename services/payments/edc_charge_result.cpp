/*
 * Builds the error and cancelled results from a default record, setting just provider, status and
 * message, so the other fields of the meta keep their defaults.
 */
#include "services/payments/edc_charge_result.hpp"

namespace tamberlo {

EdcChargeResult EdcChargeResult::error(EdcProvider provider, std::string message) {
  EdcChargeResult result;
  result.meta.provider = provider;
  result.meta.status = EdcChargeStatus::error;
  result.meta.message = std::move(message);
  return result;
}

EdcChargeResult EdcChargeResult::cancelled() {
  EdcChargeResult result;
  result.meta.provider = EdcProvider::beamBolt;
  result.meta.status = EdcChargeStatus::cancelled;
  result.meta.message = "ยกเลิกที่เครื่อง";
  return result;
}

}  // namespace tamberlo
