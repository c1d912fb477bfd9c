#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/storage/durable_text_store.hpp"
#include "platform/async/future.hpp"
#include "platform/state/event_stream.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// The shop password kept on this device, as the removal checks it.
struct LocalAccountCredential {
  std::string storeId;
  std::string passwordHash;  // as ShopAuthStore::verifySecret checks it
  bool requiresCloudConfirmation = false;

  bool operator==(const LocalAccountCredential&) const = default;
};

// What the device-only removal stands on.
struct LocalAccountDeletionParts {
  Preferences& preferences;
  DurableTextStore& texts;
  // Whether the signed-in user is confirmed as this shop's owner.
  std::function<bool()> isOwner;
  std::function<Future<std::optional<LocalAccountCredential>>()> loadCredential;
  // AccountDeletionLocalCleanup::purge.
  std::function<Future<void>(std::string actor, std::vector<std::string> storeIds)> purge;
};

// Removes a shop kept on this device only: the owner proves the shop
// password, the removal is recorded as pending, the shop is purged and
// fenced, and the removal is recorded as completed. Nothing leaves the
// device.
class LocalAccountDeletionService {
 public:
  LocalAccountDeletionService(std::string storeId, LocalAccountDeletionParts parts)
      : storeId_(std::move(storeId)), p_(std::move(parts)) {}
  LocalAccountDeletionService(const LocalAccountDeletionService&) = delete;
  LocalAccountDeletionService& operator=(const LocalAccountDeletionService&) = delete;

  // What holds this service: kept alive by every running operation, which
  // still refers to the service once its page has closed.
  void keepWhileRunning(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }

  static std::string receiptKey(std::string_view storeId);

  const std::string& storeId() const { return storeId_; }
  bool pending() const { return pending_; }
  bool busy() const { return busy_; }
  bool completed() const { return completed_; }
  const std::optional<std::string>& error() const { return error_; }
  bool disposed() const { return disposed_; }

  Future<void> restore();
  // Failures end as error(), never reach the caller.
  Future<void> remove(std::string password);
  void dispose();

  Subscription listen(std::function<void()> listener) { return changed_.listen(std::move(listener)); }

 private:
  struct ReceiptState {
    bool exists = false;
    bool completed = false;
  };
  Future<ReceiptState> readReceipt();
  void writeReceipt(const char* status);
  void checkActor() const;
  Future<void> provePassword(std::string password);
  Future<void> removeNow(std::string password);
  void notify();

  std::string storeId_;
  LocalAccountDeletionParts p_;
  bool pending_ = false;
  bool busy_ = false;
  bool completed_ = false;
  bool disposed_ = false;
  std::optional<std::string> error_;
  EventStream<> changed_;
  std::weak_ptr<const void> owner_;
};

// Holds the device-only removal of one shop for its panel.
class LocalAccountDeletionCoordinator {
 public:
  LocalAccountDeletionCoordinator(std::string storeId, LocalAccountDeletionParts parts)
      : service(std::move(storeId), std::move(parts)) {}
  // One that outlives the operations it runs.
  static std::shared_ptr<LocalAccountDeletionCoordinator> make(std::string storeId, LocalAccountDeletionParts parts) {
    auto made = std::make_shared<LocalAccountDeletionCoordinator>(std::move(storeId), std::move(parts));
    made->service.keepWhileRunning(made);
    return made;
  }
  void dispose() { service.dispose(); }

  LocalAccountDeletionService service;
};

}  // namespace tamberlo
