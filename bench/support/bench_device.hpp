#pragma once
// The device under a back-office benchmark: a folder of its own, made before
// its stores and removed after them, and the shop fence and cloud scope the
// program keeps there.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/support/bench_till_page.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo::bench {

// Base of a bench world, so that the application and the folder come first.
struct BenchDeviceFolder {
  explicit BenchDeviceFolder(const std::string& name)
      : folder(std::filesystem::temp_directory_path() / ("tamberlo-" + name + "-bench-" + std::to_string(::getpid()))) {
    benchApplication();
    std::filesystem::create_directories(folder);
  }
  ~BenchDeviceFolder() { std::filesystem::remove_all(folder); }

  const std::filesystem::path folder;
};

// As the program keeps them: markers written and large shop texts read on
// workers, their answers coming back through the loop.
struct BenchDeviceFence {
  BenchDeviceFence(const std::filesystem::path& folder, Scheduler& loop)
      : fenceStorage(AppSupportDirectory(folder), kAccountDeletionFenceMarkers, secureRandomBytes, loop),
        scopeStorage(AppSupportDirectory(folder), kLocalShopScopeMarkers, secureRandomBytes, loop),
        scope(scopeStorage),
        fence(fenceStorage, scope, loop) {}

  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  AccountDeletionLocalFence fence;
};

}  // namespace tamberlo::bench
