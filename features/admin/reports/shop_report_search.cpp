/*
 * Searches a report table, divides the result into pages and writes it as CSV. Rows are passed
 * around as positions in the table, never as copies: the search returns them, and the paging and
 * the CSV work from that list. The index is made from the same cell texts as the page shows, so a
 * search finds a number in its displayed form.
 */
#include "features/admin/reports/shop_report_search.hpp"

#include <algorithm>

#include "core/format/display_money.hpp"
#include "core/format/spreadsheet_formula_guard.hpp"
#include "domain/models/record_text.hpp"
#include "services/reports/sales_csv.hpp"

namespace tamberlo {
namespace {

constexpr size_t kShopReportPageRows = 50;

}  // namespace

// Only the text's side is lowered, so a needle holding an upper-case ASCII letter matches nothing.
// Other bytes must be equal.
bool reportTextHolds(std::string_view text, std::string_view lowerNeedle) {
  if (lowerNeedle.empty()) return true;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                     [&lower](char a, char b) { return lower(a) == b; }) != text.end();
}

std::string shopReportCellText(const ReportCell& cell) {
  switch (cell.kind()) {
    case ReportCell::Kind::empty:
      return {};
    case ReportCell::Kind::text:
      return std::string(cell.text());
    case ReportCell::Kind::count:
      return formatDisplayMoney(static_cast<double>(cell.count()));
    case ReportCell::Kind::figure:
      return formatDisplayMoney(cell.figure());
  }
  return {};
}

// Entry i of the index belongs to row i of the table, which is what lets the search return
// positions. As cells are joined by a blank, a search can span two of them: "ab" and "cd" become
// "ab cd", which holds "b c".
ShopReportSearchIndex buildShopReportSearchIndex(SharedShopReportTable table) {
  auto rows = std::make_shared<std::vector<std::string>>();
  rows->reserve(table->rows.size());
  for (const ReportRow row : table->rows) {
    std::string text;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += ' ';
      text += shopReportCellText(row[i]);
    }
    rows->push_back(asciiLowerCase(text));
  }
  return {std::move(table), std::move(rows)};
}

std::vector<size_t> searchShopReport(const ShopReportTable& table, const ShopReportSearchIndex* index,
                                     const std::string& search) {
  std::vector<size_t> found;
  // A missing index also gives all rows, even when a search text is set.
  if (search.empty() || !index) {
    found.resize(table.rows.size());
    for (size_t i = 0; i < found.size(); ++i) found[i] = i;
    return found;
  }
  for (size_t i = 0; i < index->rows->size(); ++i) {
    if ((*index->rows)[i].find(search) != std::string::npos) found.push_back(i);
  }
  return found;
}

std::string shopReportRowsCsv(const ShopReportTable& table, const std::vector<size_t>& rows) {
  std::string out = SalesCsv::withBom("");
  for (size_t i = 0; i < table.header.size(); ++i) {
    if (i > 0) out += ',';
    SalesCsv::appendField(out, table.header[i], startsSpreadsheetFormula(table.header[i]));
  }
  for (const size_t at : rows) {
    const ReportRow row = table.rows[at];
    // The line break leads each row, so the file ends without one and a table without rows gives
    // just the header.
    out += "\r\n";
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ',';
      // Only text cells are checked for a formula start; numbers skip the check, so a leading
      // minus does not mark them.
      const bool text = row[i].kind() == ReportCell::Kind::text;
      SalesCsv::appendField(out, text ? row[i].text() : reportCellText(row[i]), text && startsSpreadsheetFormula(row[i].text()));
    }
  }
  return out;
}

ShopReportPaging shopReportPaging(size_t rows, size_t pageIndex) {
  // 120 rows give 169 / 50 = 3 pages; asking for index 9 shows page 2, starting at 120 - 20 = 100
  // with 20 rows. No rows still give one page, with a count of 0.
  const size_t pages = std::max<size_t>(1, (rows + kShopReportPageRows - 1) / kShopReportPageRows);
  const size_t shown = std::min(pageIndex, pages - 1);
  const size_t first = shown * kShopReportPageRows;
  return {pages, shown, first, std::min(kShopReportPageRows, rows - std::min(rows, first))};
}

}  // namespace tamberlo
