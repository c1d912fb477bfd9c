#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/cloud/cloud_value.hpp"
#include "platform/codec/bytes.hpp"
#include "platform/state/event_stream.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/account_deletion_records.hpp"
#include "services/auth/secret_protector.hpp"

namespace tamberlo {

// What the owner's account deletion stands on.
struct AccountDeletionParts {
  Preferences& preferences;
  SecretProtector& protector;
  const Clock& clock;
  // Secure random bytes, for the operation id and the receipt secret.
  std::function<Bytes(size_t)> random;
  // The signed-in cloud user's id; empty when nobody is signed in.
  std::function<std::string()> currentUid;
  // Calls a callable cloud function and answers its reply's data.
  std::function<Future<CloudMap>(const std::string& name, CloudMap payload)> call;
  // AccountDeletionIdentity::reauthenticate and ::deleteIdentity.
  std::function<Future<void>(const std::string& provider, const std::string& uid)> reauthenticate;
  std::function<Future<void>(const std::string& uid, bool requiresAppleRevocation,
                             std::function<Future<void>()> onRevoked)>
      deleteIdentity;
  // AccountDeletionLocalCleanup::purge.
  std::function<Future<void>(std::string actor, std::vector<std::string> storeIds)> purge;
  std::function<Future<void>()> signOut;
};

// Deletes the owner's Google or Apple identity with every shop it owns:
// the server does the deletion, this follows it through a receipt kept on
// the device and purges the deleted shops from it at the end. One
// operation runs at a time; a failure ends as error(), never reaches the
// caller.
class AccountDeletionService {
 public:
  explicit AccountDeletionService(AccountDeletionParts parts) : p_(std::move(parts)) {}
  AccountDeletionService(const AccountDeletionService&) = delete;
  AccountDeletionService& operator=(const AccountDeletionService&) = delete;

  // What holds this service: kept alive by every running operation, which
  // still refers to the service once its page has closed.
  void keepWhileRunning(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }

  const std::optional<AccountDeletionManifest>& manifest() const { return manifest_; }
  const std::optional<AccountDeletionReceipt>& receipt() const { return receipt_; }
  const std::optional<AccountDeletionLocalReceipt>& localReceipt() const { return localReceipt_; }
  bool busy() const { return busy_; }
  bool disposed() const { return disposed_; }
  const std::optional<std::string>& error() const { return error_; }

  Future<void> restoreReceipt();
  Future<void> prepare(std::string provider);
  bool canSubmit() const;
  Future<void> submit(std::vector<std::string> storeIds);
  Future<void> refresh();
  Future<void> cancel();
  Future<void> finalize();
  void dispose();

  Subscription listen(std::function<void()> listener) { return changed_.listen(std::move(listener)); }

 private:
  Future<void> run(std::function<Future<void>()> action);
  std::string actor() const;
  void same(const std::string& uid);
  Future<void> reauthenticate(const std::string& provider, const std::string& uid);
  void storeLocalReceipt(const AccountDeletionLocalReceipt& receipt);
  Future<void> refreshNow();
  Future<void> cleanCompleted();
  Future<void> prepareNow(std::string provider);
  Future<void> submitNow(std::vector<std::string> storeIds);
  Future<void> cancelNow();
  Future<void> finalizeNow();
  Future<void> restoreNow();
  void notify();

  AccountDeletionParts p_;
  std::optional<AccountDeletionManifest> manifest_;
  std::optional<AccountDeletionReceipt> receipt_;
  std::optional<AccountDeletionLocalReceipt> localReceipt_;
  std::string preparedUid_;
  std::string operationId_;
  bool busy_ = false;
  bool disposed_ = false;
  std::weak_ptr<const void> owner_;
  std::optional<std::string> error_;
  EventStream<> changed_;
};

}  // namespace tamberlo
