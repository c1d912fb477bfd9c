#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/account_deletion_fence_storage.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "core/storage/serial_chain.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// The markers of shops whose account was deleted on this device.
inline constexpr MarkerKind kAccountDeletionFenceMarkers{
    .prefix = "tamberlo_deleted_store_fence_v2_",
    .marker = "permanent_v2",
    .folderName = "tamberlo-account-deletion-fences-v2",
};

// Keeps a deleted shop's data from coming back: once a shop is fenced, every
// guarded write that concerns it is stripped of the shop's rows or refused
// with AccountDeletionException "store_deleted". Guarded writes and installs
// run one after another on one chain; build one fence per process and hand
// the same one to every store, the key migration and the durable texts.
class AccountDeletionLocalFence {
 public:
  AccountDeletionLocalFence(AccountDeletionFenceStorage& storage, LocalShopCloudScope& scope)
      : storage_(storage), scope_(scope) {}
  // Reads large texts of shop rows on a worker thread, its answer coming
  // back through `loop`, so that a guarded write costs the loop the same at
  // any size. Without it (tools, tests of small values) they are read in
  // place.
  AccountDeletionLocalFence(AccountDeletionFenceStorage& storage, LocalShopCloudScope& scope, Scheduler& loop)
      : storage_(storage), scope_(scope), loop_(&loop) {}

  // Fails with "store_deleted" for a fenced shop. The id must be a shop code.
  Future<void> assertLocalWritable(std::string storeId);
  // The shop may use the cloud and is not fenced.
  Future<void> assertCloudWritable(std::string storeId);
  // Memory only: false for a fenced shop not yet seen in this run.
  bool isKnownFenced(std::string_view storeId) const { return knownFenced_.contains(std::string(storeId)); }
  // Loads every fence marker and answers the fenced shops.
  Future<std::set<std::string>> fencedStores();
  // Fences the shops for good; only the account-deletion clean-up calls it.
  Future<void> install(std::vector<std::string> storeIds);
  // Runs `operation` alone on the chain: no guarded write or install starts
  // until it has finished.
  template <class T>
  Future<T> exclusively(std::function<Future<T>()> operation) {
    return chain_.run<T>(std::move(operation));
  }

  // Calls `write` once with the text to store under `key` (the value, or the
  // value without the fenced shops' rows), or not at all when the fence
  // refuses; the caller gets what `write` answers.
  template <class T>
  Future<T> guardedText(std::string key, std::string value, std::function<Future<T>(std::string)> write) {
    // Moved, never copied: a shop's text can be tens of megabytes. Once
    // read, it is handed on to `write`.
    auto text = std::make_shared<std::string>(std::move(value));
    return chain_.run<T>([this, key = std::move(key), text, write = std::move(write)] {
      return strippedText(key, text).then([write, text](const std::shared_ptr<std::string>& stripped) {
        return write(stripped ? std::move(*stripped) : std::move(*text));
      });
    });
  }

 private:
  Future<bool> fenced(std::string storeId);
  // The value without the fenced shops' rows; null when it stays as it is.
  Future<std::shared_ptr<std::string>> strippedText(std::string key, std::shared_ptr<const std::string> value);
  bool scansOffLoop(std::string_view key, const std::string& value) const;
  Future<void> installNow(std::vector<std::string> storeIds);

  AccountDeletionFenceStorage& storage_;
  LocalShopCloudScope& scope_;
  Scheduler* loop_ = nullptr;
  std::set<std::string> knownFenced_;
  SerialChain chain_;
};

// The guarded way to store a text preference: stores write their JSON
// through this, never through setString directly. Answers the store's
// setString result; fails with the fence's AccountDeletionException.
Future<bool> deletionGuardedSetString(AccountDeletionLocalFence& fence, Preferences& preferences, std::string key,
                                      std::string value);

}  // namespace tamberlo
