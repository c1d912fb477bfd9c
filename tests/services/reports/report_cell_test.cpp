/*
 * Checks the value held in one report cell and how long its text lives. A cell can own its text,
 * refer to text kept elsewhere, hold a count or a figure, or be empty. The tests compare these
 * kinds, then destroy or overwrite the source of a text and read the copies, first for single
 * cells and then for a whole table.
 */
#include "services/reports/report_cell.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "services/reports/shop_report_table.hpp"

namespace tamberlo {
namespace {

TEST(ReportCellTest, CellsEqualByKindAndValueWhereverTheirTextIsKept) {
  // The referring cells below point at this string, so it has to outlive the table of cases.
  const std::string kept = "ชาเย็น";
  struct Case {
    const char* name;
    ReportCell a;
    ReportCell b;
    bool equal;
  };
  // Kind is compared before value: a count of 0 differs from a figure of 0.0, and an empty text
  // differs from a cell that holds nothing.
  const Case cases[] = {
      {"own and referred text", ReportCell(std::string("ชาเย็น")), ReportCell::referring(kept), true},
      {"other text", ReportCell(std::string("ชาร้อน")), ReportCell::referring(kept), false},
      {"empty text and no cell", ReportCell(std::string()), ReportCell(), false},
      {"empty texts", ReportCell(std::string()), ReportCell::referring({}), true},
      {"count and figure of zero", ReportCell(int64_t{0}), ReportCell(0.0), false},
      {"figures", ReportCell(12.5), ReportCell(12.5), true},
      {"counts", ReportCell(int64_t{-5}), ReportCell(int64_t{5}), false},
      {"text of digits and a count", ReportCell(std::string("5")), ReportCell(int64_t{5}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

TEST(ReportCellTest, AnOwnTextSurvivesItsSourceAndEveryCopyOrMove) {
  std::optional<ReportCell> copy;
  ReportCell moved;
  {
    std::string source = "ข้าวผัดกุ้ง ไม่ใส่ผัก ห่อกลับบ้าน";  // longer than a short string keeps inline
    ReportCell cell(source);
    // Overwriting the source in place would show through if the cell had kept a reference to it.
    source.assign(source.size(), 'x');
    copy = cell;
    ReportCell other(std::string("ก่อน"));
    other = cell;  // the old own text is let go
    moved = std::move(other);
    // The cell now becomes a count, which must leave the text of the copies taken from it
    // untouched.
    cell = ReportCell(int64_t{3});
  }
  EXPECT_EQ(*copy, ReportCell(std::string("ข้าวผัดกุ้ง ไม่ใส่ผัก ห่อกลับบ้าน")));
  EXPECT_EQ(moved, *copy);
  std::vector<ReportCell> grown;
  for (int i = 0; i < 100; ++i) grown.push_back(ReportCell(std::string("ชา ") + std::to_string(i)));
  EXPECT_EQ(grown[7], ReportCell(std::string("ชา 7")));  // moved as the vector grew
}

TEST(ReportCellTest, ATableCopyKeepsItsTextsAfterTheOriginalIsGone) {
  std::optional<ShopReportTable> copy;
  {
    // The inner scope destroys this table before the copy is read, so a copy that still pointed
    // into the original's text blocks would read freed memory.
    ShopReportTable table;
    for (int i = 0; i < 5000; ++i) {  // more than one block of texts
      table.rows.add(table.text("สินค้าทดสอบหมายเลข " + std::to_string(i)), ReportCell(int64_t{i}));
    }
    // This is row 5000, counted from zero, after the 5000 rows of the loop.
    table.rows.add(table.text(std::string(100000, 'a')));  // longer than a block
    copy = table;
  }
  ASSERT_EQ(copy->rows.size(), 5001u);
  EXPECT_EQ(copy->rows[0][0], ReportCell(std::string("สินค้าทดสอบหมายเลข 0")));
  EXPECT_EQ(copy->rows[4999][0], ReportCell(std::string("สินค้าทดสอบหมายเลข 4999")));
  EXPECT_EQ(copy->rows[5000][0].text().size(), 100000u);
}

}  // namespace
}  // namespace tamberlo
