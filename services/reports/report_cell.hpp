#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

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
  explicit ReportCell(int64_t count) : kind_(Kind::count), count_(count) {}
  explicit ReportCell(double figure) : kind_(Kind::figure), figure_(figure) {}
  // A cell showing text that outlives it (a table's kept text, a literal).
  static ReportCell referring(std::string_view text);

  ReportCell(const ReportCell& other);
  ReportCell(ReportCell&& other) noexcept;
  ReportCell& operator=(const ReportCell& other);
  ReportCell& operator=(ReportCell&& other) noexcept;
  ~ReportCell();

  Kind kind() const { return kind_; }
  // Each is meaningful for its own kind only.
  std::string_view text() const { return {text_, size_}; }
  int64_t count() const { return count_; }
  double figure() const { return figure_; }

  bool operator==(const ReportCell& other) const;

 private:
  // The kind and value, the text referred to, not owned.
  void takeValue(const ReportCell& other);
  void release();

  Kind kind_ = Kind::empty;
  bool ownsText_ = false;
  uint32_t size_ = 0;
  union {
    const char* text_ = nullptr;
    int64_t count_;
    double figure_;
  };
};

// For test failures: the kind and the value.
std::ostream& operator<<(std::ostream& out, const ReportCell& cell);

}  // namespace tamberlo
