#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/models/accounting/purchase_tax_entry.hpp"
#include "domain/models/accounting/shop_expense.hpp"
#include "domain/models/catalog/product.hpp"
#include "domain/models/catalog/stock_withdraw.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/sale/after_sales_ticket.hpp"
#include "domain/models/shift/cash_shift.hpp"
#include "services/reports/report_period.hpp"
#include "services/reports/report_stock_levels.hpp"
#include "services/reports/shop_report_kind.hpp"
#include "services/reports/shop_report_table.hpp"
#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// A list of records shared, never copied, between the provider that
// gathered it and the builds that read it; null reads as empty.
template <class T>
using ReportRecords = std::shared_ptr<const std::vector<T>>;

// The inputs of one shop's reports for one period. The caller fills only
// what the kinds it builds read and leaves the rest empty.
struct ShopReportInputs {
  std::string shopCode;  // empty: no shop, every table is empty
  ReportPeriod period = ReportPeriod::allTime();
  // The period's sales, or the whole history for cancellations; shared
  // with the merged list it came from, so gathering copies no rows.
  ReportRecords<SaleRow> sales;
  ReportRecords<Product> products;
  ReportRecords<Member> members;
  ReportRecords<MemberPointsEvent> pointsEvents;
  ReportRecords<MemberCreditEvent> creditEvents;
  ReportRecords<ShopExpense> expenses;
  ReportRecords<PurchaseTaxEntry> purchaseTax;
  ReportRecords<CashShift> shifts;
  ReportRecords<StockWithdraw> withdrawals;
  ReportRecords<AfterSalesTicket> afterSalesCases;
  // Given for expiry and stock, a snapshot (reportStockLevelsInSlices); a
  // product it lacks has 0.
  std::shared_ptr<const ReportStockLevels> stockLevels;
  double approxCostPercent = 0;
};

// Builds the detailed shop reports from one set of inputs. Immutable once
// made; a build reads only the inputs, so it may run on a worker thread
// (several builds at once included).
class ShopReports {
 public:
  explicit ShopReports(ShopReportInputs inputs);
  ShopReports(const ShopReports&) = delete;
  ShopReports& operator=(const ShopReports&) = delete;

  const ShopReportInputs& inputs() const { return inputs_; }

  // The table of a kind; it keeps the input lists whose texts it shows.
  ShopReportTable build(ShopReportKind kind) const;

  // The shop's sales in the period, newest first.
  const std::vector<SaleRow>& selected() const;
  // selected without voided sales; credit notes stay.
  const std::vector<SaleRow>& active() const;
  // The shop code is set and equals the store id exactly.
  bool owns(const std::string& storeId) const { return !inputs_.shopCode.empty() && inputs_.shopCode == storeId; }
  // Null when the shop has no such product.
  const Product* product(const std::string& id) const;
  const Member* member(const std::string& id) const;
  // The estimated cost of a line: its own cost, else the product's, else
  // the approximate cost percent of its price. Service lines cost nothing.
  double cost(const CartLine& line) const { return cost(line, product(line.productId)); }
  // The current stock of a product by the levels given, else its own.
  double currentStock(const Product& product) const;
  // The known product (or null) and the cost of each line of the active
  // sale at `index`.
  const Product* const* lineProducts(size_t index) const;
  const double* lineCosts(size_t index) const;
  // The position of a known product in the products given.
  size_t productIndex(const Product& known) const;
  // The record that holds the product's id (a later duplicate wins).
  const Product& productHolding(const Product& product) const;

 private:
  ShopReportTable daily() const;
  ShopReportTable receipts() const;
  ShopReportTable productGroups(bool byCategory) const;
  ShopReportTable payments() const;
  ShopReportTable staff() const;
  ShopReportTable members() const;
  ShopReportTable cancellations() const;
  ShopReportTable delivery() const;

  // cost with the line's product already looked up (null when unknown).
  double cost(const CartLine& line, const Product* known) const;

  // A cell showing a text of the inputs (or a constant) without a copy:
  // build has every table keep the inputs' lists.
  static ReportCell inputText(std::string_view text) { return ReportCell::referring(text); }
  ShopReportTable tableOf(ShopReportKind kind) const;

  struct Lookups {
    std::vector<SaleRow> selected;
    std::vector<SaleRow> active;
    // The lines' products looked up once for every table that reads them:
    // a year of lines looked up per table costs the builds most of their time.
    std::vector<const Product*> lineProducts;
    std::vector<double> lineCosts;
    std::vector<size_t> firstLineOf;  // per active sale, into both
    // Ids copied into the table (short ones stay inside its entries): a
    // view would reach into each product to compare on every lookup.
    std::unordered_map<std::string, const Product*> productsById;
    std::unordered_map<std::string_view, const Member*> membersById;
    bool productIdsRepeat = false;  // some product id is on more than one record
  };
  const Lookups& lookups() const;

  ShopReportInputs inputs_;
  mutable std::once_flag lookupsMade_;
  mutable Lookups lookups_;
};

// The list a null record pointer stands for.
template <class T>
const std::vector<T>& reportRecords(const ReportRecords<T>& records) {
  static const std::vector<T> empty;
  return records ? *records : empty;
}

}  // namespace tamberlo
