#include "services/reports/shop_report_export.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

class ShopReportExportTest : public ::testing::Test {
 protected:
  ShopReportExportTest() {
    auto built = std::make_shared<ShopReportTable>();
    built->header = {"สินค้า", "จำนวน"};
    built->rows.add(built->text("ชา"), ReportCell(int64_t{1250}));
    built->rows.add(built->text("=กาแฟ"), ReportCell(2.5));
    built->rows.add(built->text("น้ำ, เย็น"), ReportCell(int64_t{3}));
    table = built;
  }
  ShopReportExport exporter() {
    // The lambda writes to the fixture's members and answers with the current value of answer, so
    // a test must set that before calling run.
    return ShopReportExport(loop, TextFiles{.download = [this](std::string fileName, std::string text) {
                              savedName = std::move(fileName);
                              savedText = std::move(text);
                              return Future<std::optional<std::string>>::value(answer);
                            }});
  }
  ShopReportExportResult run(std::vector<size_t> rows) {
    Future<ShopReportExportResult> done =
        exporter().exportRows(ShopReportKind::stock, ReportPeriod::allTime(), table,
                              std::make_shared<const std::vector<size_t>>(std::move(rows)));
    // Throws because a gtest ASSERT cannot be used in a function that returns a value.
    if (!testing::advanceUntilDone(loop, done)) throw std::logic_error("export still pending");
    return done.get();
  }

  ManualScheduler loop;
  SharedShopReportTable table;
  // A path stands for a finished save; an empty optional stands for a cancelled one.
  std::optional<std::string> answer = "/tmp/report.csv";
  std::string savedName;
  std::string savedText;
};

TEST_F(ShopReportExportTest, TheSearchedRowsAreSavedUnderTheKindAndPeriodName) {
  // Indexes 0 and 2 skip the middle row, so the result counts 2 rows and not the table's 3.
  const ShopReportExportResult saved = run({0, 2});
  EXPECT_TRUE(saved.saved);
  EXPECT_EQ(saved.rows, 2u);
  EXPECT_EQ(savedName, "report-stock-all.csv");
  EXPECT_EQ(savedText, "\xEF\xBB\xBFสินค้า,จำนวน\r\nชา,1250\r\n\"น้ำ, เย็น\",3");
  EXPECT_EQ(savedText, shopReportRowsCsv(*table, {0, 2}));

  run({1});
  EXPECT_NE(savedText.find("'=กาแฟ"), std::string::npos) << savedText << ": a formula is guarded";
}

TEST_F(ShopReportExportTest, ACancelledSaveIsNoExport) {
  answer.reset();
  const ShopReportExportResult cancelled = run({0, 1, 2});
  EXPECT_FALSE(cancelled.saved);
  EXPECT_FALSE(savedText.empty()) << "the text was handed to the save";
}

}  // namespace
}  // namespace tamberlo
