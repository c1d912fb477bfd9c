#pragma once

#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"
#include "services/payments/beam_bolt_api.hpp"
#include "services/payments/edc_terminal_registry.hpp"

namespace tamberlo {

// The start-up registration of the adapters: Beam Bolt+ through its cloud
// function unless one is registered, then a simulated adapter for every
// provider still without one. Never fails.
void bootstrapEdcTerminals(EdcTerminalRegistry& registry, BeamBoltApi& api, Scheduler& scheduler, const Clock& clock);

}  // namespace tamberlo
