/*
 * Checks the expiry report at two levels. Most tests call buildExpiryRows directly on the
 * catalogue index with a fixed clock, to pin down which products are listed, in what order and
 * with how many days left. The others mount the page and check that its chips, its empty text and
 * its row widgets follow those rows, and that it rebuilds after a catalogue change or when the
 * product editor closes.
 */
#include "features/admin/stock/expiry_report_page.hpp"

#include <gtest/gtest.h>

#include "tests/features/admin/stock_report_world.hpp"
#include "ui/controls/lazy_row_list.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

using testing::StockReportWorld;

// The clock stands at 5 March 2026, 12:00 local.
Product expiring(std::string id, std::string name, DateTime at) {
  return StockReportWorld::product(std::move(id), std::move(name)).copyWith({.expiresAt = at});
}
// Midnight of the fixed day plus whole days, so inDays(0) is already twelve hours behind the clock
// and must still count as today.
DateTime inDays(int days) { return DateTime::local(2026, 3, 5).add(std::chrono::hours(24 * days)); }

// Keeps the order of the rows, so comparing the result checks the sorting as well as the filter.
std::vector<std::string> namesOf(const std::vector<ExpiryRow>& rows) {
  std::vector<std::string> names;
  for (const ExpiryRow& row : rows) names.push_back(row.product.name);
  return names;
}

class ExpiryReportTest : public ::testing::Test {
 protected:
  AdminExpiryReportPage* open() {
    return world.open(new AdminExpiryReportPage({.catalog = world.hub.catalog,
                                                 .clock = world.clock,
                                                 .openProduct =
                                                     [this](QWidget*, const std::string& id) {
                                                       // Records which product was asked for and hands back
                                                       // a future that the test finishes itself, which
                                                       // holds the editor "open" for as long as needed.
                                                       opened.push_back(id);
                                                       return editorClosed.future();
                                                     },
                                                 .back = [] {}}));
  }
  StockReportWorld world;
  std::vector<std::string> opened;
  // Can be fulfilled once, so a test can close the editor a single time.
  Promise<void> editorClosed;
};

TEST_F(ExpiryReportTest, EachHorizonListsWhatIsStrictlyBelowItsLimit) {
  // "past" is added after "today" but must be listed before it, and the product without a date
  // must not appear under any filter.
  world.add({expiring("d0", "today", inDays(0)), expiring("d-3", "past", inDays(-3)), expiring("d7", "d7", inDays(7)),
             expiring("d8", "d8", inDays(8)), expiring("d30", "d30", inDays(30)), expiring("d31", "d31", inDays(31)),
             expiring("d89", "d89", inDays(89)), expiring("d365", "d365", inDays(365)),
             StockReportWorld::product("none", "no date")});
  // The days on either side show the limits: under one month 8 is in and 30 is out, under three
  // months 89 is in, under twelve months 365 is out. Products already expired pass every limit.
  const struct {
    ExpiryFilter filter;
    std::vector<std::string> names;
  } cases[] = {
      {ExpiryFilter::all, {"past", "today", "d7", "d8", "d30", "d31", "d89", "d365"}},
      {ExpiryFilter::lt1m, {"past", "today", "d7", "d8"}},
      {ExpiryFilter::lt3m, {"past", "today", "d7", "d8", "d30", "d31", "d89"}},
      {ExpiryFilter::lt12m, {"past", "today", "d7", "d8", "d30", "d31", "d89"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(namesOf(buildExpiryRows(world.hub.catalog.catalogIndexProvider(), world.clock.now(), c.filter)), c.names)
        << expiryFilterLabel(c.filter);
  }
}

TEST_F(ExpiryReportTest, DaysCountFromLocalMidnightsOfTheDateTheValueCarries) {
  // 23:30 UTC on 4 March is 06:30 on 5 March in Bangkok: its own date is the 4th.
  world.add({expiring("utc", "utc", DateTime::utc(2026, 3, 4, 23, 30)),
             expiring("late", "late today", DateTime::local(2026, 3, 5, 23, 59))});
  const auto rows = buildExpiryRows(world.hub.catalog.catalogIndexProvider(), world.clock.now(), ExpiryFilter::all);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].product.id, "utc");
  // Both ends are cut to midnight before subtracting: 4 March minus 5 March is -1, although only a
  // few hours lie between the two moments.
  EXPECT_EQ(rows[0].daysLeft, -1);
  EXPECT_EQ(rows[0].expiryDate, DateTime::local(2026, 3, 4));
  // 23:59 today is cut to midnight too, giving 0 days rather than a part of one.
  EXPECT_EQ(rows[1].daysLeft, 0);
}

