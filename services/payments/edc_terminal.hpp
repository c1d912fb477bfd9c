#pragma once

#include "platform/async/future.hpp"
#include "services/payments/edc_charge_request.hpp"
#include "services/payments/edc_charge_result.hpp"
#include "services/payments/edc_terminal_config.hpp"

namespace tamberlo {

// What every card-terminal adapter offers.
class EdcTerminal {
 public:
  virtual ~EdcTerminal() = default;

  virtual EdcProvider provider() const = 0;
  virtual Future<bool> isReady(const EdcTerminalConfig& config) = 0;
  virtual Future<EdcChargeResult> charge(const EdcChargeRequest& request, const EdcTerminalConfig& config) = 0;
  // Completes once a cancel for the charge in flight has been sent.
  virtual Future<void> cancelPending() = 0;
};

}  // namespace tamberlo
