#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/serial_chain.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/stores/entry_cloud.hpp"
#include "services/stores/entry_merge.hpp"

namespace tamberlo {

// The Thai texts a kind's page shows for each failure of its store.
struct EntryStoreTexts {
  std::string wrongShop;
  std::string notReady;
  std::string readFailure;
  std::string notSynced;
  std::string refreshFailure;
  std::string unreadableCloud;
  std::string watchFailure;
  std::string localWrite;
  // A local write the device refused; empty: localWrite.
  std::string localWriteRefused;
};

struct EntryStoreConfig {
  // The local key is this prefix and the shop code.
  std::string keyPrefix;
  EntryKind kind;
  EntryStoreTexts texts;
  // Whether a failed refresh leaves a debug line besides its text.
  bool logsRefreshFailure = true;
  std::string refreshLogPrefix = "entry store refresh failed: ";
  // When set, the texts of a failed sync and a failed refresh, from the
  // failure, instead of notSynced and refreshFailure.
  std::function<std::string(std::exception_ptr)> notSyncedOf;
  std::function<std::string(std::exception_ptr)> refreshFailureOf;
};

struct EntryStoreServices {
  Preferences& preferences;
  AccountDeletionLocalFence& fence;
  Scheduler& scheduler;
  const Clock& clock;
  Logger& logger;
};

// The records of one shop, each wrapped in an entry with a deletion flag and
// a revision. Changes wait in a pending map until a push confirms their
// revision; a watch of the cloud document and a 30 s timer keep device and
// cloud in step. Build with create(); operations keep the store alive until
// they finish.
class EntryStore : public std::enable_shared_from_this<EntryStore> {
 public:
  static constexpr std::chrono::milliseconds kSyncInterval{30000};

  // The store keeps its adapter for as long as an operation runs.
  static std::shared_ptr<EntryStore> create(std::string storeId, EntryStoreConfig config,
                                            std::shared_ptr<EntryCloud> cloud, EntryStoreServices services);
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;

  Future<void> hydrate();
  // The live records, in the map's id order.
  std::vector<nlohmann::ordered_json> items() const;
  size_t pendingCount() const;
  bool loaded() const { return loaded_; }
  const std::optional<std::string>& error() const { return error_; }
  const std::string& storeId() const { return storeId_; }

  // InvalidArgumentError for a record of another shop; StateError while not
  // loaded or when the local write fails, which keeps the records as they
  // were.
  Future<void> upsert(nlohmann::ordered_json record);
  Future<void> remove(std::string id);
  // Pushes the pending entries, one run at a time. Never fails.
  Future<void> sync();
  // The manual pull; StateError with the error text when one is left.
  Future<void> refresh();
  void dispose();

  // Called after every change of records, pending count, loaded flag or
  // error text.
  Subscription listen(std::function<void()> listener);

 private:
  EntryStore(std::string storeId, EntryStoreConfig config, std::shared_ptr<EntryCloud> cloud,
             EntryStoreServices services);

  Future<void> load();
  Future<void> syncNow();
  Future<void> refreshNow();
  Future<void> persist();
  Future<void> storeEntry(std::string id, nlohmann::ordered_json entry);
  nlohmann::ordered_json newEntry(const std::string& id, bool deleted);
  // entries = merge(cloud, pending); unreadable cloud entries are skipped
  // (the device's copy of the id, if any, stays) and reported.
  void adoptCloud(const nlohmann::ordered_json& cloudEntries);
  void clearError();
  void startWatch();
  void armTimer();
  void requireReady() const;
  bool isDemo() const;
  void notify();

  std::string storeId_;
  EntryStoreConfig config_;
  std::shared_ptr<EntryCloud> cloud_;
  EntryStoreServices services_;
  nlohmann::ordered_json entries_ = nlohmann::ordered_json::object();
  nlohmann::ordered_json pending_ = nlohmann::ordered_json::object();
  bool loaded_ = false;
  bool disposed_ = false;
  bool syncing_ = false;
  bool cloudUnreadable_ = false;
  std::optional<std::string> error_;
  int64_t lastRevision_ = 0;
  std::optional<Future<void>> hydration_;
  Subscription watch_;
  TimerHandle timer_;
  SerialChain writes_;
  StateHolder<uint64_t> changes_{0};
};

}  // namespace tamberlo