TEST_F(ExpiryReportTest, TextsColoursAndTiesFollowTheDaysLeft) {
  // The pairs 7 and 8, then 30 and 31, sit on either side of a change of urgency: up to 7 is
  // urgent, 8 to 30 is soon, and 31 is later.
  const struct {
    int days;
    std::string text;
    ExpiryUrgency urgency;
  } cases[] = {{-3, "หมดอายุแล้ว 3 วัน", ExpiryUrgency::urgent},
               {0, "หมดอายุวันนี้", ExpiryUrgency::urgent},
               {7, "7 วัน", ExpiryUrgency::urgent},
               {8, "8 วัน", ExpiryUrgency::soon},
               {30, "30 วัน", ExpiryUrgency::soon},
               {31, "31 วัน", ExpiryUrgency::later}};
  for (const auto& c : cases) {
    EXPECT_EQ(expiryDaysText(c.days), c.text);
    EXPECT_EQ(expiryUrgency(c.days), c.urgency) << c.days;
  }
  // All three expire on the same day, so the name decides. Comparison is by character code, where
  // "B" (66) comes before "a" (97) and "b" (98).
  world.add(
      {expiring("b", "banana", inDays(5)), expiring("B", "Banana", inDays(5)), expiring("a", "apple", inDays(5))});
  EXPECT_EQ(namesOf(buildExpiryRows(world.hub.catalog.catalogIndexProvider(), world.clock.now(), ExpiryFilter::all)),
            (std::vector<std::string>{"Banana", "apple", "banana"}))
      << "capital Latin letters first";
}

TEST_F(ExpiryReportTest, ThePageFiltersByChipAndShowsTheEmptyText) {
  // Opened on an empty catalogue, so the rows that follow can only come from the page reacting to
  // the change.
  AdminExpiryReportPage* page = open();
  EXPECT_TRUE(page->emptyLabel()->isVisible());
  EXPECT_EQ(page->emptyLabel()->text(), "----- ไม่พบรายการ -----");
  world.add({expiring("p1", "นมสด", inDays(2)), expiring("p2", "ขนมปัง", inDays(60))});
  world.harness.settle();
  EXPECT_EQ(page->rows().size(), 2u) << "a catalogue change rebuilds";
  EXPECT_TRUE(page->chip(ExpiryFilter::all)->isChecked());
  // Picking one chip releases the other. Of the two products, the one 60 days away drops out and
  // the one 2 days away stays.
  world.harness.click(page->chip(ExpiryFilter::lt1m));
  EXPECT_EQ(page->filter(), ExpiryFilter::lt1m);
  EXPECT_FALSE(page->chip(ExpiryFilter::all)->isChecked());
  ASSERT_EQ(page->rows().size(), 1u);
  QWidget* row = page->list()->rowWidget(0);
  ASSERT_NE(row, nullptr);
  auto* days = row->findChild<QLabel*>("expiryDays");
  EXPECT_EQ(days->text(), "2 วัน");
  EXPECT_EQ(row->findChild<ElidedLabel*>()->text(), "นมสด");
}

TEST_F(ExpiryReportTest, EditOpensTheProductAndRebuildsWhenTheEditorCloses) {
  world.add({expiring("p1", "นมสด", inDays(2))});
  AdminExpiryReportPage* page = open();
  auto* edit = page->list()->rowWidget(0)->findChild<QPushButton*>("expiryEdit_p1");
  ASSERT_NE(edit, nullptr);
  world.harness.click(edit);
  EXPECT_EQ(opened, std::vector<std::string>{"p1"});
  // The editor removes the date; the page shows it once the editor closes.
  Product changed = *world.hub.catalog.catalogIndexProvider().byId("p1");
  // Passing an empty date explicitly clears the field, whereas leaving the field out of copyWith
  // would keep it.
  world.hub.catalog.catalogIndexProvider().upsert(changed.copyWith({.expiresAt = std::optional<DateTime>()}));
  // The index has changed but the editor's future is still open, so the page keeps showing the old
  // row. Finishing the future triggers the rebuild.
  EXPECT_EQ(page->rows().size(), 1u);
  editorClosed.setValue();
  world.harness.settle();
  EXPECT_TRUE(page->rows().empty());
  EXPECT_TRUE(page->emptyLabel()->isVisible());
}

TEST_F(ExpiryReportTest, RowsAreBuiltOnlyInView) {
  std::vector<Product> many;
  for (int i = 0; i < 500; ++i)
    many.push_back(expiring("p" + std::to_string(i), "สินค้า " + std::to_string(i), inDays(i)));
  world.add(many);
  AdminExpiryReportPage* page = open();
  EXPECT_EQ(page->list()->count(), 500);
  // The list knows all 500 rows but creates widgets only for those near the visible part, so this
  // number must not grow with the catalogue.
  EXPECT_LT(page->list()->builtRows(), 20);
}

}  // namespace
}  // namespace tamberlo
