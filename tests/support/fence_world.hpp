#pragma once

#include <filesystem>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/files/app_support_directory.hpp"

namespace tamberlo::testing {

// The shop-data write fence and the device-only scope, with their marker
// files under a folder of the test's own.
struct FenceWorld {
  explicit FenceWorld(const std::filesystem::path& folder)
      : fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes),
        scope(scopeStorage),
        fence(fenceStorage, scope) {}

  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
};

}  // namespace tamberlo::testing
