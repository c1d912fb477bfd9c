#pragma once

#include <optional>

#include "platform/time/date_time.hpp"

namespace tamberlo {

enum class TillSyncPhase { idle, syncing, ok, error };

// The state of the till's manual sync: its phase and when the last complete
// sync ended.
struct TillSyncUi {
  TillSyncPhase phase = TillSyncPhase::idle;
  std::optional<DateTime> lastSync;

  // The same last-sync time, phase syncing.
  TillSyncUi copyWith() const { return {TillSyncPhase::syncing, lastSync}; }
  bool operator==(const TillSyncUi&) const = default;
};

}  // namespace tamberlo
