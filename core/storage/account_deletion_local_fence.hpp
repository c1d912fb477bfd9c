#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/account_deletion_exception.hpp"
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

  using Texts = std::vector<std::pair<std::string, std::string>>;
  // The text to store of each entry (the value, or the value without the
  // fenced shops' rows), none for an entry the fence refuses.
  using CheckedTexts = std::vector<std::optional<std::string>>;

  // Calls `write` once with the entries' checked texts, all checked in one
  // step of the chain, so no fence change falls between their checks and
  // the write; the caller gets what `write` answers. Many or large texts
  // are read on a worker when the fence has a loop.
  template <class T>
  Future<T> guardedTexts(Texts entries, std::function<Future<T>(CheckedTexts)> write) {
    // Moved, never copied: a shop's text can be tens of megabytes.
    auto held = std::make_shared<Texts>(std::move(entries));
    return chain_.run<T>([this, held, write = std::move(write)] {
      return checkedTexts(held).then(
          [write](const std::shared_ptr<CheckedTexts>& checked) { return write(std::move(*checked)); });
    });
  }

  // As guardedTexts for one text; fails with "store_deleted" when the fence
  // refuses it.
  template <class T>
  Future<T> guardedText(std::string key, std::string value, std::function<Future<T>(std::string)> write) {
    Texts entry;
    entry.emplace_back(std::move(key), std::move(value));
    return guardedTexts<T>(std::move(entry), [write = std::move(write)](CheckedTexts checked) {
      if (!checked.front()) throw AccountDeletionException("store_deleted");
      return write(std::move(*checked.front()));
    });
  }

 private:
  Future<bool> fenced(std::string storeId);
  Future<std::shared_ptr<CheckedTexts>> checkedTexts(std::shared_ptr<Texts> entries);
  bool scansOffLoop(const Texts& entries) const;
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
