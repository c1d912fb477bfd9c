/*
 * Runs one card payment through a chain of refusals, ordered so that whatever the amount and the
 * settings can decide is settled before an adapter is looked up. The adapter must then report
 * ready before it is charged, and its approval is checked once more at the end.
 */
#include "services/payments/edc_charge_service.hpp"

#include "services/payments/edc_payment_safety.hpp"
#include "services/payments/stub_edc_terminal.hpp"

namespace tamberlo {

Future<EdcChargeResult> EdcChargeService::charge(EdcProvider provider, std::string billReference, std::string storeId,
                                                 double amount) {
  // Only the positivity rule can fail here; the pay sheet has matched the
  // amount to the bill.
  if (auto message = EdcPaymentSafety::validateAmount(amount, amount)) {
    co_return EdcChargeResult::error(provider, *message);
  }
  const std::string label = edcLabel(provider);
  const EdcTerminalConfig config = co_await settings_.load(provider, storeId);
  if (config.demoMode) co_return EdcChargeResult::error(provider, "โหมดทดลองไม่สามารถปิดบิลขายจริงได้");
  if (!config.enabled) {
    co_return EdcChargeResult::error(provider, "ยังไม่ได้เปิดใช้งาน " + label + " ในการตั้งค่าร้าน");
  }
  // Bootstrapping waits until a provider without an adapter is asked for; the lookup follows it
  // because it may just have filled the slot.
  if (!registry_[provider]) bootstrap_();
  EdcTerminal& terminal = registry_.require(provider);
  // A simulated terminal never receives a charge from here.
  if (dynamic_cast<StubEdcTerminal*>(&terminal)) {
    co_return EdcChargeResult::error(provider, "ยังไม่ได้เชื่อม SDK " + label + " จึงไม่สามารถรับเงินจริงได้");
  }
  const bool ready = co_await terminal.isReady(config);
  if (!ready) co_return EdcChargeResult::error(provider, "เครื่อง/แอป " + label + " ยังไม่พร้อม — ตรวจการเชื่อมต่อ");
  EdcChargeResult result = co_await terminal.charge({amount, billReference, storeId}, config);
  // Declined, cancelled, timeout and error results skip this check and reach the caller unchanged.
  if (result.isApproved() && !EdcPaymentSafety::canCloseSale(result.meta)) {
    co_return EdcChargeResult::error(provider, "ผลอนุมัติจำลอง ไม่ใช่การรับเงินจริง");
  }
  co_return result;
}

}  // namespace tamberlo
