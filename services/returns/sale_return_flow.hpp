#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/payments/payment_method.hpp"
#include "domain/models/sale/sale.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "platform/async/future.hpp"
#include "services/returns/return_quote.hpp"
#include "services/returns/return_request.hpp"
#include "services/returns/sale_return_store.hpp"

namespace tamberlo {

class CatalogProviders;
class MemorySaleQueue;
class ShopProductPatchStore;
class StockLedger;

// What the return page holds when its user asks to record a return.
struct SaleReturnDraft {
  Sale source;
  std::string storeId;
  std::string actor;
  std::string caseId;
  std::string reason;
  std::string paymentReference;
  ReturnQuantities quantities;              // in the order of the bill's lines
  std::vector<std::string> restockLineIds;  // in the order ticked
  PaymentMethod method = PaymentMethod::cash;
  bool taxDocument = false;
  bool invoiceConfirmed = false;
  std::string issuerName;
  std::string issuerAddress;
  std::string issuerTaxId;
  std::string issuerBranch;
  std::string buyerName;
  std::string buyerAddress;
  std::string buyerTaxId;
};

// A request that passed every check before the confirmation, with its price.
struct CheckedSaleReturn {
  ReturnRequest request;
  ReturnQuote quote;
};

// A recorded return, and why the device could not be brought in line with
// it when it could not: the request then stays pending, to be recorded
// again.
struct RecordedSaleReturn {
  ReturnCommit commit;
  std::optional<std::string> localFailure;
};

struct SaleReturnFlowParts {
  MemorySaleQueue& queue;
  SaleReturnStore& store;
  CatalogProviders& catalog;
  StockLedger& ledger;
  ShopProductPatchStore& patches;
};

// Recording a return from the page: the checks before the confirmation,
// then the cloud transaction and the device's history, product patches,
// catalogue and stock levels. The request stays pending on the device until
// all of that has run, so a return cut off at any point is finished by
// recording the same request again.
class SaleReturnFlow {
 public:
  explicit SaleReturnFlow(SaleReturnFlowParts parts) : parts_(parts) {}

  // Throws ReturnError with the first check the draft fails.
  Future<CheckedSaleReturn> check(SaleReturnDraft draft, StaffPermissionSet permissions) const;
  // Fails as the store's commit fails, the request then still pending.
  Future<RecordedSaleReturn> record(ReturnRequest request, StaffPermissionSet permissions);

  // The restocked ticks that have a quantity, in tick order.
  static std::vector<std::string> restockedLines(const SaleReturnDraft& draft);

 private:
  Future<void> bringDeviceInLine(const ReturnRequest& request, const ReturnCommit& commit);
  std::map<std::string, Product> stockSnapshots(const SaleReturnDraft& draft,
                                                const std::vector<std::string>& restocked) const;
  Product snapshotOf(const Product& product) const;

  SaleReturnFlowParts parts_;
};

}  // namespace tamberlo
