#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/bridge/customer_display_snapshot.hpp"

namespace tamberlo {

// A customer display snapshot stored by another store's commit (a sale's),
// so that it reaches a display in another process exactly when that commit
// lands.
struct CustomerDisplayCommit {
  std::shared_ptr<const CustomerDisplaySnapshot> snapshot;
  // The key and text that commit stores; none for a snapshot with large
  // pictures, which is written as any push.
  std::vector<std::pair<std::string, std::string>> entries;
};

}  // namespace tamberlo
