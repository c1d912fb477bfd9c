#pragma once

#include <string>

#include "features/till/header/till_header_tones.hpp"
#include "services/sync/till_sync_state.hpp"

namespace tamberlo {

// What the sync tool shows: label, dot tone, detail line and icon.
struct SyncHeaderLook {
  std::string label;
  HeaderTone tone = HeaderTone::grey;
  std::string detail;
  std::string icon;
  bool operator==(const SyncHeaderLook&) const = default;

  std::string tooltip() const { return label + " · " + detail; }
  // `waitingBills` counts the unsent bills of every real shop on the device.
  static SyncHeaderLook of(bool demoShop, const TillSyncUi& sync, int waitingBills);
};

}  // namespace tamberlo
