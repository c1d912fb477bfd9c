#pragma once

#include <optional>

#include "features/till/header/till_device_status.hpp"
#include "services/sync/till_sync_sources.hpp"

namespace tamberlo {

// What the till header's tools are built over, from the composition root.
struct TillHeaderServices {
  TillSyncSources sync;
  // None: the hub's probes.
  std::optional<TillDeviceProbes> devices;
};

}  // namespace tamberlo
