/*
 * Removes one shop's account and data from this device, with a small JSON receipt that lets an
 * interrupted removal continue. A removal first looks for a pending receipt; without one it proves
 * the password and writes that receipt, then purges the shop and marks the receipt completed.
 * Restoring loads the same receipt into the flags the panel shows. Failures become a code in
 * error_, and listeners are told when the state changes.
 */
#include "services/auth/local_account_deletion_service.hpp"

#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/shop_code.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "services/auth/shop_auth_store.hpp"

namespace tamberlo {

namespace {

using nlohmann::ordered_json;

constexpr std::string_view kLocalReceiptPrefix = "tamberlo_local_account_deletion_v2_";
// Written into each receipt and compared on reading, so changing this text makes receipts already
// on the device invalid.
constexpr const char* kLocalRemovalScope = "local_device_account_and_data";

[[noreturn]] void failLocalRemoval(const char* code) { throw AccountDeletionException(code); }

// An empty hash or a credential of another shop counts as no credential, as does one that still
// needs the cloud's confirmation.
bool usableCredential(const std::optional<LocalAccountCredential>& credential, const std::string& storeId) {
  return credential && credential->storeId == storeId && !credential->requiresCloudConfirmation &&
         !credential->passwordHash.empty();
}

}  // namespace

std::string LocalAccountDeletionService::receiptKey(std::string_view storeId) {
  return std::string(kLocalReceiptPrefix) + std::string(storeId);
}

void LocalAccountDeletionService::notify() {
  if (!disposed_) changed_.add();
}

// A running operation may still call notify() after this; the flag keeps it from adding to the
// closed stream.
void LocalAccountDeletionService::dispose() {
  disposed_ = true;
  changed_.close();
}

// Called again after each wait in provePassword(), since the owner may sign out or the panel close
// while it is suspended.
void LocalAccountDeletionService::checkActor() const {
  if (disposed_ || !p_.isOwner() || !isShopCode(storeId_) || DemoShop::isDemo(storeId_)) {
    failLocalRemoval("local_owner_confirmation_required");
  }
}

Future<LocalAccountDeletionService::ReceiptState> LocalAccountDeletionService::readReceipt() {
  const std::optional<std::string> text = co_await p_.texts.readDurableText(receiptKey(storeId_));
  if (!text) co_return ReceiptState{};
  ordered_json receipt;
  try {
    receipt = ordered_json::parse(*text);
  } catch (const ordered_json::exception&) {
    failLocalRemoval("invalid_local_receipt");
  }
  // value() throws on anything but an object, so the type is tested first; a missing field becomes
  // null and fails the comparisons below.
  const auto status = receipt.is_object() ? receipt.value("status", ordered_json()) : ordered_json();
  // The count of 5 matches the fields writeReceipt() writes, so a field added there must be
  // counted here. For example, a receipt with status "done" or a sixth field is refused.
  const bool valid = receipt.is_object() && receipt.size() == 5 && receipt.value("version", ordered_json()) == 1 &&
                     receipt.value("storeId", ordered_json()) == storeId_ &&
                     receipt.value("scope", ordered_json()) == kLocalRemovalScope &&
                     receipt.value("cloudAccountDeleted", ordered_json()) == false &&
                     (status == "pending" || status == "completed");
  if (!valid) failLocalRemoval("invalid_local_receipt");
  co_return ReceiptState{.exists = true, .completed = status == "completed"};
}

void LocalAccountDeletionService::writeReceipt(const char* status) {
  const ordered_json receipt = {{"version", 1},
                                {"storeId", storeId_},
                                {"scope", kLocalRemovalScope},
                                {"status", status},
                                {"cloudAccountDeleted", false}};
  // Not through the fence: the receipt must outlive the shop it removes.
  if (!p_.preferences.setString(receiptKey(storeId_), receipt.dump())) failLocalRemoval("local_receipt_not_saved");
}

Future<void> LocalAccountDeletionService::restore() {
  const std::shared_ptr<const void> keep = owner_.lock();
  try {
    const ReceiptState state = co_await readReceipt();
    // A completed receipt sets both flags, as pending_ only means here that a receipt exists.
    pending_ = state.exists;
    completed_ = state.completed;
  } catch (...) {
    error_ = "invalid_local_receipt";
  }
  notify();
}

Future<void> LocalAccountDeletionService::provePassword(std::string password) {
  checkActor();
  const std::optional<LocalAccountCredential> credential = co_await p_.loadCredential();
  checkActor();
  if (!usableCredential(credential, storeId_) || !ShopAuthStore::verifySecret(password, credential->passwordHash)) {
    failLocalRemoval("local_password_not_verified");
  }
  // The credential is loaded a second time so that a password changed during the check ends the
  // removal before anything is recorded.
  const std::optional<LocalAccountCredential> again = co_await p_.loadCredential();
  checkActor();
  if (!usableCredential(again, storeId_) || again->passwordHash != credential->passwordHash) {
    failLocalRemoval("local_credentials_changed");
  }
  // Recorded before the purge: a removal cut short finds this receipt next time and continues
  // without asking for the password.
  writeReceipt("pending");
  checkActor();
  pending_ = true;
}

Future<void> LocalAccountDeletionService::removeNow(std::string password) {
  if (!pending_) {
    const ReceiptState state = co_await readReceipt();
    pending_ = state.exists && !state.completed;
  }
  if (!pending_) co_await provePassword(std::move(password));
  // If the purge throws, the receipt stays pending and the next remove() purges again; completed
  // may only be written after it returns.
  co_await p_.purge("local-device:" + storeId_, {storeId_});
  writeReceipt("completed");
  completed_ = true;
}

Future<void> LocalAccountDeletionService::remove(std::string password) {
  const std::shared_ptr<const void> keep = owner_.lock();
  // A second call during a run, or one after completion, returns without touching error_.
  if (busy_ || disposed_ || completed_) co_return;
  busy_ = true;
  error_.reset();
  notify();
  try {
    co_await removeNow(std::move(password));
  } catch (const AccountDeletionException& e) {
    error_ = e.code();
  } catch (...) {
    error_ = "local_cleanup_not_complete";
  }
  busy_ = false;
  notify();
}

}  // namespace tamberlo
