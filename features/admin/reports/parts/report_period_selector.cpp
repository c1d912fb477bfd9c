/*
 * Ties a period picker to the shared period in both directions: a choice is written to the holder,
 * and a change of the holder, from here or elsewhere, is passed back to the picker.
 */
#include "features/admin/reports/parts/report_period_selector.hpp"

#include <QVBoxLayout>

#include "features/admin/reports/report_data_holders.hpp"
#include "ui/period/pos_period_selector.hpp"

namespace tamberlo {

ReportPeriodSelector::ReportPeriodSelector(ReportDataHolders& reports, const Clock& clock, QWidget* parent)
    : QWidget(parent) {
  setObjectName("report_period_selector");
  // The picker's callback keeps a reference to this holder, so it must outlive the picker.
  StateHolder<ReportPeriod>& period = reports.reportPeriod();
  picker_ = new PosPeriodSelector(
      clock, period.value(),
      {.onChanged = [&period](const ReportPeriod& chosen) { period.set(chosen); }, .keyPrefix = "report"});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(picker_);
  watch_ = period.listen([this](const ReportPeriod& next) { picker_->setPeriod(next); });
}

int ReportPeriodSelector::heightForWidth(int width) const { return picker_->heightForWidth(width); }

}  // namespace tamberlo
