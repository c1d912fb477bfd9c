#pragma once

#include <QWidget>

#include "platform/state/subscription.hpp"

class QLabel;
class QProgressBar;

namespace tamberlo {

class ReportDataHolders;
struct ReportSalesState;

// Stand-in: the least form the back-office pages use (no report kind), until the report pages complete it.
// The lines that tell how complete the loaded sales behind a report are.
class ReportDataStatus : public QWidget {
  Q_OBJECT

 public:
  ReportDataStatus(ReportDataHolders& reports, bool wholeHistory, QWidget* parent = nullptr);

 private:
  void showState(const ReportSalesState& state);

  QProgressBar* progress_;
  QLabel* loading_;
  QLabel* message_;
  QLabel* loaded_;
  Subscription watch_;
};

}  // namespace tamberlo
