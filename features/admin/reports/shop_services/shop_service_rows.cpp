/*
 * Turns sales into counter-service rows, narrows them for the screen and writes them out as CSV.
 * shownShopServiceRows first has shopServiceRowsFromSales reduce each bill to one row, its service
 * lines summed into amount and fee, and then filters those rows by period, kind and search text.
 * shopServicesCsv formats whatever rows it is given, so a list already narrowed exports just what
 * it holds. The functions keep no state between calls.
 */
#include "features/admin/reports/shop_services/shop_service_rows.hpp"

#include <algorithm>
#include <cstdio>

#include "core/format/spreadsheet_formula_guard.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/reports/shop_report/shop_report_search.hpp"
#include "services/reports/sales_csv.hpp"

namespace tamberlo {
namespace {

// A service total at or below this counts as none, so a tiny remainder in a sum makes no row.
constexpr double kServiceZero = 1e-9;

bool holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string twoDecimals(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string joinedNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += " · ";
    joined += name;
  }
  return joined;
}

// A text cell: guarded against formulas, then quoted where needed.
std::string serviceTextCell(std::string_view text) { return SalesCsv::escape(guardSpreadsheetFormula(text)); }

}  // namespace

// The tests run in order and the first hit wins, so an id holding both "topup" and "bill" is a
// topup.
std::optional<ShopServiceKind> shopServiceKindFromProductId(const std::string& productId) {
  const std::string id = asciiLowerCase(productId);
  if (holds(id, "topup")) return ShopServiceKind::topup;
  if (holds(id, "transfer")) return ShopServiceKind::transfer;
  if (holds(id, "bill")) return ShopServiceKind::billPay;
  return std::nullopt;
}

std::optional<ShopServiceKind> shopServiceKindFromName(const std::string& name) {
  if (holds(name, "เติมเงิน")) return ShopServiceKind::topup;
  if (holds(name, "โอน")) return ShopServiceKind::transfer;
  if (holds(name, "บิล") || holds(name, "ชำระ")) return ShopServiceKind::billPay;
  return std::nullopt;
}

std::vector<ShopServiceRow> shopServiceRowsFromSales(const std::vector<SaleRow>& sales) {
  std::vector<ShopServiceRow> rows;
  for (const SaleRow& sale : sales) {
    if (sale->status == SaleStatus::voided || sale->shopServiceTotal() <= kServiceZero) continue;
    ShopServiceRow row{.sale = sale};
    std::optional<ShopServiceKind> kind;
    for (const CartLine& line : sale->lines) {
      if (!line.isShopService()) continue;
      // The first line that yields a kind settles it for the bill; on each line the product id is
      // tried before the name.
      if (!kind) kind = shopServiceKindFromProductId(line.productId);
      if (!kind) kind = shopServiceKindFromName(line.name);
      const double value = line.lineAmount();
      // A 500 line and a 10 line marked as fee give amount 500, fee 10 and total 510.
      const bool fee = holds(asciiLowerCase(line.productId), "svc_fee") || holds(line.name, "ค่าบริการ");
      (fee ? row.fee : row.amount) += value;
      row.names.push_back(line.name);
    }
    row.kind = kind.value_or(ShopServiceKind::topup);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<ShopServiceRow> shownShopServiceRows(const std::vector<SaleRow>& sales, const ReportPeriod& period,
                                                 std::optional<ShopServiceKind> kind, const std::string& search) {
  const std::string q = asciiLowerCase(trimWhitespace(search));
  std::vector<ShopServiceRow> shown;
  // The rows are temporaries of this call, so a match can be moved out rather than copied.
  for (ShopServiceRow& row : shopServiceRowsFromSales(sales)) {
    if (!period.contains(row.sale->createdAt) || (kind && *kind != row.kind)) continue;
    const auto found = [&q](const std::string& text) { return reportTextHolds(text, q); };
    const bool matches = q.empty() || found(row.sale->receiptNo) || found(row.sale->soldBy) ||
                         found(thaiName(row.kind)) || std::any_of(row.names.begin(), row.names.end(), found);
    if (matches) shown.push_back(std::move(row));
  }
  return shown;
}

std::string shopServicesCsv(const std::vector<ShopServiceRow>& rows) {
  // Nine columns; the line built per row below must keep the same order.
  std::string text = "วันที่,เวลา,เลขที่ใบเสร็จ,ประเภท,รายละเอียด,ยอดบริการ,ค่าบริการ,รวม,พนักงาน\n";
  for (const ShopServiceRow& row : rows) {
    const DateTime& at = row.sale->createdAt;
    char date[16];
    char time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", at.year(), at.month(), at.day());
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", at.hour(), at.minute(), at.second());
    std::string details = joinedNames(row.names);
    // This cell is always wrapped in double quotes, so a double quote inside a name would end it
    // early; it becomes a single quote.
    std::replace(details.begin(), details.end(), '"', '\'');
    text += std::string(date) + "," + time + "," + serviceTextCell(row.sale->receiptNo) + "," + thaiName(row.kind) +
            ",\"" + guardSpreadsheetFormula(details) + "\"," + twoDecimals(row.amount) + "," + twoDecimals(row.fee) +
            "," + twoDecimals(row.total()) + "," + serviceTextCell(row.sale->soldBy) + "\n";
  }
  return SalesCsv::withBom(text);
}

}  // namespace tamberlo
