#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/accounting/shop_expense.hpp"
#include "domain/models/catalog/stock_withdraw.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/sale/after_sales_ticket.hpp"
#include "domain/models/shift/cash_shift.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/storage/preferences.hpp"
#include "services/members/member_store.hpp"
#include "services/reports/shop_reports.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// The cloud collections a report may ask for, each holding one document per
// shop named by the shop code.
inline constexpr std::array<std::string_view, 5> kReportSupplementCollections{
    "shopMembers", "shopExpenses", "shopShifts", "shopStockWithdraw", "shopAfterSales"};

// Where the supplement is read from: the cloud for a real shop, this
// device's stores for the demo shop.
struct ReportSupplementSources {
  StoreCloud& cloud;
  Preferences& preferences;
  MemberStore& members;
  Scheduler& scheduler;
};

// A shop's records other than sales as the cloud holds them, for reports.
// Immutable; each list is empty when its collection was not asked for.
struct ReportSupplement {
  static constexpr std::chrono::milliseconds kReadTimeout{12000};

  ReportRecords<Member> members;
  ReportRecords<MemberPointsEvent> pointsHistory;
  ReportRecords<MemberCreditEvent> creditHistory;
  ReportRecords<ShopExpense> expenses;
  ReportRecords<CashShift> shifts;
  ReportRecords<StockWithdraw> withdrawals;
  ReportRecords<AfterSalesTicket> cases;

  // Reads the asked collections at once, each document from the server
  // within 12 s. A device-only shop gets the empty supplement without a
  // read. Fails with StateError "คลาวด์ยังไม่พร้อม" without a shop code or a
  // cloud client, and on a failed or late read or a row that cannot be read.
  static Future<ReportSupplement> load(const ReportSupplementSources& sources, std::string shopCode,
                                       std::vector<std::string> collections = {kReportSupplementCollections.begin(),
                                                                               kReportSupplementCollections.end()});
};

}  // namespace tamberlo
