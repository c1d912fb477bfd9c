/*
 * Registers the real adapter before the simulated ones, because the stubs take each slot still
 * empty by then; an adapter registered earlier is kept.
 */
#include "services/payments/bootstrap_edc_terminals.hpp"

#include <memory>

#include "services/payments/beam_bolt_terminal.hpp"
#include "services/payments/stub_edc_terminal.hpp"

namespace tamberlo {

void bootstrapEdcTerminals(EdcTerminalRegistry& registry, BeamBoltApi& api, Scheduler& scheduler, const Clock& clock) {
  if (!registry[EdcProvider::beamBolt]) {
    registry.registerTerminal(std::make_shared<BeamBoltTerminal>(api, scheduler, clock));
  }
  registerStubEdcTerminals(registry, scheduler, clock);
}

}  // namespace tamberlo
