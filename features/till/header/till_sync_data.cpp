#include "features/till/header/till_sync_data.hpp"

#include "features/till/header/till_sync_steps.hpp"

namespace tamberlo {

Future<TillSyncAnswer> syncTillData(const TillSyncData& c) {
  auto steps = c.sources.steps;
  if (!steps) {
    steps = [stores = c.stores, &sales = c.sales, &shelf = c.shelf, sources = c.sources](const TillSyncRun& run) {
      return tillSyncSteps(stores, sales, shelf, sources, run);
    };
  }
  return runTillManualSync({.session = c.shared.sessionProvider,
                            .phase = c.shared.tillSyncUiProvider,
                            .queue = c.sales,
                            .catalog = c.shared.catalog,
                            .clock = c.clock,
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
