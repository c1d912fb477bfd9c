/*
 * Runs a card charge through BeamBoltApi: save a pending record, create the payment, poll its
 * status and turn the final reply into a result. The stored record lets a later charge for the
 * same bill and amount resume the earlier payment, while a different bill or amount is refused.
 * cancelPending may run while charge is suspended; the two meet through cancelRequested_ and the
 * stored record. An approved charge leaves the record in place for the api's markRecorded and
 * acknowledge.
 */
#include "services/payments/beam_bolt_terminal.hpp"

#include <algorithm>

#include "domain/models/common/money.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

constexpr const char* kPending = "pending";

std::string terminalTextAt(const ordered_json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool numberEquals(const ordered_json& object, const char* key, int64_t expected) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return false;
  // Integers are compared exactly; a JSON 12500.0 still equals 12500 through the double
  // comparison, but the string "12500" does not match.
  if (found->is_number_integer()) return found->get<int64_t>() == expected;
  return found->get<double>() == static_cast<double>(expected);
}

EdcChargeResult refused(std::string message) {
  return EdcChargeResult::error(EdcProvider::beamBolt, std::move(message));
}

}  // namespace

Future<bool> BeamBoltTerminal::isReady(const EdcTerminalConfig& config) {
  // A configuration in demo mode is not ready, even when enabled.
  return Future<bool>::value(config.enabled && !config.demoMode);
}

std::chrono::seconds BeamBoltTerminal::waitLimit(int timeoutSeconds) {
  // The setting is held to 90 to 600 seconds and gets 20 more: 30 gives 110, 120 gives 140 and 900
  // gives 620.
  return std::chrono::seconds(std::clamp(timeoutSeconds, 90, 600) + 20);
}

std::optional<std::string> BeamBoltTerminal::refusalFor(const ordered_json& record, const std::string& billReference,
                                                        int64_t satang) {
  // Tested first, so a payment already on a bill is refused even when the bill reference and
  // amount match.
  if (record.contains("receiptNo")) return "รายการ Bolt+ นี้บันทึกบิลแล้ว แต่ยังรอแจ้งเซิร์ฟเวอร์ ห้ามเรียกเก็บซ้ำ";
  if (terminalTextAt(record, "billReference") != billReference) {
    return "มีรายการ Bolt+ ของบิลเดิมค้างอยู่ ห้ามนำผลรับเงินไปใช้กับบิลใหม่";
  }
  // A record that could not be read arrives as an empty object and is refused here at the latest,
  // as it has no amount.
  if (!numberEquals(record, "amount", satang)) return "มียอด Bolt+ เดิมค้างอยู่ ต้องตรวจ/ยกเลิกก่อนเปลี่ยนยอด";
  return std::nullopt;
}

