#pragma once

#include <QWidget>

#include "platform/state/subscription.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

class PosPeriodSelector;
class ReportDataHolders;

// Stand-in: the least form the back-office pages use, until the report pages complete it.
// The shared period picker bound to the report period every report page follows.
class ReportPeriodSelector : public QWidget {
  Q_OBJECT

 public:
  ReportPeriodSelector(ReportDataHolders& reports, const Clock& clock, QWidget* parent = nullptr);

 private:
  PosPeriodSelector* picker_;
  Subscription watch_;
};

}  // namespace tamberlo
