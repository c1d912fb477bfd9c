#pragma once

#include <chrono>

#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"
#include "services/payments/edc_terminal.hpp"
#include "services/payments/edc_terminal_registry.hpp"

namespace tamberlo {

// A simulated terminal: in demo mode it approves after its delay, otherwise
// it answers that the bank's SDK is not connected. Its approvals are marked
// simulated and can never close a sale.
class StubEdcTerminal : public EdcTerminal {
 public:
  static constexpr std::chrono::milliseconds kDelay{400};

  StubEdcTerminal(EdcProvider provider, Scheduler& scheduler, const Clock& clock,
                  std::chrono::milliseconds delay = kDelay)
      : provider_(provider), scheduler_(scheduler), clock_(clock), delay_(delay) {}

  EdcProvider provider() const override { return provider_; }
  Future<bool> isReady(const EdcTerminalConfig& config) override;
  Future<EdcChargeResult> charge(const EdcChargeRequest& request, const EdcTerminalConfig& config) override;
  // Nothing is ever in flight.
  Future<void> cancelPending() override { return Future<void>::done(); }

 private:
  EdcChargeResult simulatedApproval(const EdcChargeRequest& request, const EdcTerminalConfig& config) const;

  EdcProvider provider_;
  Scheduler& scheduler_;
  const Clock& clock_;
  std::chrono::milliseconds delay_;
};

// A simulated terminal for every provider still without an adapter.
void registerStubEdcTerminals(EdcTerminalRegistry& registry, Scheduler& scheduler, const Clock& clock);

}  // namespace tamberlo
