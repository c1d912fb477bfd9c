#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace tamberlo {

// One cell of a report: absent, a text, a count or a money or quantity
// figure; the kind decides how the cell is written. Sixteen bytes, with no
// heap string per cell: a text cell of a built table refers to text the
// table keeps (valid while the table or a copy of it lives), while a cell
// made from a std::string holds its own copy.
class ReportCell {
 public:
  enum class Kind : uint8_t { empty, text, count, figure };

  ReportCell() = default;
  explicit ReportCell(const std::string& text);
  explicit ReportCell(int64_t count) : kind_(Kind::count) { value_.count = count; }
  explicit ReportCell(double figure) : kind_(Kind::figure) { value_.figure = figure; }
  // A cell showing text that outlives it (a table's kept text, a literal).
  static ReportCell referring(std::string_view text);

  ReportCell(const ReportCell& other);
  // Inline: a year of rows moves millions of cells.
  ReportCell(ReportCell&& other) noexcept
      : kind_(other.kind_),
        ownsText_(std::exchange(other.ownsText_, false)),
        size_(other.size_),
        value_(other.value_) {}
  ReportCell& operator=(const ReportCell& other);
  ReportCell& operator=(ReportCell&& other) noexcept;
  ~ReportCell() { release(); }

  Kind kind() const { return kind_; }
  // Each is meaningful for its own kind only.
  std::string_view text() const { return {value_.text, size_}; }
  int64_t count() const { return value_.count; }
  double figure() const { return value_.figure; }

  bool operator==(const ReportCell& other) const;

 private:
  // The kind and value, the text referred to, not owned.
  void takeValue(const ReportCell& other);
  void release() {
    if (ownsText_) delete[] value_.text;
    ownsText_ = false;
  }

  union Value {
    const char* text = nullptr;
    int64_t count;
    double figure;
  };
  Kind kind_ = Kind::empty;
  bool ownsText_ = false;
  uint32_t size_ = 0;
  Value value_;
};

// For test failures: the kind and the value.
std::ostream& operator<<(std::ostream& out, const ReportCell& cell);

}  // namespace tamberlo
