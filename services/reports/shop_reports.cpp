/*
 * Turns one fixed set of shop records into report tables. build picks a table by kind, through a
 * member here or a free function that is handed this object, then ties the input lists to the
 * result. Tables share lookups of sales, products, members and line costs that are made on first
 * use. The lookups hold pointers into the input lists, which stay valid because inputs_ owns a
 * share of each list.
 */
#include "services/reports/shop_reports.hpp"

#include <algorithm>

#include "domain/models/common/number_rules.hpp"
#include "services/reports/shop_report_record_tables.hpp"

namespace tamberlo {

ShopReports::ShopReports(ShopReportInputs inputs) : inputs_(std::move(inputs)) {}

// call_once lets builds on several workers share this const object: one thread fills lookups_ and
// others arriving meanwhile wait until it is complete. The order inside matters, as the line
// arrays need both active and productsById.
const ShopReports::Lookups& ShopReports::lookups() const {
  std::call_once(lookupsMade_, [this] {
    // Sorted by keys read once: comparing through the rows would reach into
    // a year of sales scattered over the heap for every comparison.
    const std::vector<SaleRow>& sales = reportRecords(inputs_.sales);
    std::vector<std::pair<int64_t, size_t>> newestFirst;
    newestFirst.reserve(sales.size());
    for (size_t at = 0; at < sales.size(); ++at) {
      const Sale& sale = *sales[at];
      if (owns(sale.storeId) && inputs_.period.contains(sale.createdAt)) {
        // Negated times make an ascending sort put the newest first: sales at 100 and 200 get the
        // keys -100 and -200, and -200 sorts ahead.
        newestFirst.emplace_back(-sale.createdAt.microsecondsSinceEpoch(), at);
      }
    }
    std::sort(newestFirst.begin(), newestFirst.end());  // equal times keep their order by position
    lookups_.selected.reserve(newestFirst.size());
    for (const auto& [key, at] : newestFirst) lookups_.selected.push_back(sales[at]);
    for (const SaleRow& sale : lookups_.selected) {
      if (sale->status != SaleStatus::voided) lookups_.active.push_back(sale);
    }
    lookups_.productsById.reserve(reportRecords(inputs_.products).size());
    for (const Product& product : reportRecords(inputs_.products)) {
      if (!owns(product.storeId)) continue;
      const auto [held, made] = lookups_.productsById.try_emplace(product.id, &product);
      if (!made) {
        held->second = &product;
        lookups_.productIdsRepeat = true;
      }
    }
    for (const Member& member : reportRecords(inputs_.members)) {
      if (owns(member.storeId)) lookups_.membersById[member.id] = &member;
    }
    // The lines of the active sales lie end to end in two parallel arrays. Sales with 2, 0 and 3
    // lines start at 0, 2 and 2.
    lookups_.firstLineOf.reserve(lookups_.active.size());
    for (const SaleRow& sale : lookups_.active) {
      lookups_.firstLineOf.push_back(lookups_.lineProducts.size());
      for (const CartLine& line : sale->lines) {
        // The map is searched directly because product() would enter lookups() again inside the
        // call_once still running, and deadlock.
        const auto found = lookups_.productsById.find(line.productId);
        const Product* known = found == lookups_.productsById.end() ? nullptr : found->second;
        lookups_.lineProducts.push_back(known);
        lookups_.lineCosts.push_back(cost(line, known));
      }
    }
  });
  return lookups_;
}

const std::vector<SaleRow>& ShopReports::selected() const { return lookups().selected; }

const std::vector<SaleRow>& ShopReports::active() const { return lookups().active; }

const Product* ShopReports::product(const std::string& id) const {
  const auto& byId = lookups().productsById;
  const auto it = byId.find(id);
  return it == byId.end() ? nullptr : it->second;
}

const Member* ShopReports::member(const std::string& id) const {
  const auto& byId = lookups().membersById;
  const auto it = byId.find(id);
  return it == byId.end() ? nullptr : it->second;
}

// index counts positions in active(), not in selected(). The pointer must not be read for a sale
// without lines.
const Product* const* ShopReports::lineProducts(size_t index) const {
  return lookups().lineProducts.data() + lookups().firstLineOf[index];
}

const double* ShopReports::lineCosts(size_t index) const {
  return lookups().lineCosts.data() + lookups().firstLineOf[index];
}

// Pointer subtraction gives the position, so known must be the very element of the input list, as
// product() returns it, and not a copy.
size_t ShopReports::productIndex(const Product& known) const {
  return static_cast<size_t>(&known - reportRecords(inputs_.products).data());
}

const Product& ShopReports::productHolding(const Product& product) const {
  if (!lookups().productIdsRepeat) return product;
  const Product* holder = this->product(product.id);
  return holder ? *holder : product;
}

// A stored cost of 0 counts as unknown and falls through to the next source. With neither cost
// known, 2 units at 50 and 60 percent cost 60. A negative quantity gives a negative cost.
double ShopReports::cost(const CartLine& line, const Product* known) const {
  if (line.isShopService()) return 0;
  if (line.unitCost > 0) return line.unitCost * line.qty;
  if (known && known->cost > 0) return known->cost * line.qty;
  const double price = line.costBasisUnitPrice.value_or(line.unitPrice);
  return price * line.qty * clampToRange(inputs_.approxCostPercent, 0, 100) / 100;
}

double ShopReports::currentStock(const Product& product) const {
  if (!inputs_.stockLevels) return product.stock;
  const auto it = inputs_.stockLevels->find(product.id);
  return it == inputs_.stockLevels->end() ? 0 : it->second;
}

ShopReportTable ShopReports::build(ShopReportKind kind) const {
  ShopReportTable table = tableOf(kind);
  // Copying these shared pointers keeps the lists alive with the table, so cells that refer to
  // input texts stay readable after this object is gone.
  table.sources = {inputs_.sales,        inputs_.products,       inputs_.members,     inputs_.pointsEvents,
                   inputs_.creditEvents, inputs_.expenses,       inputs_.purchaseTax, inputs_.shifts,
                   inputs_.withdrawals,  inputs_.afterSalesCases};
  return table;
}

ShopReportTable ShopReports::tableOf(ShopReportKind kind) const {
  switch (kind) {
    case ShopReportKind::daily:
      return daily();
    case ShopReportKind::receipts:
      return receipts();
    case ShopReportKind::products:
      return productGroups(false);
    case ShopReportKind::categories:
      return productGroups(true);
    case ShopReportKind::payments:
      return payments();
    case ShopReportKind::staff:
      return staff();
    case ShopReportKind::members:
      return members();
    case ShopReportKind::memberBalances:
      return memberBalancesTable(*this);
    case ShopReportKind::expiry:
      return expiryTable(*this);
    case ShopReportKind::points:
      return pointsHistoryTable(*this);
    case ShopReportKind::credit:
      return creditHistoryTable(*this);
    case ShopReportKind::expenses:
      return expensesTable(*this);
    case ShopReportKind::purchaseTax:
      return purchaseTaxTable(*this);
    case ShopReportKind::shifts:
      return shiftsTable(*this);
    case ShopReportKind::cashMoves:
      return cashMovesTable(*this);
    case ShopReportKind::withdrawals:
      return withdrawalsTable(*this);
    case ShopReportKind::cancellations:
      return cancellations();
    case ShopReportKind::delivery:
      return delivery();
    case ShopReportKind::stock:
      return stockTable(*this);
    case ShopReportKind::afterSales:
      return afterSalesTable(*this);
  }
  // Reached only by a value outside the listed kinds.
  return daily();
}

}  // namespace tamberlo
