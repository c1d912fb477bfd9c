/*
 * Draws the row of period controls and turns taps into new periods. A tap ends in selectUnit,
 * pickPeriod or pickRange, which work out a period from period_ and pass it to onChanged without
 * storing it. The row changes when setPeriod stores a period and build replaces the parts. The
 * pickers answer later, so their callbacks check that the selector still exists.
 */
#include "ui/period/pos_period_selector.hpp"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "services/reports/report_shop_time.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/period/period_picker_dialogs.hpp"
#include "ui/period/period_selection.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

using namespace pos_colors;

// Range is left out because it needs a dialog; the menu and the chip row add their own entry for
// it.
constexpr ReportPeriodUnit kUnits[] = {ReportPeriodUnit::day, ReportPeriodUnit::month, ReportPeriodUnit::year};

}  // namespace

// Keeps a reference to the clock, which must outlive the widget. build comes last because it fills
// row_.
PosPeriodSelector::PosPeriodSelector(const Clock& clock, ReportPeriod period, Options options, QWidget* parent)
    : QWidget(parent), clock_(clock), period_(std::move(period)), options_(std::move(options)) {
  row_ = new WrapLayout(this, 8, 8);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  build();
}

CivilDate PosPeriodSelector::today() const { return reportShopDay(clock_.now()); }

CivilDate PosPeriodSelector::lastDate() const {
  // Worked out on each call, so the default limit moves with the clock: a day in 2025 gives 31
  // December 2026, one in 2026 gives 31 December 2027.
  return options_.lastDate.value_or(PeriodSelection::defaultLastDate(today()));
}

// Rebuilds without calling onChanged, so a page can call it from inside onChanged without a loop.
void PosPeriodSelector::setPeriod(const ReportPeriod& period) {
  period_ = period;
  build();
}

int PosPeriodSelector::heightForWidth(int width) const { return row_->heightForWidth(width); }

void PosPeriodSelector::build() {
  for (QWidget* part : parts_) {
    // Detached at once so lookups see only the new parts; deleted later
    // because a part may be the sender of the click that rebuilt the row.
    row_->removeWidget(part);
    part->hide();
    part->setParent(nullptr);
    part->deleteLater();
  }
  parts_.clear();
  // The trailing widgets are kept, not deleted; they leave the layout here so they can be added
  // again behind the new parts.
  for (QWidget* t : options_.trailing) row_->removeWidget(t);

  if (options_.compact) {
    parts_.push_back(makeUnitMenu());
  } else {
    makeUnitChips();
  }
  periodChip_ = new PosChip(qs(period_.selectionLabel()), MaterialIcon("calendar_today"), color(kBrand),
                            options_.compact ? 2 : 0);
  periodChip_->setObjectName(key("_pick_period"));
  periodChip_->label()->setObjectName(key("-period-label"));
  connect(periodChip_, &QAbstractButton::clicked, this, [this] { pickPeriod(); });
  parts_.push_back(periodChip_);
  if (!options_.compact) {
    auto* range = new PosChip("เลือกช่วงวันที่", MaterialIcon("date_range"), color(kBrand));
    range->setObjectName(key("_pick_range"));
    connect(range, &QAbstractButton::clicked, this, [this] { pickRange(); });
    parts_.push_back(range);
  }
  for (QWidget* part : parts_) row_->addWidget(part);
  for (QWidget* t : options_.trailing) row_->addWidget(t);
  // The new period chip has no width limit yet and a rebuild need not bring a resize, so the
  // handler is called directly; it ignores its argument.
  resizeEvent(nullptr);
  updateGeometry();
}

QWidget* PosPeriodSelector::makeUnitMenu() {
  auto* button = new QToolButton;
  button->setObjectName(key("_period_unit"));
  button->setToolTip("เลือกมุมมองวันที่");
  button->setText(PeriodSelection::unitMenuLabel(period_.unit()));
  button->setIcon(materialIcon("expand_more", color(kInk), 20));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setLayoutDirection(Qt::RightToLeft);  // the expand icon after the text
  button->setPopupMode(QToolButton::InstantPopup);
  button->setStyleSheet(
      "QToolButton { background: #FFFFFF; color: #172139; border: 1px solid #DCE2EB; border-radius: 14px;"
      " padding: 6px 10px; font-weight: 600; }"
      "QToolButton::menu-indicator { image: none; width: 0; }");
  auto* menu = new QMenu(button);
  for (ReportPeriodUnit unit : kUnits) {
    QAction* action = menu->addAction(PeriodSelection::unitMenuLabel(unit));
    action->setObjectName(key("_period_" + PeriodSelection::unitKey(unit)));
    action->setCheckable(true);
    action->setChecked(period_.unit() == unit);
    connect(action, &QAction::triggered, this, [this, unit] { selectUnit(unit); });
  }
  QAction* range = menu->addAction("เลือกช่วงวันที่");
  range->setObjectName(key("_pick_range"));
  range->setCheckable(true);
  range->setChecked(period_.unit() == ReportPeriodUnit::range);
  connect(range, &QAction::triggered, this, [this] { pickRange(); });
  button->setMenu(menu);
  return button;
}

