#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/reports/shop_report_builds.hpp"

namespace tamberlo {

// Whether the text holds the needle (already lower case) with ASCII letters
// compared caseless: no copy of the text, so a search over a year of bills
// allocates nothing per bill.
bool reportTextHolds(std::string_view text, std::string_view lowerNeedle);

// One lower-cased text per row of a table, its cells as the page shows them
// joined by a blank; built once per table, while a search is set.
struct ShopReportSearchIndex {
  SharedShopReportTable table;
  std::shared_ptr<const std::vector<std::string>> rows;
};

// A cell as the detailed report shows it: a number as "#,##0.##".
std::string shopReportCellText(const ReportCell& cell);

ShopReportSearchIndex buildShopReportSearchIndex(SharedShopReportTable table);

// The rows (by position, in table order) whose index text holds the
// search text (already trimmed and lower-cased); every row without one.
std::vector<size_t> searchShopReport(const ShopReportTable& table, const ShopReportSearchIndex* index,
                                     const std::string& search);

// Pages of 50: the number of pages (at least 1) and the page shown, clamped.
struct ShopReportPaging {
  size_t pages;
  size_t shown;
  size_t first;
  size_t count;
};
ShopReportPaging shopReportPaging(size_t rows, size_t pageIndex);

}  // namespace tamberlo
