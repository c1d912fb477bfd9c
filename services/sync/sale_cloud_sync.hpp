#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "platform/cloud/document_snapshot.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/sync/report_sales_page.hpp"

namespace tamberlo {

// The cloud side of the sale queue: one receipt document per sale at
// shopSales/{storeId}/receipts/{saleId}, always written with set-merge, so an
// upload retried after a lost reply rewrites the same document.
class SaleCloudSync {
 public:
  // Settles the sale's shared stock in the cloud before its receipt goes up.
  using ManagedStockSync = std::function<Future<void>(const Sale&)>;

  static constexpr int kPullLimit = 120;
  static constexpr int kReportPageSize = 500;
  // A report page of more receipts is turned into sales on a worker.
  static constexpr size_t kParseOnLoopLimit = 100;

  SaleCloudSync(CloudSyncServices services, ManagedStockSync syncManagedSaleStock)
      : services_(services), syncManagedSaleStock_(std::move(syncManagedSaleStock)) {}

  bool cloudAvailable() const { return services_.cloudAvailable(); }

  // Whether the sale was written.
  Future<bool> push(Sale sale);
  // The ids written, in write order. Demo and device-only sales and a missing
  // cloud give none; a fenced shop or a failed stock sync fails the call
  // before any receipt is written.
  Future<std::vector<std::string>> pushManyIds(std::vector<Sale> sales);
  // The shop's newest receipts; documents that do not read are skipped.
  Future<std::vector<Sale>> pull(std::string shopId);
  // Every receipt of the shop in the window widened by a day on each side;
  // one document that does not read fails the whole read.
  Future<std::vector<Sale>> pullAllForReports(std::string shopId, std::optional<DateTime> start = std::nullopt,
                                              std::optional<DateTime> endExclusive = std::nullopt);

  // The receipt as uploaded: the return fields left to the cloud.
  nlohmann::ordered_json payload(const Sale& sale, const std::string& shop) const;

 private:
  Future<std::vector<std::string>> writeReceipts(std::vector<Sale> sales);
  Future<void> commitBatch(std::vector<Sale> chunk);
  Future<void> writeOne(Sale sale);
  // The sales read and, for each document that did not read, its id and why.
  struct ParsedReceipts {
    std::vector<Sale> sales;
    std::vector<std::string> skipped;
  };

  // The first page (no cursor) checks the shop and the cloud first.
  Future<ReportSalesPage> readReportPage(std::string shopId, std::string shop, std::optional<DateTime> start,
                                         std::optional<DateTime> endExclusive, std::optional<DocumentSnapshot> cursor);
  // Safe on any thread.
  static ParsedReceipts parseReceipts(const QueryDocuments& docs, const std::string& shop);
  std::vector<Sale> parseDocs(const QueryDocuments& docs, const std::string& shop) const;
  void logSkipped(const ParsedReceipts& parsed) const;
  Future<bool> refusedShop(const std::string& shopId);

  CloudSyncServices services_;
  ManagedStockSync syncManagedSaleStock_;
};

}  // namespace tamberlo
