/*
 * Operates the period selector as a user would, by chips, menu and dialogs, and checks the periods
 * it reports. The selector gives its choice to onChanged and keeps showing the old period until
 * setPeriod() is called, so the tests read the results from a list of changes. Dialogs open on the
 * navigator above the mounted page, and their parts are found by object name, with the selector's
 * own parts prefixed by the given key. The fixed clock makes the offered dates predictable.
 */
#include "ui/period/pos_period_selector.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "tests/support/widget_harness.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

using testing::WidgetHarness;

// The clock is declared first, so it exists before a selector uses it and is destroyed after the
// harness and the widgets mounted there.
class PosPeriodSelectorTest : public ::testing::Test {
 protected:
  // 15 March 2026 in the shop.
  FixedClock clock{DateTime::utc(2026, 3, 15, 3, 0)};
  WidgetHarness h{{900, 700}};
  std::vector<ReportPeriod> changes;

  // Mounts a selector that records its changes in the list. The holder has no layout, so the
  // selector gets its geometry by hand. Without a last date the selector works out its own limit
  // from the clock.
  PosPeriodSelector* selector(ReportPeriod period, bool compact = false, std::optional<CivilDate> last = {}) {
    PosPeriodSelector::Options o;
    o.onChanged = [this](const ReportPeriod& p) { changes.push_back(p); };
    o.keyPrefix = "sales";
    o.compact = compact;
    o.lastDate = last;
    auto* holder = new QWidget;
    auto* s = new PosPeriodSelector(clock, std::move(period), o, holder);
    s->setGeometry(16, 16, 600, 120);
    h.mount(holder);
    return s;
  }
  // Gives null when the name is absent or belongs to another widget type, which some tests rely on
  // to show that a part is missing.
  template <class T>
  T* part(QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
  }
  // The mounted page is the first entry on the navigator, so a depth above one means that a dialog
  // lies on top of it.
  QWidget* dialog() { return h.navigator().depth() > 1 ? h.navigator().top()->content() : nullptr; }
  void press(const QString& button) { h.click(part<QPushButton>(dialog(), button)); }
};

TEST_F(PosPeriodSelectorTest, AllTimeShowsCustomAndOpensTheRangeFromTheMonthStart) {
  auto* s = selector(ReportPeriod::allTime(), true);
  auto* unit = part<QToolButton>(s, "sales_period_unit");
  ASSERT_NE(unit, nullptr);
  // All time is neither a day, a month nor a year, so the unit button falls back to the custom
  // wording.
  EXPECT_EQ(unit->text(), "กำหนดเอง");
  EXPECT_EQ(unit->toolTip(), "เลือกมุมมองวันที่");
  EXPECT_EQ(part<ElidedLabel>(s, "sales-period-label")->text(), "ทั้งหมด");
  h.click(part<PosChip>(s, "sales_pick_period"));
  ASSERT_NE(dialog(), nullptr);
  // All time has no start to show, so the range opens on the first of the current month and ends
  // today.
  EXPECT_EQ(part<QCalendarWidget>(dialog(), "pos_range_start")->selectedDate(), QDate(2026, 3, 1));
  EXPECT_EQ(part<QCalendarWidget>(dialog(), "pos_range_end")->selectedDate(), QDate(2026, 3, 15));
  h.savePng("period_range_picker");
  press("pos_picker_cancel");
  // Cancelling reports nothing, not even the unchanged period.
  EXPECT_TRUE(changes.empty());

  // The full layout has a chip for each unit in place of the menu, and none of them is marked for
  // all time.
  auto* full = selector(ReportPeriod::allTime());
  for (const char* name : {"sales_period_day", "sales_period_month", "sales_period_year"}) {
    EXPECT_FALSE(part<PosChip>(full, name)->isChecked()) << name;
  }
}

TEST_F(PosPeriodSelectorTest, ChipsTurnAMonthIntoItsFirstDayOrItsYear) {
  auto* s = selector(ReportPeriod::month({2026, 2, 1}));
  EXPECT_TRUE(part<PosChip>(s, "sales_period_month")->isChecked());
  EXPECT_EQ(part<ElidedLabel>(s, "sales-period-label")->text(), "ก.พ. 2026");
  h.savePng("period_selector_full");
  // No setPeriod() comes between the clicks, so each one starts from February 2026 again. The day
  // chip gives 1 February, the year chip 2026 and the month chip February itself, not January as
  // it would after a change to the year.
  h.click(part<PosChip>(s, "sales_period_day"));
  h.click(part<PosChip>(s, "sales_period_year"));
  h.click(part<PosChip>(s, "sales_period_month"));
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0], ReportPeriod({2026, 2, 1}, {2026, 2, 1}, "day"));
  EXPECT_EQ(changes[1], ReportPeriod::year({2026, 1, 1}));
  EXPECT_EQ(changes[2], ReportPeriod::month({2026, 2, 1}));
  EXPECT_TRUE(part<PosChip>(s, "sales_period_month")->isChecked()) << "the selector never changes itself";
  // The mark moves once the owner hands the new period back.
  s->setPeriod(changes[0]);
  EXPECT_TRUE(part<PosChip>(s, "sales_period_day")->isChecked());
}

