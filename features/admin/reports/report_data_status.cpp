/*
 * Shows how far the cloud history behind a report has loaded. The constructor picks the
 * whole-history or period state, listens to it and draws its current value; showState then decides
 * which lines are visible. Asking for that state also creates its source if there is none yet.
 */
#include "features/admin/reports/report_data_status.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "features/admin/reports/report_data_holders.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_wrapped_label.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {

ReportDataStatus::ReportDataStatus(ReportDataHolders& reports, bool wholeHistory, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  progress_ = new QProgressBar;
  // An equal minimum and maximum makes Qt show a busy bar with no percentage.
  progress_->setRange(0, 0);
  progress_->setMaximumHeight(4);
  progress_->setTextVisible(false);
  layout->addWidget(progress_);
  loading_ = posWrappedLabel("กำลังโหลดใบเสร็จย้อนหลังจากคลาวด์ · ยอดยังอาจไม่ครบ", 12, pos_colors::kInk);
  message_ = posWrappedLabel("", 12, 0xFFB45309);
  loaded_ = posWrappedLabel("", 12, pos_colors::kSlate);
  loaded_->setObjectName("report-data-loaded");
  for (QLabel* line : {loading_, message_, loaded_}) layout->addWidget(line);
  StateHolder<ReportSalesState>& state = wholeHistory ? reports.reportSalesState() : reports.periodReportSalesState();
  watch_ = state.listen([this](const ReportSalesState& next) { showState(next); });
  showState(state.value());
}

void ReportDataStatus::showState(const ReportSalesState& state) {
  progress_->setVisible(state.loading);
  loading_->setVisible(state.loading);
  message_->setText(qs(state.message.value_or("")));
  // A message left in the state stays hidden while a new load runs.
  message_->setVisible(!state.loading && state.message.has_value());
  const bool complete = !state.loading && !state.message && state.loadedAt;
  loaded_->setText(QString("โหลดประวัติคลาวด์ครบแล้ว %1 บิล · รวมรายการในเครื่องที่ยังรอซิงค์").arg(reportSalesOf(state).size()));
  loaded_->setVisible(complete);
  // Before the first load there is no loading flag, message or load time, so the whole widget
  // hides and takes no room in a layout.
  setVisible(state.loading || state.message || complete);
}

}  // namespace tamberlo
