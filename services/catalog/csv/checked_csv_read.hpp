#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/common/number_bounds.hpp"
#include "domain/models/common/text_bounds.hpp"

namespace tamberlo {

// An importer's read of a CSV file: every row, or the problems and no row,
// so a bad number never reaches a stored record as 0.
template <class Row>
struct CheckedCsvRead {
  std::vector<Row> rows;
  // Thai, one per bad cell, in file order.
  std::vector<std::string> problems;

  bool ok() const { return problems.empty(); }
};

// What one import may bring: no more rows than the shop keeps at the scale
// the program is built for, in a file no larger than such a list.
struct CsvImportLimit {
  size_t rows;
  size_t bytes;
  const char* what;  // Thai, what a row is

  // "ไฟล์มีสินค้าเกิน 100,000 รายการ ซึ่งเกินจำนวนที่ร้านเก็บได้"
  std::string tooManyRows() const;
  // "ไฟล์ใหญ่เกิน 32 MB ซึ่งเกินขนาดที่นำเข้าได้"
  std::string tooLarge() const;
};

inline constexpr CsvImportLimit kProductImportLimit{100'000, size_t(32) << 20, "สินค้า"};
inline constexpr CsvImportLimit kMemberImportLimit{10'000, size_t(4) << 20, "สมาชิก"};

// The Thai problem of a number cell that does not read: its row as a
// spreadsheet numbers it (the first line is 1), its column's export header
// and the cell as written, its first 40 characters and "…" when longer.
std::string csvNumberProblem(int spreadsheetRow, std::string_view header, std::string_view cell, bool wholeOnly);
// The same for a number that reads but lies beyond what the records take.
std::string csvBoundProblem(int spreadsheetRow, std::string_view header, std::string_view cell,
                            const NumberBound& bound);
// The same for a text longer than its bound; the cell itself is not quoted.
std::string csvTextBoundProblem(int spreadsheetRow, std::string_view header, const TextBound& bound);

}  // namespace tamberlo
