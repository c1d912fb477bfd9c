#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/storage/store_open_failure_notice.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

class AppComposition;

// How the start goes on from a data file it could not take into use.
struct StoreOpenRecovery {
  // Builds the composition; throws StoreOpenError.
  std::function<std::unique_ptr<AppComposition>()> compose;
  // Shows the notice and answers true when the shop chose to set the
  // damaged file aside and start anew, false to quit.
  std::function<bool(const StoreOpenFailureNotice&)> ask;
  Clock& clock;
  Logger& logger;
  // Told of each damaged file set aside (the kept copy, then the file's own
  // name), before the composition is built again.
  std::function<void(const std::string& kept, const std::string& file)> afterSetAside = {};
};

// The composition, once every store of the data folder opened. A store
// that did not is told in the shop's words; a damaged file the shop sets
// aside is kept under a dated name beside itself and the composition is
// built again over a fresh one. Null when the shop quit: nothing was
// written into the file.
std::unique_ptr<AppComposition> composeWithStores(const StoreOpenRecovery& recovery);

// The window of the program's start for the notice.
bool askInStoreOpenFailureWindow(const StoreOpenFailureNotice& notice);

}  // namespace tamberlo
