/*
 * Answers card charges without a bank's SDK: after a delay, demo mode gives a simulated approval
 * and any other mode an error. The approval is filled from the clock, the bill reference and the
 * config, and is marked as simulated so that it can be told from a real one. A helper registers
 * such an adapter for the providers that have none.
 */
#include "services/payments/stub_edc_terminal.hpp"

#include <memory>
#include <string>

namespace tamberlo {
namespace {

// The current milliseconds without their first 7 digits: 6 digits today.
std::string demoStamp(const DateTime& now) {
  const std::string millis = std::to_string(now.microsecondsSinceEpoch() / 1000);
  // 1700000000123 loses 1700000 and leaves 000123. The six digits start again every 1,000,000 ms,
  // about 17 minutes, so they do not identify a charge by themselves.
  return millis.size() > 7 ? millis.substr(7) : std::string();
}

std::string orDefault(const std::string& value, const char* fallback) { return value.empty() ? fallback : value; }

}  // namespace

// enabled is not consulted: a config that is enabled but not in demo mode is not ready.
Future<bool> StubEdcTerminal::isReady(const EdcTerminalConfig& config) { return Future<bool>::value(config.demoMode); }

Future<EdcChargeResult> StubEdcTerminal::charge(const EdcChargeRequest& given, const EdcTerminalConfig& givenConfig) {
  // The caller's arguments may be gone when the delay is over.
  const EdcChargeRequest request = given;
  const EdcTerminalConfig config = givenConfig;
  // Both outcomes wait. The adapter must outlive the delay, since its members are used afterwards.
  co_await delayFor(scheduler_, delay_);
  if (!config.demoMode) {
    co_return EdcChargeResult::error(provider_,
                                     "ยังไม่ได้เชื่อม SDK " + edcLabel(provider_) + " — ต้องได้รับ SDK/สิทธิ์จากธนาคารก่อน");
  }
  co_return simulatedApproval(request, config);
}

EdcChargeResult StubEdcTerminal::simulatedApproval(const EdcChargeRequest& request,
                                                   const EdcTerminalConfig& config) const {
  // Read once, so the stamp and approvedAt describe the same instant.
  const DateTime now = clock_.now();
  const std::string stamp = demoStamp(now);
  EdcChargeResult result;
  EdcTxnMeta& meta = result.meta;
  meta.provider = provider_;
  meta.status = EdcChargeStatus::approved;
  meta.authCode = "D" + stamp;
  meta.rrn = request.billReference;
  meta.traceNo = stamp;
  meta.maskedPan = "****0000";
  // EdcTxnMeta::fromJson takes this brand as simulated even when the flag is absent.
  meta.cardBrand = "DEMO";
  meta.terminalId = orDefault(config.terminalId, "DEMO-TID");
  meta.merchantId = orDefault(config.merchantId, "DEMO-MID");
  meta.message = "อนุมัติโหมดทดลอง";
  meta.approvedAt = now;
  meta.simulated = true;
  return result;
}

void registerStubEdcTerminals(EdcTerminalRegistry& registry, Scheduler& scheduler, const Clock& clock) {
  for (EdcProvider provider : kEdcProviders) {
    // An adapter registered earlier stays, and one registered later for the same provider replaces
    // the stub.
    if (!registry[provider]) registry.registerTerminal(std::make_shared<StubEdcTerminal>(provider, scheduler, clock));
  }
}

}  // namespace tamberlo