TEST_F(PosPeriodSelectorTest, CompactMenuOffersTheUnitsWithTheCurrentMarked) {
  auto* s = selector(ReportPeriod::year({2025, 1, 1}), true);
  auto* unit = part<QToolButton>(s, "sales_period_unit");
  EXPECT_EQ(unit->text(), "รายปี");
  QMenu* menu = unit->menu();
  // Three units and, last, the range entry at index 3.
  ASSERT_EQ(menu->actions().size(), 4);
  EXPECT_EQ(menu->actions()[3]->text(), "เลือกช่วงวันที่");
  EXPECT_TRUE(part<QAction>(menu, "sales_period_year")->isChecked());
  part<QAction>(menu, "sales_period_month")->trigger();
  ASSERT_EQ(changes.size(), 1u);
  // A year turns into the month of its first day, so 2025 gives January 2025 and not the current
  // month.
  EXPECT_EQ(changes[0], ReportPeriod::month({2025, 1, 1}));
  // Triggering the action directly bypasses the harness's click, so settle() is called before
  // looking for the dialog.
  part<QAction>(menu, "sales_pick_range")->trigger();
  h.settle();
  EXPECT_NE(part<QCalendarWidget>(dialog(), "pos_range_start"), nullptr);
}

TEST_F(PosPeriodSelectorTest, DayPickerGivesOneDay) {
  auto* s = selector(ReportPeriod({2026, 3, 5}, {2026, 3, 5}, "day"));
  h.click(part<PosChip>(s, "sales_pick_period"));
  auto* calendar = part<QCalendarWidget>(dialog(), "pos_date_picker_calendar");
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 5));
  // The limits are the first day of 2000 and, with today in 2026 and no last date given, the end
  // of 2027.
  EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2027, 12, 31));
  h.savePng("period_day_picker");
  // Moving the selection alone reports nothing. The single change comes from the confirm button.
  calendar->setSelectedDate(QDate(2026, 3, 9));
  press("pos_picker_confirm");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], ReportPeriod({2026, 3, 9}, {2026, 3, 9}, "day"));
}

TEST_F(PosPeriodSelectorTest, MonthDialogStopsAtTheLastDay) {
  // The period starts in an earlier year than the last day, so all months are open until the year
  // is switched.
  auto* s = selector(ReportPeriod::month({2025, 5, 1}), false, CivilDate{2026, 3, 15});
  h.click(part<PosChip>(s, "sales_pick_period"));
  auto* years = part<QComboBox>(dialog(), "sales_choose_year");
  ASSERT_NE(years, nullptr);
  EXPECT_EQ(years->itemText(0), "2026");
  EXPECT_EQ(years->currentText(), "2025");
  // The month box carries its year in its name, so after a change of year it has to be looked up
  // again under the new name.
  EXPECT_EQ(part<QComboBox>(dialog(), "sales_choose_month_2025")->currentText(), "พ.ค.");
  years->setCurrentIndex(years->findText("2026"));
  h.settle();
  auto* months = part<QComboBox>(dialog(), "sales_choose_month_2026");
  ASSERT_NE(months, nullptr);
  EXPECT_EQ(months->count(), 3);
  EXPECT_EQ(months->itemText(2), "มี.ค.");
  // May was chosen, but 2026 ends in March here, so the choice moves back to the last month on
  // offer.
  EXPECT_EQ(months->currentText(), "มี.ค.");
  h.savePng("period_month_dialog");
  press("pos_picker_confirm");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], ReportPeriod::month({2026, 3, 1}));
}

TEST_F(PosPeriodSelectorTest, YearListStartsAtNextYearWithoutALastDay) {
  auto* s = selector(ReportPeriod::year({2026, 1, 1}));
  h.click(part<PosChip>(s, "sales_pick_period"));
  auto* years = part<QComboBox>(dialog(), "sales_choose_year");
  EXPECT_EQ(years->itemText(0), "2027");
  EXPECT_EQ(years->itemText(years->count() - 1), "2000");
  // The box for the year is shared with the month dialog, but a year period gets no month box
  // beside it.
  EXPECT_EQ(part<QComboBox>(dialog(), "sales_choose_month_2026"), nullptr);
  press("pos_picker_cancel");
  EXPECT_TRUE(changes.empty());
}

TEST_F(PosPeriodSelectorTest, CompactLabelWrapsToTwoLinesInsteadOfWidening) {
  PosPeriodSelector::Options o;
  // No onChanged is set, as this test looks at the layout and chooses nothing.
  o.compact = true;
  o.keyPrefix = "history";
  auto* holder = new QWidget;
  auto* s = new PosPeriodSelector(clock, ReportPeriod({2026, 1, 2}, {2026, 3, 9}), o, holder);
  // 110 pixels is too narrow for the text of a range with two full dates.
  s->setGeometry(0, 0, 110, 120);
  h.mount(holder);
  auto* label = part<ElidedLabel>(s, "history-period-label");
  EXPECT_LE(part<PosChip>(s, "history_pick_period")->width(), 110);
  // The text takes two lines and is then elided, while the chip stays within the 110 pixels it was
  // given.
  EXPECT_EQ(label->visibleLines().size(), 2);
  EXPECT_TRUE(label->isElided());
  h.savePng(s, "period_selector_compact_narrow");
}

}  // namespace
}  // namespace tamberlo
