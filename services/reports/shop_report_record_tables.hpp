#pragma once

#include "services/reports/shop_report_table.hpp"

namespace tamberlo {

class ShopReports;

// The report tables built from the shop's records other than sales. Each
// reads only the reports' inputs and lookups; its cells refer to their
// texts, so the table must keep the inputs' lists (ShopReports::build does).
ShopReportTable memberBalancesTable(const ShopReports& reports);
ShopReportTable expiryTable(const ShopReports& reports);
ShopReportTable pointsHistoryTable(const ShopReports& reports);
ShopReportTable creditHistoryTable(const ShopReports& reports);
ShopReportTable expensesTable(const ShopReports& reports);
ShopReportTable purchaseTaxTable(const ShopReports& reports);
ShopReportTable shiftsTable(const ShopReports& reports);
ShopReportTable cashMovesTable(const ShopReports& reports);
ShopReportTable withdrawalsTable(const ShopReports& reports);
ShopReportTable stockTable(const ShopReports& reports);
ShopReportTable afterSalesTable(const ShopReports& reports);

}  // namespace tamberlo
