/*
 * Ties one period picker to the shared report period in both directions: a choice in the picker is
 * set on the holder, and a change of the holder is put back into the picker.
 */
#include "features/admin/reports/report_period_selector.hpp"

#include <QVBoxLayout>

#include "features/admin/reports/report_data_holders.hpp"
#include "ui/pos_period_selector.hpp"

namespace tamberlo {

ReportPeriodSelector::ReportPeriodSelector(ReportDataHolders& reports, const Clock& clock, QWidget* parent)
    : QWidget(parent) {
  StateHolder<ReportPeriod>& period = reports.reportPeriod();
  // The callback keeps a reference to the holder, so `reports` must outlive this widget.
  picker_ = new PosPeriodSelector(clock, period.value(),
                                  {.onChanged = [&period](const ReportPeriod& chosen) { period.set(chosen); },
                                   .keyPrefix = "report"});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(picker_);
  watch_ = period.listen([this](const ReportPeriod& chosen) { picker_->setPeriod(chosen); });
}

}  // namespace tamberlo
