/*
 * Reads a shop's receipts page by page, passing each page's cursor to the next read until a page
 * comes without one; a receipt seen again under the same id replaces the earlier copy in its
 * place.
 */
#include "services/reports/load_report_sales_pages.hpp"

#include <unordered_map>

#include "core/shell_errors.hpp"

namespace tamberlo {

Future<std::vector<Sale>> loadReportSalesPages(ReportSalesPageReader readPage, std::string shopId) {
  std::vector<Sale> sales;
  std::unordered_map<std::string, size_t> indexById;
  std::optional<DocumentSnapshot> cursor;
  while (true) {
    const ReportSalesPage page = co_await readPage(cursor);
    for (const Sale& sale : page.sales) {
      if (sale.storeId != shopId) continue;
      if (const auto it = indexById.find(sale.id); it != indexById.end()) {
        sales[it->second] = sale;
      } else {
        indexById.emplace(sale.id, sales.size());
        sales.push_back(sale);
      }
    }
    if (!page.cursor) break;
    // A reader that hands back the cursor it was given would keep this loop running forever.
    if (cursor && page.cursor->path == cursor->path) throw StateError("อ่านใบเสร็จย้อนหลังไม่คืบหน้า");
    cursor = page.cursor;
  }
  co_return sales;
}

}  // namespace tamberlo