Future<EdcChargeResult> BeamBoltTerminal::charge(const EdcChargeRequest& given, const EdcTerminalConfig& config) {
  // The arguments are references that may not outlive the first suspension, so what is needed
  // later is copied now.
  const EdcChargeRequest request = given;
  const int timeoutSeconds = config.timeoutSeconds;
  const std::string storeId = request.storeId;
  storeId_ = storeId;
  // Cleared so that a cancel asked for during an earlier charge does not end this one.
  cancelRequested_ = false;
  // One baht is 100 satang, so 125.50 baht is compared and sent as the whole number 12550.
  const int64_t satang = bahtToSatang(request.amount);

  const std::optional<ordered_json> existing = co_await api_.pending(storeId);
  ordered_json record;
  if (existing) {
    if (auto refusal = refusalFor(*existing, request.billReference, satang)) co_return refused(*refusal);
    record = *existing;  // resumed: the provider knows this payment by its reference
  } else {
    // The reference is made once per payment and stored, so a repeated create after a failure
    // sends the same one instead of naming a new payment.
    record = {{"amount", satang}, {"reference", "POS-" + newUuidV4()}, {"billReference", request.billReference}};
  }
  // Saved before anything is sent, and again once the attempt id is known,
  // so that a crash at any point leaves enough to resume or cancel.
  api_.savePending(storeId, record);
  ordered_json reply = co_await api_.call(
      "create", storeId, {{"amount", satang}, {"reference", record["reference"]}, {"timeoutSeconds", timeoutSeconds}});
  const std::string attemptId = terminalTextAt(reply, "attemptId");
  // A reply without an id leaves the one already stored, which a resumed payment may still need.
  if (!attemptId.empty()) record["attemptId"] = attemptId;
  api_.savePending(storeId, record);

  // Counted from after the create reply, so the time that call took is not part of the wait.
  const auto deadline = scheduler_.now() + waitLimit(timeoutSeconds);
  while (terminalTextAt(reply, "status") == kPending) {
    if (cancelRequested_) {
      // The flag stays set, so a cancel that leaves the payment pending is asked for again on each
      // round.
      reply = co_await cancelRound(storeId);
      if (terminalTextAt(reply, "status") != kPending) break;
    }
    if (scheduler_.now() >= deadline) {
      // The outcome is unknown, so the record is kept: charging the same bill and amount again
      // picks up this payment.
      co_return refused("ยังไม่ทราบผล Bolt+ ห้ามรับเงินซ้ำ กดยืนยันเพื่อตรวจรายการเดิม หรือยกเลิกยอด");
    }
    co_await delayFor(scheduler_, kPollEvery);
    reply = co_await api_.call("status", storeId, {{"attemptId", terminalTextAt(record, "attemptId")}});
  }
  co_return outcome(reply, storeId, satang);
}

// A cancel the function confirmed at once has already dropped the record;
// the attempt is then cancelled, not unknown.
Future<ordered_json> BeamBoltTerminal::cancelRound(const std::string& storeId) {
  const std::optional<ordered_json> record = co_await api_.pending(storeId);
  // cancelPending can have had its cancel confirmed while the loop was waiting, and api_.cancel
  // would throw without a record.
  if (!record) co_return ordered_json{{"status", "cancelled"}};
  co_return co_await api_.cancel(storeId);
}

EdcChargeResult BeamBoltTerminal::outcome(const ordered_json& reply, const std::string& storeId, int64_t satang) const {
  const std::string status = terminalTextAt(reply, "status");
  if (status == "cancelled") {
    // A create or status reply can also say cancelled, and on that path nothing has dropped the
    // record yet.
    api_.clearPending(storeId);
    return EdcChargeResult::cancelled();
  }
  // An approval counts only for exactly the amount asked and in THB; a refusal here keeps the
  // record, so no new bill can be charged over it.
  if (status != "approved" || !numberEquals(reply, "amount", satang) || terminalTextAt(reply, "currency") != "THB") {
    return refused("ผล Bolt+ ไม่ตรงกับยอดชำระ ห้ามปิดบิล");
  }
  const auto testMode = reply.find("testMode");
  // Only an explicit false passes: a missing testMode, null or true is treated as a test approval.
  if (testMode == reply.end() || *testMode != false) {
    return refused("Beam Playground อนุมัติทดสอบเท่านั้น ไม่สามารถปิดบิลจริงได้");
  }
  EdcChargeResult result;
  EdcTxnMeta& meta = result.meta;
  meta.provider = EdcProvider::beamBolt;
  meta.status = EdcChargeStatus::approved;
  meta.rrn = terminalTextAt(reply, "chargeId");
  meta.traceNo = terminalTextAt(reply, "intentId");
  meta.maskedPan = terminalTextAt(reply, "maskedPan");
  meta.cardBrand = terminalTextAt(reply, "cardBrand");
  meta.terminalId = terminalTextAt(reply, "terminalId");
  meta.merchantId = terminalTextAt(reply, "merchantId");
  meta.approvedAt = clock_.now();
  return result;
}

Future<void> BeamBoltTerminal::cancelPending() {
  // Set before the first await, so the polling loop sees the request even if the direct cancel
  // below throws.
  cancelRequested_ = true;
  // Empty until a charge has started on this object, so there is nothing to cancel.
  if (!storeId_) co_return;
  const std::string storeId = *storeId_;
  co_await api_.cancel(storeId);
}

}  // namespace tamberlo
