#include "features/admin/reports/shop_report/shop_report_search.hpp"

#include <algorithm>
#include <exception>
#include <latch>
#include <memory>

#include "core/format/display_money.hpp"
#include "platform/async/usable_cores.hpp"
#include "platform/async/worker_threads.hpp"

namespace tamberlo {
namespace {

constexpr size_t kShopReportPageRows = 50;
// A year of receipts is over a million cells: the index is written in up
// to this many parts at once, none smaller than the second figure.
constexpr size_t kIndexParts = 4;
constexpr size_t kIndexPartRows = 10000;

// Appends the cell as the page shows it, ASCII letters lower-cased, with no
// copy of a text cell.
void appendSearchText(std::string& out, const ReportCell& cell) {
  const size_t from = out.size();
  if (cell.kind() == ReportCell::Kind::text) {
    out += cell.text();
  } else {
    out += shopReportCellText(cell);
  }
  for (size_t i = from; i < out.size(); ++i) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
}

// The index texts of rows [from, to), each written in one reused buffer
// and kept as an exact-size copy.
void writeSearchTexts(const ShopReportTable& table, std::vector<std::string>& rows, size_t from, size_t to) {
  std::string text;
  for (size_t at = from; at < to; ++at) {
    const ReportRow row = table.rows[at];
    text.clear();
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += ' ';
      appendSearchText(text, row[i]);
    }
    rows[at] = text;
  }
}

}  // namespace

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

ShopReportSearchIndex buildShopReportSearchIndex(SharedShopReportTable table) {
  const size_t count = table->rows.size();
  auto rows = std::make_shared<std::vector<std::string>>(count);
  const size_t parts = std::clamp<size_t>(count / kIndexPartRows, 1, std::min(usableCores(), kIndexParts));
  const size_t step = (count + parts - 1) / parts;
  std::vector<std::exception_ptr> errors(parts);
  // Shared, so a worker that counts down last never outlives it.
  auto finished = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(parts));
  // Each part writes its own range of the list; this thread takes the first.
  const auto writePart = [&](size_t part) {
    try {
      writeSearchTexts(*table, *rows, part * step, std::min(count, (part + 1) * step));
    } catch (...) {
      errors[part] = std::current_exception();
    }
  };
  for (size_t part = 1; part < parts; ++part) {
    runOnWorker([&writePart, finished, part] {
      writePart(part);
      finished->count_down();
    });
  }
  writePart(0);
  finished->count_down();
  finished->wait();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  return {std::move(table), std::move(rows)};
}

std::vector<size_t> searchShopReport(const ShopReportTable& table, const ShopReportSearchIndex* index,
                                     const std::string& search) {
  std::vector<size_t> found;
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

ShopReportPaging shopReportPaging(size_t rows, size_t pageIndex) {
  const size_t pages = std::max<size_t>(1, (rows + kShopReportPageRows - 1) / kShopReportPageRows);
  const size_t shown = std::min(pageIndex, pages - 1);
  const size_t first = shown * kShopReportPageRows;
  return {pages, shown, first, std::min(kShopReportPageRows, rows - std::min(rows, first))};
}

}  // namespace tamberlo
