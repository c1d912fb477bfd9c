#pragma once

#include <string>

namespace tamberlo {

// The outcome of one per-shop cloud sync. `message` is the Thai text shown
// (empty on success); `count` is, for a list pull, the number of distinct row
// ids found in the cloud, for a map pull 1 when a cloud document was applied.
struct ShopCloudSyncResult {
  bool ok = false;
  std::string message;
  int count = 0;

  bool operator==(const ShopCloudSyncResult&) const = default;
};

}  // namespace tamberlo
