#pragma once

#include <chrono>
#include <functional>

#include "platform/async/future.hpp"
#include "services/catalog/central_images.hpp"

namespace tamberlo {

// The shop's catalogue against the central one, as the till calls it: each
// caller passes its own screen test, minimum interval and contribution flag
// (the page's start-up work zero without, the manual sync zero with it).
struct TillCentralImages {
  using Screen = CentralImages::Screen;
  std::function<Future<AutoImageSyncResult>(Screen screen, std::chrono::milliseconds minimumInterval, bool contribute)>
      autoSync;
  std::function<Future<int>(Screen screen)> applyCached;

  static TillCentralImages of(CentralImages& images) {
    return {.autoSync =
                [&images](Screen screen, std::chrono::milliseconds interval, bool contribute) {
                  return images.autoSyncCentralImages(std::move(screen), interval, contribute);
                },
            .applyCached = [&images](Screen screen) { return images.applyCachedProductImages(std::move(screen)); }};
  }
};

}  // namespace tamberlo
