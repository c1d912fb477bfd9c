/*
 * Two switches over the report kind tell a caller which inputs to gather: the cloud collections to
 * read, and whether sales are needed too. The two answers are independent, so a kind may need
 * either one, both or neither.
 */
#include "services/reports/report_collections.hpp"

namespace tamberlo {

std::vector<std::string> reportCollections(ShopReportKind kind) {
  switch (kind) {
    case ShopReportKind::members:
    case ShopReportKind::memberBalances:
    case ShopReportKind::points:
    case ShopReportKind::credit:
      return {"shopMembers"};
    case ShopReportKind::expenses:
      return {"shopExpenses"};
    case ShopReportKind::shifts:
    case ShopReportKind::cashMoves:
      return {"shopShifts"};
    case ShopReportKind::withdrawals:
      return {"shopStockWithdraw"};
    case ShopReportKind::afterSales:
      return {"shopAfterSales"};
    default:
      // An empty list means no collection has to be read, not that the kind is unsupported.
      return {};
  }
}

bool reportNeedsSales(ShopReportKind kind) {
  switch (kind) {
    case ShopReportKind::daily:
    case ShopReportKind::receipts:
    case ShopReportKind::products:
    case ShopReportKind::categories:
    case ShopReportKind::payments:
    case ShopReportKind::staff:
    // The one kind listed in both switches: it needs the member documents as well as the sales.
    case ShopReportKind::members:
    case ShopReportKind::cancellations:
    case ShopReportKind::delivery:
    case ShopReportKind::stock:
      return true;
    default:
      return false;
  }
}

}  // namespace tamberlo
