#include "services/sync/load_report_sales_pages.hpp"

#include <deque>
#include <unordered_map>

#include "core/shell_errors.hpp"
#include "platform/async/off_loop.hpp"

namespace tamberlo {
namespace {

// Above this many sales the pages are merged on a worker: moving a year of
// sales on the loop takes too long.
constexpr size_t kReportPagesMergedOnLoop = 2000;
// More pages converted at once would only hold more documents.
constexpr size_t kReportPagesConvertedAtOnce = 3;

// The shop's sales, one per id: at the place of its first copy, as its last.
// The pages are this load's alone, so their sales move.
std::vector<Sale> mergedPages(const std::vector<std::shared_ptr<std::vector<Sale>>>& pages, const std::string& shopId) {
  size_t total = 0;
  for (const auto& page : pages) total += page->size();
  std::vector<Sale> sales;
  sales.reserve(total);
  std::unordered_map<std::string, size_t> indexById;
  indexById.reserve(total);
  for (const auto& page : pages) {
    for (Sale& sale : *page) {
      if (sale.storeId != shopId) continue;
      if (const auto it = indexById.find(sale.id); it != indexById.end()) {
        sales[it->second] = std::move(sale);
      } else {
        indexById.emplace(sale.id, sales.size());
        sales.push_back(std::move(sale));
      }
    }
  }
  return sales;
}

}  // namespace

// The next page is asked for as soon as a page's cursor is in, while its
// receipts are still turned into sales: reading documents and converting
// them overlap, a few pages at a time.
Future<std::vector<Sale>> loadReportSalesPages(Scheduler& scheduler, ReportSalesPageReader readPage,
                                               std::string shopId) {
  std::vector<std::shared_ptr<std::vector<Sale>>> pages;
  std::deque<Future<std::shared_ptr<std::vector<Sale>>>> converting;
  size_t total = 0;
  std::optional<DocumentSnapshot> cursor;
  Future<ReportSalesPage> asked = readPage(cursor);
  while (true) {
    const ReportSalesPage page = co_await asked;
    converting.push_back(page.sales);
    if (page.cursor) {
      if (cursor && page.cursor->path == cursor->path) throw StateError("อ่านใบเสร็จย้อนหลังไม่คืบหน้า");
      cursor = page.cursor;
      asked = readPage(cursor);
    }
    while (!converting.empty() && (!page.cursor || converting.size() > kReportPagesConvertedAtOnce)) {
      pages.push_back(co_await converting.front());
      converting.pop_front();
      total += pages.back()->size();
    }
    if (!page.cursor) break;
  }
  const std::shared_ptr<std::vector<Sale>> merged =
      co_await offLoopWhen(total > kReportPagesMergedOnLoop, scheduler,
                           [pages = std::move(pages), shopId] { return mergedPages(pages, shopId); });
  co_return std::move(*merged);
}

}  // namespace tamberlo
