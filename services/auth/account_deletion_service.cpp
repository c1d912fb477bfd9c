/*
 * Runs the owner's account deletion as a chain of steps: prepare fetches a manifest, submit
 * confirms it, refresh follows the request, and cancel or finalize ends it. The public operations
 * go through `run`, which admits one at a time and turns a failure into a reason text for the
 * panel. The local receipt in the preferences carries the request across restarts and is written
 * before the request is sent. Preparing, submitting and cancelling compare the signed-in user
 * again after their waits, since it can change meanwhile. Local shop data is purged only once the
 * server reports completion for the same shops.
 */
#include "services/auth/account_deletion_service.hpp"

#include <regex>

#include "core/pref_keys.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/cloud_user.hpp"
#include "services/auth/account_deletion_rules.hpp"

namespace tamberlo {

namespace {

using account_deletion::require;

constexpr const char* kAwaitingIdentityDeletion = "awaiting_identity_deletion";
constexpr const char* kRevokedByClient = "firebase_client_sdk";

// A failure of the cloud authentication while the identity is proven,
// deleted or signed out, told apart from the functions' own failures.
class IdentityServiceFailure : public std::runtime_error {
 public:
  IdentityServiceFailure() : std::runtime_error("identity service failure") {}
};

// Translates only the cloud's exceptions. An AccountDeletionException such as
// "provider_not_linked" passes through and keeps its own code.
Future<void> identityStep(Future<void> step) {
  try {
    co_await step;
  } catch (const CloudException&) {
    throw IdentityServiceFailure();
  }
}

// Rethrows to sort the failure by type. A server reason counts only in the plain form of the
// pattern: "not_found" is returned, while "Not found" ends as "request_not_confirmed", like every
// failure with no reason of its own.
std::string reasonOf(const std::exception_ptr& thrown) {
  static const std::regex kServerReason("^[a-z_]{1,80}$");
  try {
    std::rethrow_exception(thrown);
  } catch (const AccountDeletionException& e) {
    return e.code();
  } catch (const CloudException& e) {
    if (e.details().type() == CloudValue::Type::Map) {
      auto reason = e.details().asMap().find("reason");
      if (reason != e.details().asMap().end() && reason->second.type() == CloudValue::Type::String &&
          std::regex_match(reason->second.asString(), kServerReason)) {
        return reason->second.asString();
      }
    }
  } catch (const IdentityServiceFailure&) {
    return "identity_confirmation_failed";
  } catch (...) {
  }
  return "request_not_confirmed";
}

CloudValue storeListValue(const std::vector<std::string>& storeIds) {
  CloudArray ids(storeIds.begin(), storeIds.end());
  return CloudValue(std::move(ids));
}

// The reference points into `reply` or at the static value, so the reply must outlive its use.
const CloudValue& replyField(const CloudMap& reply, std::string_view key) {
  static const CloudValue kAbsentReplyField;
  auto it = reply.find(key);
  return it == reply.end() ? kAbsentReplyField : it->second;
}

// The shops the server says it took the request for.
void requireSameStores(const CloudMap& reply, const std::vector<std::string>& confirmed) {
  std::vector<std::string> answered;
  try {
    answered = account_deletion::storeList(replyField(reply, "storeIds"));
  } catch (const AccountDeletionException&) {
    // storeList reports a manifest breach, but here the list came with a receipt, so the code is
    // replaced.
    throw AccountDeletionException("invalid_server_receipt");
  }
  require(account_deletion::storeListText(answered) == account_deletion::storeListText(confirmed),
          "invalid_server_receipt");
}

}  // namespace

void AccountDeletionService::notify() {
  if (!disposed_) changed_.add();
}

// Does not stop an operation that is waiting: it runs on to its end, and the flag keeps `notify`
// from using the closed stream.
void AccountDeletionService::dispose() {
  disposed_ = true;
  manifest_.reset();
  changed_.close();
}

// A call while another operation runs, or after dispose, returns at once without an error. The
// action's failures end in `error_` and are not thrown to the caller. `action` is taken by value
// so that its captures live through the wait.
Future<void> AccountDeletionService::run(std::function<Future<void>()> action) {
  // Keeps the owner, and this service within it, alive until the operation has ended.
  const std::shared_ptr<const void> keep = owner_.lock();
  if (busy_ || disposed_) co_return;
  busy_ = true;
  error_.reset();
  notify();
  try {
    co_await action();
  } catch (...) {
    error_ = reasonOf(std::current_exception());
  }
  // Reached after a failure too; otherwise one error would block all later operations.
  busy_ = false;
  notify();
}

// Gives the uid an operation is bound to; a shop login, the demo user or nobody at all is refused.
std::string AccountDeletionService::actor() const {
  std::string uid = p_.currentUid();
  require(!uid.empty() && !uid.starts_with("shop_") && uid != "demo", "canonical_identity_required");
  return uid;
}

// Called again after waits. When the user has changed, the prepared manifest is dropped, so a new
// preparation is needed; the local receipt stays, as it belongs to a request that may be under
// way.
void AccountDeletionService::same(const std::string& uid) {
  if (p_.currentUid() == uid) return;
  manifest_.reset();
  preparedUid_.clear();
  operationId_.clear();
  throw AccountDeletionException("identity_changed");
}

Future<void> AccountDeletionService::reauthenticate(const std::string& provider, const std::string& uid) {
  return identityStep(p_.reauthenticate(provider, uid));
}

void AccountDeletionService::storeLocalReceipt(const AccountDeletionLocalReceipt& receipt) {
  std::string text;
  try {
    text = receipt.toJsonText(p_.protector);
  } catch (const std::runtime_error&) {
    throw AccountDeletionException("local_receipt_not_saved");
  }
  // Not through the fence: the receipt must outlive the shops it deletes.
  require(p_.preferences.setString(pref_keys::kAccountDeletionReceipt, text), "local_receipt_not_saved");
  // Set only after the write succeeded, so memory does not run ahead of what a restart would find.
  localReceipt_ = receipt;
}

// A local receipt blocks a new request until the server's state is known and terminal: with
// "pending", or before the first refresh, this is false; with "cancelled" it is true again. The
// manifest must be unexpired and belong to the user now signed in.
bool AccountDeletionService::canSubmit() const {
  return manifest_ && manifest_->canDelete && manifest_->expiresAt.isAfter(p_.clock.now()) &&
         p_.currentUid() == preparedUid_ && (!localReceipt_ || (receipt_ && receipt_->isTerminal()));
}

Future<void> AccountDeletionService::restoreReceipt() {
  return run([this] { return restoreNow(); });
}
Future<void> AccountDeletionService::prepare(std::string provider) {
  return run([this, provider] { return prepareNow(provider); });
}
Future<void> AccountDeletionService::submit(std::vector<std::string> storeIds) {
  return run([this, storeIds] { return submitNow(storeIds); });
}
Future<void> AccountDeletionService::refresh() {
  return run([this] { return refreshNow(); });
}
Future<void> AccountDeletionService::cancel() {
  return run([this] { return cancelNow(); });
}
Future<void> AccountDeletionService::finalize() {
  return run([this] { return finalizeNow(); });
}

// The receipt is kept in memory before the server is asked, so when that call fails a later
// refresh can still go on from it.
Future<void> AccountDeletionService::restoreNow() {
  const std::optional<std::string> text = p_.preferences.getString(pref_keys::kAccountDeletionReceipt);
  if (!text) co_return;
  localReceipt_ = AccountDeletionLocalReceipt::parse(*text, p_.protector);
  co_await refreshNow();
}

// The identity is proven before the manifest is asked for. Each preparation gets a new operation
// id, and the three fields are set together at the end, so a refused reply does not leave a
// manifest beside another operation's id.
Future<void> AccountDeletionService::prepareNow(std::string provider) {
  const std::string uid = actor();
  require(provider == cloud_provider::kGoogle || provider == cloud_provider::kApple, "unsupported_provider");
  co_await reauthenticate(provider, uid);
  same(uid);
  const std::string operationId = account_deletion::newHex64(p_.random);
  const CloudMap reply = co_await p_.call("prepareAccountDeletionManifest", CloudMap{{"operationId", operationId}});
  same(uid);
  AccountDeletionManifest manifest = AccountDeletionManifest::parse(reply);
  require(manifest.expiresAt.isAfter(p_.clock.now()), "manifest_expired");
  manifest_ = std::move(manifest);
  preparedUid_ = uid;
  operationId_ = operationId;
}

Future<void> AccountDeletionService::submitNow(std::vector<std::string> storeIds) {
  const std::string uid = actor();
  // The shops the panel confirmed must equal the manifest's, order included, so a list shown
  // before a newer preparation is refused.
  require(canSubmit() && manifest_ && !operationId_.empty() &&
              account_deletion::storeListText(storeIds) == account_deletion::storeListText(manifest_->storeIds),
          "fresh_manifest_confirmation_required");
  // Copies, because dispose or a changed user may clear the members during the wait.
  const AccountDeletionManifest manifest = *manifest_;
  const std::string operationId = operationId_;
  AccountDeletionLocalReceipt local{
      .operationId = operationId,
      .receiptSecret = account_deletion::newHex64(p_.random),
      .uid = uid,
      .storeIds = manifest.storeIds,
      .requiresAppleRevocation = manifest.requiresAppleRevocation,
      .providerRevocation = manifest.requiresAppleRevocation ? "not_confirmed" : "not_required",
  };
  // Stored before anything is sent, so that a lost answer is found again.
  storeLocalReceipt(local);
  same(uid);
  const CloudMap reply =
      co_await p_.call("requestAccountDeletion", CloudMap{{"operationId", operationId},
                                                          {"manifestId", manifest.manifestId},
                                                          {"manifestDigest", manifest.manifestDigest},
                                                          {"confirmScope", account_deletion::kAccountScope},
                                                          {"confirmedStoreIds", storeListValue(manifest.storeIds)},
                                                          {"receiptSecret", local.receiptSecret}});
  same(uid);
  // Receipt and shop list are both checked before the requestId is stored. If either fails, the
  // local receipt stays without one, and the next refresh asks again by operationId.
  AccountDeletionReceipt receipt = AccountDeletionReceipt::parse(reply, operationId);
  requireSameStores(reply, manifest.storeIds);
  storeLocalReceipt(local.copyWith(receipt.requestId));
  receipt_ = std::move(receipt);
}

// Two ways to ask. Without a requestId the server is asked by operationId, which needs the
// receipt's user signed in. With one, the requestId and the secret suffice and no user is
// compared, so the state can still be read after the identity is gone.
Future<void> AccountDeletionService::refreshNow() {
  if (!localReceipt_) co_return;
  const AccountDeletionLocalReceipt local = *localReceipt_;
  if (!local.requestId) {
    same(local.uid);
    const CloudMap reply = co_await p_.call("getAccountDeletionRequest", CloudMap{{"operationId", local.operationId}});
    same(local.uid);
    AccountDeletionReceipt receipt = AccountDeletionReceipt::parse(reply, local.operationId);
    storeLocalReceipt(local.copyWith(receipt.requestId));
    receipt_ = std::move(receipt);
  } else {
    const CloudMap reply = co_await p_.call(
        "getAccountDeletionReceipt", CloudMap{{"requestId", *local.requestId}, {"receiptSecret", local.receiptSecret}});
    receipt_ = AccountDeletionReceipt::parse(reply, local.operationId, local.requestId);
  }
  // Each refresh that finds the account deleted comes here, so an interrupted cleanup is taken up
  // again.
  if (receipt_->accountDeleted) co_await cleanCompleted();
}

Future<void> AccountDeletionService::cleanCompleted() {
  if (!receipt_ || !receipt_->accountDeleted || receipt_->status != "completed" || !localReceipt_) co_return;
  const AccountDeletionLocalReceipt local = *localReceipt_;
  // Compared before the purge, so that local data goes only for the very shops the server reports
  // on.
  require(receipt_->storeScopeDigest == account_deletion::accountDeletionStoreScopeDigest(local.storeIds),
          "invalid_server_receipt");
  if (!local.localCleaned) {
    co_await p_.purge(local.uid, local.storeIds);
    // Marked after the purge. If the purge fails, the mark stays false and the next refresh purges
    // again, so `purge` must bear being repeated.
    storeLocalReceipt(local.copyWith(std::nullopt, true));
  }
  const std::string current = p_.currentUid();
  // Someone else has signed in since; their session is left alone.
  if (!current.empty() && current != local.uid) co_return;
  co_await identityStep(p_.signOut());
}

// Works from the last known server state, so a refresh must have loaded it. The local receipt is
// not removed: the "cancelled" status is terminal, which is enough for canSubmit to allow a new
// request.
Future<void> AccountDeletionService::cancelNow() {
  require(localReceipt_ && receipt_ && receipt_->canCancel &&
              (receipt_->status == "pending" || receipt_->status == "blocked_policy"),
          "request_not_cancellable");
  const AccountDeletionLocalReceipt local = *localReceipt_;
  same(local.uid);
  // The provider follows the manifest's demand: Apple when its revocation was required, Google
  // otherwise.
  co_await reauthenticate(std::string(local.requiresAppleRevocation ? cloud_provider::kApple : cloud_provider::kGoogle),
                          local.uid);
  same(local.uid);
  const CloudMap reply = co_await p_.call("cancelAccountDeletionRequest", CloudMap{{"operationId", local.operationId}});
  same(local.uid);
  AccountDeletionReceipt receipt = AccountDeletionReceipt::parse(reply, local.operationId, local.requestId);
  require(receipt.status == "cancelled", "request_not_cancellable");
  receipt_ = std::move(receipt);
}

// Deletes the identity, then reports it to the server. It can be repeated: the refresh at the
// start finds out how far the request has come, and a completed one is already cleaned there.
Future<void> AccountDeletionService::finalizeNow() {
  require(localReceipt_ && localReceipt_->requestId, "confirmation_required");
  co_await refreshNow();
  if (receipt_ && receipt_->accountDeleted) co_return;
  require(receipt_ && receipt_->status == kAwaitingIdentityDeletion, "data_purge_not_verified");
  const AccountDeletionLocalReceipt local = *localReceipt_;
  // With nobody signed in the deletion is skipped, so a repeat after the identity went but the
  // final call failed goes straight on to that call.
  if (!p_.currentUid().empty()) {
    same(local.uid);
    // Records the revocation the moment it is reported, so the proof outlasts a failure in the
    // steps after it. As a plain function it must hand an exception back as a failed future.
    std::function<Future<void>()> onRevoked = [this] {
      try {
        if (localReceipt_) storeLocalReceipt(localReceipt_->copyWith(std::nullopt, std::nullopt, kRevokedByClient));
      } catch (...) {
        return Future<void>::error(std::current_exception());
      }
      return Future<void>::done();
    };
    co_await identityStep(p_.deleteIdentity(local.uid, local.requiresAppleRevocation, std::move(onRevoked)));
  }
  // Read again because the callback may have replaced the receipt; `local` still holds the state
  // from before the revocation.
  const AccountDeletionLocalReceipt revoked = *localReceipt_;
  require(!revoked.requiresAppleRevocation || revoked.providerRevocation == kRevokedByClient,
          "apple_revocation_not_confirmed");
  // Proves itself by requestId and secret. There is no user to compare afterwards, since the
  // identity may be deleted by now.
  const CloudMap reply = co_await p_.call(
      "finalizeAccountDeletion",
      CloudMap{{"requestId", *revoked.requestId},
               {"receiptSecret", revoked.receiptSecret},
               {"providerRevocation", revoked.requiresAppleRevocation ? revoked.providerRevocation : "not_required"}});
  receipt_ = AccountDeletionReceipt::parse(reply, revoked.operationId, revoked.requestId);
  if (receipt_->accountDeleted) co_await cleanCompleted();
}

}  // namespace tamberlo
