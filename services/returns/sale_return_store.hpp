#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/local_shop_cloud_scope.hpp"
#include "domain/models/sale/sale.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "platform/async/future.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/returns/return_database.hpp"
#include "services/returns/return_request.hpp"

namespace tamberlo {

// What a recorded return gives back: both bills as the cloud now holds them
// and the shared-stock patches written.
struct ReturnCommit {
  Sale source;  // after the return
  Sale creditNote;
  std::map<std::string, nlohmann::ordered_json> patches;  // product id → patch
};

// Records returns of completed bills as credit notes, each in one cloud
// transaction that re-prices the return on the cloud copy of the bill,
// numbers the credit note, marks the returned quantities and restocks the
// shared stock. The request is kept on the device until its recorder has
// brought the device in line with the transaction and forgets it, so a lost
// reply or a cut before then is neither lost nor recorded twice: committing
// the same request again returns what was recorded.
class SaleReturnStore {
 public:
  SaleReturnStore(FirestoreReturnDatabase database, LocalShopCloudScope& scope, AccountDeletionLocalFence& fence,
                  Preferences& preferences, const Clock& clock)
      : database_(std::move(database)), scope_(scope), fence_(fence), preferences_(preferences), clock_(clock) {}

  // The shop's one bill with this receipt number, if it can be returned.
  Future<Sale> findOriginal(std::string storeId, std::string receiptNo);
  // The request whose commit is not confirmed; none when none is stored or
  // the stored text does not read.
  std::optional<ReturnRequest> pending(const std::string& storeId) const;
  // Throws ReturnError with the first rule the request breaks.
  static void validate(const ReturnRequest& request, const StaffPermissionSet& permissions);
  // Keeps the request pending; the caller forgets it once the device holds
  // what the commit gave back.
  Future<ReturnCommit> commit(ReturnRequest request, StaffPermissionSet permissions);
  // Removes the pending request when it is this one.
  void forgetPending(const ReturnRequest& request);
  // The transaction's body: reads everything, then writes.
  Future<ReturnCommit> commitInTransaction(ReturnTransaction& transaction, ReturnRequest request);
  // Forgets the pending request while no credit note of its id exists.
  Future<void> abandonPending(ReturnRequest request);

  static std::string receiptPath(const std::string& storeId, const std::string& saleId);
  // "CN" + year + "-" + the counter in six digits.
  static std::string creditNoteNumber(int year, int64_t counter);

 private:
  Future<void> requireCloudShop(const std::string& storeId);
  Future<void> commitInto(ReturnTransaction& transaction, ReturnRequest request,
                          std::shared_ptr<std::optional<ReturnCommit>> result);

  FirestoreReturnDatabase database_;
  LocalShopCloudScope& scope_;
  AccountDeletionLocalFence& fence_;
  Preferences& preferences_;
  const Clock& clock_;
};

}  // namespace tamberlo
