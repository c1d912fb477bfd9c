#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/reports/report_cell.hpp"
#include "services/reports/report_texts.hpp"

namespace tamberlo {

// The cells of one row, seen in its table.
class ReportRow {
 public:
  using iterator = const ReportCell*;
  using const_iterator = const ReportCell*;

  ReportRow(const ReportCell* cells, size_t size) : cells_(cells), size_(size) {}
  const ReportCell& operator[](size_t i) const { return cells_[i]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const ReportCell* begin() const { return cells_; }
  const ReportCell* end() const { return cells_ + size_; }
  bool operator==(const ReportRow& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

 private:
  const ReportCell* cells_;
  size_t size_;
};

// A table's rows, their cells kept one after another: a row costs no heap
// block of its own, which a year of rows would pay hundreds of thousands of.
class ReportRows {
 public:
  class const_iterator {
   public:
    using value_type = ReportRow;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const ReportRows* rows, size_t at) : rows_(rows), at_(at) {}
    ReportRow operator*() const { return (*rows_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return {rows_, at_++}; }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const ReportRows* rows_ = nullptr;
    size_t at_ = 0;
  };
  using iterator = const_iterator;

  ReportRows() = default;
  ReportRows(std::initializer_list<std::initializer_list<ReportCell>> rows);

  // Appends a row of the cells given, moved in.
  template <class... Cells>
  void add(Cells&&... cells) {
    (cells_.emplace_back(std::forward<Cells>(cells)), ...);
    ends_.push_back(cells_.size());
  }
  void reserve(size_t rows, size_t cellsPerRow) {
    ends_.reserve(rows);
    cells_.reserve(rows * cellsPerRow);
  }

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  ReportRow operator[](size_t i) const {
    const size_t start = i == 0 ? 0 : ends_[i - 1];
    return {cells_.data() + start, ends_[i] - start};
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  bool operator==(const ReportRows& other) const = default;

 private:
  std::vector<ReportCell> cells_;
  std::vector<size_t> ends_;  // one past each row's last cell
};

// One built shop report: the header, the rows and the note that says how
// the figures were made.
struct ShopReportTable {
  std::vector<std::string> header;
  ReportRows rows;
  std::string note;
  // The texts the rows' cells refer to, shared by copies of the table: the
  // texts made for it, and the records (kept here) whose own texts it shows.
  std::shared_ptr<ReportTexts> texts;
  std::vector<std::shared_ptr<const void>> sources;

  // A text cell of this table, its text kept by the table.
  ReportCell text(std::string_view value);

  // The header and rows (not the note) for a spreadsheet: the byte-order
  // mark, rows joined by CR LF with no break after the last, text cells
  // guarded against formulas, figures always with a fraction (100.0).
  std::string exportCsv() const;
};

// The text a cell shows and exports (before any quoting or guard).
std::string reportCellText(const ReportCell& cell);

}  // namespace tamberlo
