#pragma once

#include <functional>
#include <string>

#include "services/payments/edc_settings_store.hpp"
#include "services/payments/edc_terminal_registry.hpp"

namespace tamberlo {

// The one door through which the pay sheet takes a card payment: reads the
// shop's terminal settings, refuses demo mode, disabled terminals and
// simulated adapters, runs the adapter and refuses any approval that is not
// a real payment. Refusals are error results carrying the provider asked
// for; exceptions of the store, the registry or the adapter propagate.
class EdcChargeService {
 public:
  // `bootstrap` registers the adapters when a provider has none.
  EdcChargeService(EdcSettingsStore& settings, EdcTerminalRegistry& registry, std::function<void()> bootstrap)
      : settings_(settings), registry_(registry), bootstrap_(std::move(bootstrap)) {}

  Future<EdcChargeResult> charge(EdcProvider provider, std::string billReference, std::string storeId, double amount);

 private:
  EdcSettingsStore& settings_;
  EdcTerminalRegistry& registry_;
  std::function<void()> bootstrap_;
};

}  // namespace tamberlo
