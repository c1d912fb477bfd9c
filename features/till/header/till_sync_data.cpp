#include "features/till/header/till_sync_data.hpp"

#include "features/hub/till_providers.hpp"
#include "features/till/header/till_sync_steps.hpp"

namespace tamberlo {

Future<TillSyncAnswer> syncTillData(const TillSyncData& c) {
  TillProviders& hub = c.hub;
  auto steps = c.sources.steps;
  if (!steps) {
    steps = [&hub, &shelf = c.shelf, sources = c.sources](const TillSyncRun& run) {
      return tillSyncSteps(hub, shelf, sources, run);
    };
  }
  return runTillManualSync({.session = hub.sessionProvider,
                            .phase = hub.tillSyncUiProvider,
                            .queue = hub.saleQueueProvider(),
                            .catalog = hub.catalog,
                            .clock = hub.clock(),
                            .scheduler = c.scheduler,
                            .logger = c.logger,
                            .sources = c.sources,
                            .steps = std::move(steps),
                            .applyCachedImages = c.centralImages.applyCached,
                            .autoSyncImages = c.centralImages.autoSync,
                            .shown = c.shown,
                            .notify = c.notify});
}

}  // namespace tamberlo
