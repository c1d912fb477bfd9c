#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/secret_protector.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "tests/support/fence_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo::auth_test {

// Memory preferences that count text writes and can play another window
// writing just before a store re-reads them.
class WatchedPreferences : public MemoryPreferences {
 public:
  bool setString(std::string_view key, std::string_view value) override {
    ++textWrites;
    return MemoryPreferences::setString(key, value);
  }
  void reload() override {
    if (auto hook = std::exchange(beforeNextReload, nullptr)) hook();
  }

  int textWrites = 0;
  std::function<void()> beforeNextReload;
};

// The device a sign-in test runs on: preferences in memory, fence and scope
// markers and the device key in a temporary folder, a fixed clock.
struct Device {
  TempFolder folder;
  WatchedPreferences preferences;
  FixedClock clock{DateTime::utc(2026, 3, 5, 3, 0, 0)};
  testing::FenceWorld shell{folder.path()};
  LocalShopCloudScope& scope = shell.scope;
  AccountDeletionLocalFence& fence = shell.fence;
  SecretProtector protector{AppSupportDirectory(folder.path())};

  // A fresh store, as a new start of the program (or another window) makes.
  std::unique_ptr<ShopAuthStore> newStore() {
    return std::make_unique<ShopAuthStore>(preferences, fence, scope, protector, clock);
  }
};

// The value of a finished future; fails the test when it is pending or failed.
template <class T>
T valueOf(const Future<T>& future) {
  EXPECT_TRUE(future.isDone()) << "still pending";
  return future.get();
}

// The failure text of a finished future, "pending" or "no failure".
template <class T>
std::string failureOf(const Future<T>& future) {
  if (!future.isDone()) return "pending";
  if (!future.hasError()) return "no failure";
  try {
    future.get();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "unknown";
}

}  // namespace tamberlo::auth_test
