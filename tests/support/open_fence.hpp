#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"

namespace tamberlo::testing {

// A device on which no shop was ever deleted or kept local.
class NoFenceMarkers : public AccountDeletionFenceStorage {
 public:
  Future<std::optional<std::string>> read(const std::string&) override {
    return Future<std::optional<std::string>>::value(std::nullopt);
  }
  Future<void> write(const std::string&, const std::string&) override { return Future<void>::done(); }
  Future<std::set<std::string>> keys() override { return Future<std::set<std::string>>::value({}); }
};

// A write fence that lets every write through.
struct OpenFence {
  NoFenceMarkers markers;
  LocalShopCloudScope scope{markers};
  AccountDeletionLocalFence fence{markers, scope};
};

}  // namespace tamberlo::testing
