/*
 * Checks how a report joins the receipts held on the device with those read from the cloud. Each
 * test fills a ReportSalesMergeInputs with rows from the shared fixtures and reads the merged
 * list. The first test settles which copy of one receipt wins, the second what is kept and in
 * which order.
 */
#include "services/reports/merge_report_sales.hpp"

#include <gtest/gtest.h>

#include "tests/services/reports/report_fixtures.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;
using testing::reportLine;
using testing::reportSale;

SaleRow mergeRow(Sale sale) { return std::make_shared<const Sale>(std::move(sale)); }

TEST(MergeReportSalesTest, ALocalReceiptYieldsOnlyToACloudCopyAtLeastAsComplete) {
  struct Case {
    const char* name;
    bool synced;
    int localRefunds;
    int cloudRefunds;
    bool localVoided;
    bool cloudVoided;
    bool memberUnconfirmed;
    bool cloudWins;
  };
  // The columns follow the fields of Case. A synced local copy gives way when the cloud has at
  // least as many refunds, and a void made here must be in the cloud too. With 2 refunds here and
  // 1 there the local copy stays, and with 1 and 2 the cloud copy replaces it.
  const Case cases[] = {
      {"synced and unchanged", true, 0, 0, false, false, false, true},
      {"not uploaded yet", false, 0, 0, false, false, false, false},
      {"more refunds here", true, 2, 1, false, false, false, false},
      {"more refunds in the cloud", true, 1, 2, false, false, false, true},
      {"voided here only", true, 0, 0, true, false, false, false},
      {"voided in the cloud", true, 0, 0, false, true, false, true},
      {"member change unconfirmed", true, 0, 0, false, false, true, false},
  };
  for (const Case& c : cases) {
    Sale local = reportSale("a", DateTime::utc(2026, 3, 2, 3), {reportLine("p_tea", "ชา", 1, 30)});
    Sale cloud = local;
    // The seller's name marks where each copy came from, so the merged row tells which one won.
    local.soldBy = "local";
    cloud.soldBy = "cloud";
    local.cloudSynced = c.synced;
    // The same id is repeated, so the two copies differ in the number of refunds and not in their
    // names.
    local.refundDocumentIds.assign(static_cast<size_t>(c.localRefunds), "r");
    cloud.refundDocumentIds.assign(static_cast<size_t>(c.cloudRefunds), "r");
    if (c.localVoided) local.status = SaleStatus::voided;
    if (c.cloudVoided) cloud.status = SaleStatus::voided;
    ReportSalesMergeInputs inputs{
        .shopId = kReportShop,
        .cloud = std::make_shared<const std::vector<SaleRow>>(std::vector<SaleRow>{mergeRow(cloud)}),
        .local = {mergeRow(local)},
    };
    if (c.memberUnconfirmed) inputs.unconfirmedMemberIds.insert("a");
    const std::vector<SaleRow> merged = mergeReportSales(inputs);
    ASSERT_EQ(merged.size(), 1u) << c.name;
    EXPECT_EQ(merged[0]->soldBy, c.cloudWins ? "cloud" : "local") << c.name;
  }
}

TEST(MergeReportSalesTest, KeepsTheShopsReceiptsOnceEachNewestFirstWithinTheLocalCut) {
  Sale older = reportSale("old", DateTime::utc(2026, 3, 1, 3), {});
  Sale newer = reportSale("new", DateTime::utc(2026, 3, 3, 3), {});
  Sale offline = reportSale("offline", DateTime::utc(2026, 3, 2, 3), {});
  Sale outside = reportSale("outside", DateTime::utc(2026, 4, 2, 3), {});
  Sale foreign = reportSale("foreign", DateTime::utc(2026, 3, 2, 4), {});
  foreign.storeId = "0890000000";
  Sale laterCopy = older;
  laterCopy.soldBy = "แก้ไข";
  // The foreign receipt is dropped from both lists, and the one of 2 April fails keepLocal. The
  // second cloud copy of old replaces the first, which leaves 3, 2 and 1 March in that order.
  const ReportSalesMergeInputs inputs{
      .shopId = kReportShop,
      .cloud = std::make_shared<const std::vector<SaleRow>>(
          std::vector<SaleRow>{mergeRow(older), mergeRow(newer), mergeRow(foreign), mergeRow(laterCopy)}),
      .local = {mergeRow(offline), mergeRow(outside), mergeRow(foreign)},
      .keepLocal = [](const Sale& sale) { return sale.createdAt.isBefore(DateTime::utc(2026, 4, 1)); },
  };
  const std::vector<SaleRow> merged = mergeReportSales(inputs);
  std::vector<std::string> ids;
  for (const SaleRow& sale : merged) ids.push_back(sale->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"new", "offline", "old"}));
  EXPECT_EQ(merged[2]->soldBy, "แก้ไข");
  // An empty shop id gives an empty report even though a local receipt is there.
  EXPECT_TRUE(mergeReportSales({.shopId = "", .local = {mergeRow(offline)}}).empty());
}

}  // namespace
}  // namespace tamberlo
