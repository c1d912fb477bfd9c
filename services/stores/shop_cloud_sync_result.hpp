#pragma once

#include <string>

namespace tamberlo {

// The result of one shop document sync: `message` is Thai and empty on
// success, `count` the rows read.
struct ShopCloudSyncResult {
  bool ok = true;
  std::string message;
  int count = 0;

  static ShopCloudSyncResult failure(std::string message) { return {false, std::move(message), 0}; }
  bool operator==(const ShopCloudSyncResult&) const = default;
};

}  // namespace tamberlo
