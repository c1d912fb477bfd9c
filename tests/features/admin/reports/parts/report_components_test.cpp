/*
 * Checks the parts that report pages are built from: the card grid, the file name stamp, the
 * scrolling column chart, the data status lines and the shared period selector. The layout and
 * stamp tests run plain functions over tables of cases. The grid and chart tests lay out real
 * widgets, so they start the Qt application first and process events before measuring. The status
 * and selector tests share a fixture world whose report holders feed the widgets: a test signs in
 * or changes a holder, then reads what the widget shows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <map>

#include "features/admin/reports/parts/charts/report_bar_charts.hpp"
#include "features/admin/reports/parts/report_card_grid.hpp"
#include "features/admin/reports/parts/report_data_status.hpp"
#include "features/admin/reports/parts/report_file_stamp.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "tests/features/admin/reports/report_pages_world.hpp"
#include "tests/support/scoped_time_zone.hpp"
#include "ui/period/pos_period_selector.hpp"

namespace tamberlo {
namespace {

using testing::ReportPagesWorld;

// Tiles stand 12 apart, so n columns need n * minTile + (n - 1) * 12. At 744 that is 3 * 240 + 24,
// just enough for three; at 743 two columns share 743 - 12 and get 365.5 each. A width below one
// tile still gives one column, shrunk to 100. At 1000 four would not exceed the width, but
// maxColumns holds the count at three, each (1000 - 24) / 3 wide.
TEST(ReportCardGridTest, ColumnsAndTileWidthsFollowTheWidth) {
  struct Case {
    double width;
    double minTile;
    int maxColumns;
    int columns;
    double tile;
  };
  const Case cases[] = {{240, 240, 3, 1, 240}, {743, 240, 3, 2, 365.5},
                        {744, 240, 3, 3, 240}, {1000, 240, 3, 3, 1000.0 / 3 - 8},
                        {100, 240, 3, 1, 100}, {812, 400, 2, 2, 400}};
  for (const Case& c : cases) {
    const ReportCardGridLayout layout = reportCardGridLayout(c.width, c.minTile, c.maxColumns);
    EXPECT_EQ(layout.columns, c.columns) << c.width;
    EXPECT_NEAR(layout.tileWidth, c.tile, 1e-9) << c.width;
  }
}

// The stamp reads the device's own clock face, whichever way the instant
// was made: in Bangkok these evenings UTC are already the next day.
TEST(ReportFileStampTest, StampsTheLocalDayAndTimeOfTheInstant) {
  // Bangkok is UTC+7, so 18:05 UTC reads 01:05 on the next day, and 17:00 on 31 December is
  // midnight of the new year. 16:59 still belongs to the old day. The zone is set before the cases
  // are built, so the local one is made and read in the same zone.
  testing::ScopedTimeZone bangkok("Asia/Bangkok");
  const struct {
    DateTime at;
    const char* stamp;
  } cases[] = {{DateTime::utc(2026, 3, 10, 18, 5), "20260311-0105"},
               {DateTime::utc(2026, 12, 31, 17, 0), "20270101-0000"},
               {DateTime::utc(2026, 3, 10, 16, 59), "20260310-2359"},
               {DateTime::local(2026, 3, 10, 9, 0), "20260310-0900"}};
  for (const auto& c : cases) EXPECT_EQ(reportFileStamp(c.at), c.stamp) << c.at.toIso8601String();
}

TEST(ReportCardGridTest, AShortLastRowKeepsTheTileWidth) {
  testing::testApplication();
  std::vector<QWidget*> parts;
  for (int i = 0; i < 4; ++i) {
    auto* part = new QLabel("x");
    part->setFixedHeight(50);
    parts.push_back(part);
  }
  // Three 240 tiles and two gaps of 12 fill 744, so the fourth part wraps. It sits at top 50 + 12
  // = 62 and keeps its 240 instead of stretching over the row; the third starts at 2 * (240 + 12)
  // = 504.
  ReportCardGrid grid(parts, 240, 3);
  grid.resize(744, grid.heightForWidth(744));
  grid.show();
  QApplication::processEvents();
  EXPECT_EQ(grid.height(), 50 + 12 + 50);
  EXPECT_EQ(parts[3]->geometry(), QRect(0, 62, 240, 50));
  EXPECT_EQ(parts[2]->geometry().left(), 504);
}

// The chart's shown texts by their text, at their centres on the scene.
std::map<QString, double> shownChartTexts(QChartView* chart) {
  // Keyed by text, so two items with the same text would leave one entry. The test gives its
  // columns distinct texts for that reason.
  std::map<QString, double> shown;
  for (QGraphicsItem* item : chart->scene()->items()) {
    auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item);
    if (text && text->isVisible() && !text->text().isEmpty())
      shown[text->text()] = text->sceneBoundingRect().center().x();
  }
  return shown;
}

// A long range scrolls: every label shown sits under its own column at the
// chart's present size, wherever the view was scrolled to or resized.
TEST(ReportColumnChartTest, TextsShownSitUnderTheirColumnsAfterScrollingAndResizing) {
  testing::testApplication();
  constexpr int kColumns = 40;
  std::vector<ReportBarColumn> columns;
  for (int i = 0; i < kColumns; ++i) {
    columns.push_back({.value = 10.0 + i, .valueText = QString("v%1").arg(i), .label = QString("L%1").arg(i)});
  }
  auto* chart = new ReportColumnChart(std::move(columns));
  std::unique_ptr<QScrollArea> scroll(reportScrollingChart(chart, kColumns));
  // Grabbing the view paints the chart, so the texts are read as placed for the present size and
  // scroll position. The texts in mustShow have to be present; without them the second loop would
  // pass on a chart that shows nothing.
  const auto expectUnderColumns = [&](const char* when, std::initializer_list<int> mustShow) {
    scroll->grab();
    QApplication::processEvents();
    const double columnWidth = chart->width() / double(kColumns);
    const std::map<QString, double> shown = shownChartTexts(chart);
    for (int i : mustShow) {
      EXPECT_TRUE(shown.count(QString("L%1").arg(i))) << when << " L" << i;
      EXPECT_TRUE(shown.count(QString("v%1").arg(i))) << when << " v" << i;
    }
    for (const auto& [text, centre] : shown) {
      // The number after the leading letter is the column: "v39" belongs to column 39, whose
      // centre on a chart 3200 wide is 39.5 * 80 = 3160.
      const int column = text.mid(1).toInt();
      EXPECT_NEAR(centre, (column + 0.5) * columnWidth, 1.0) << when << " " << text.toStdString();
    }
  };
  scroll->resize(400, scroll->height());
  scroll->show();
  QApplication::processEvents();
  expectUnderColumns("at the start", {0, 1, 5});
  scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
  expectUnderColumns("scrolled to the end", {34, 39});
  scroll->resize(3200, scroll->height());
  QApplication::processEvents();
  EXPECT_EQ(chart->width(), 3200);
  expectUnderColumns("widened past its least width", {0, 20, 39});
  scroll->resize(400, scroll->height());
  QApplication::processEvents();
  expectUnderColumns("narrowed again", {});
}

class ReportDataStatusTest : public ::testing::Test {
 protected:
  ReportPagesWorld world;
};

TEST_F(ReportDataStatusTest, NoLineBeforeAnyLoadAndNoneForAKindWithoutSalesOrSupplement) {
  // With no kind given the status speaks for sales. The flag goes with the holder it watches:
  // false with periodReportSalesState, true with reportSalesState, as the tests below use them.
  ReportDataStatus period(world.reports, false, std::nullopt);
  world.settleFor();
  EXPECT_TRUE(period.lines().isEmpty());  // nobody signed in: nothing loads, nothing failed
  world.signIn();
  ReportDataStatus purchaseTax(world.reports, false, ShopReportKind::purchaseTax);
  world.settleFor();
  EXPECT_TRUE(purchaseTax.lines().isEmpty());
  EXPECT_FALSE(purchaseTax.showsProgress());
}

TEST_F(ReportDataStatusTest, ALoadedHistoryCountsTheSourcesCloudReceipts) {
  world.signIn();
  ReportDataStatus status(world.reports, false, std::nullopt);
  world.runUntil([&] { return world.reports.periodReportSalesState().value().loadedAt.has_value(); });
  world.settleFor(2);
  EXPECT_EQ(status.lines(), QStringList{"โหลดประวัติคลาวด์ครบแล้ว 0 บิล · รวมรายการในเครื่องที่ยังรอซิงค์"});
}

TEST_F(ReportDataStatusTest, ARefreshAfterAFailureShowsProgressAndNotTheFailure) {
  world.signIn();
  ReportDataStatus status(world.reports, true, std::nullopt);
  world.settleFor();
  StateHolder<ReportSalesState>& state = world.reports.reportSalesState();
  // Setting the holder directly stands for the outcome of a load. The whole state is replaced, so
  // the loading state set next carries no message from the failure.
  state.set({.message = std::string(ReportSalesSource::kLoadFailedMessage)});
  EXPECT_EQ(status.lines(), QStringList{ReportSalesSource::kLoadFailedMessage});
  state.set({.loading = true});
  EXPECT_EQ(status.lines(), QStringList{"กำลังโหลดใบเสร็จย้อนหลังจากคลาวด์ · ยอดยังอาจไม่ครบ"});
  EXPECT_TRUE(status.showsProgress());
}

TEST_F(ReportDataStatusTest, AMembersKindTellsOfItsSupplementWhileItLoads) {
  world.signIn();
  ReportDataStatus status(world.reports, false, ShopReportKind::memberBalances);
  EXPECT_EQ(status.lines(), QStringList{"กำลังโหลดสมาชิก ค่าใช้จ่าย กะ และการเบิกสินค้าจากคลาวด์"});
  Future<ReportSupplement> supplement = world.reports.reportSupplementForKind(ShopReportKind::memberBalances);
  world.settle(supplement);
  world.settleFor(2);
  // memberBalances reads no sales: no sales line follows the supplement's.
  EXPECT_EQ(status.lines(),
            supplement.hasError() ? QStringList{"ข้อมูลประกอบจากคลาวด์ยังไม่ครบ แสดงรายการที่มีในเครื่อง"} : QStringList{});
}

TEST_F(ReportDataStatusTest, TheSelectorReplacesTheSharedPeriodAndFollowsIt) {
  // Both selectors work on the one period holder, so a unit picked in the first has to appear in
  // the second without touching it.
  ReportPeriodSelector first(world.reports, world.cloud.clock);
  ReportPeriodSelector second(world.reports, world.cloud.clock);
  first.picker()->selectUnit(ReportPeriodUnit::year);
  EXPECT_EQ(world.reports.reportPeriod().value(), ReportPeriod::year({2026, 3, 1}));
  EXPECT_EQ(second.picker()->period(), ReportPeriod::year({2026, 3, 1}));
}

}  // namespace
}  // namespace tamberlo