void PosPeriodSelector::makeUnitChips() {
  // Paired with kUnits by index: a unit added there needs a label here at the same place, or the
  // loop reads past the end of this array.
  const QString labels[] = {"วัน", "เดือน", "ปี"};
  for (size_t i = 0; i < std::size(kUnits); ++i) {
    const ReportPeriodUnit unit = kUnits[i];
    auto* chip = new PosChip(labels[i]);
    chip->setObjectName(key("_period_" + PeriodSelection::unitKey(unit)));
    chip->setCheckable(true);
    chip->setChecked(!period_.isAllTime() && period_.unit() == unit);
    // A tap always re-selects, even on the chip already selected.
    connect(chip, &QAbstractButton::clicked, this, [this, chip, unit] {
      // A checkable button has already toggled itself when clicked arrives. This puts back the
      // state of period_, so a tap on month while a day is shown leaves month unchecked until
      // setPeriod rebuilds the row. It runs before selectUnit, since onChanged may replace the
      // chip.
      chip->setChecked(!period_.isAllTime() && period_.unit() == unit);
      selectUnit(unit);
    });
    parts_.push_back(chip);
  }
}

void PosPeriodSelector::resizeEvent(QResizeEvent*) {
  // In the compact form the period chip never widens the row.
  if (options_.compact && periodChip_) periodChip_->setMaximumWidth(std::max(1, width()));
}

void PosPeriodSelector::selectUnit(ReportPeriodUnit unit) {
  // Keeps the choice near the dates on show: from a range of 10 to 20 March, month gives that
  // March and day gives 10 March alone.
  const CivilDate anchor = PeriodSelection::anchor(period_, today(), lastDate());
  if (options_.onChanged) options_.onChanged(PeriodSelection::periodForUnit(unit, anchor));
}

void PosPeriodSelector::pickPeriod() {
  const ReportPeriodUnit unit = period_.unit();
  if (unit == ReportPeriodUnit::range) {
    pickRange();
    return;
  }
  const CivilDate last = lastDate();
  const CivilDate anchor = PeriodSelection::anchor(period_, today(), last);
  // The selector may be gone when the dialog answers, so the callback holds a QPointer and not
  // this; an empty result leaves the period as it was.
  QPointer<PosPeriodSelector> self(this);
  if (unit == ReportPeriodUnit::day) {
    showFormDialog<CivilDate>(this, [anchor, last] {
      return makeDatePickerDialog(anchor, last);
    }).then([self](const std::optional<CivilDate>& day) {
      if (self && day && self->options_.onChanged) self->options_.onChanged(ReportPeriod(*day, *day, "day"));
    });
    return;
  }
  const bool month = unit == ReportPeriodUnit::month;
  const QString prefix = options_.keyPrefix;
  // Month and year share one dialog; the captured flag is passed to it and later decides the kind
  // of period built from the chosen date.
  showFormDialog<CivilDate>(this, [prefix, month, anchor, last] {
    return makeMonthYearDialog(prefix, month, anchor, last);
  }).then([self, month](const std::optional<CivilDate>& chosen) {
    if (!self || !chosen || !self->options_.onChanged) return;
    self->options_.onChanged(month ? ReportPeriod::month(*chosen) : ReportPeriod::year(*chosen));
  });
}

void PosPeriodSelector::pickRange() {
  const CivilDate last = lastDate();
  const PeriodSelection::Range initial = PeriodSelection::initialRange(period_, today(), last);
  QPointer<PosPeriodSelector> self(this);
  showFormDialog<PeriodSelection::Range>(this, [initial, last] {
    return makeDateRangePickerDialog(initial, last);
  }).then([self](const std::optional<PeriodSelection::Range>& range) {
    if (self && range && self->options_.onChanged) self->options_.onChanged(ReportPeriod(range->start, range->end));
  });
}

}  // namespace tamberlo
