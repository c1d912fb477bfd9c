#pragma once

#include <QWidget>

#include "platform/state/subscription.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

class PosPeriodSelector;
class ReportDataHolders;

// The shared report period as the full period picker (keys "report…"):
// every period chosen replaces the shared one, so every report page and
// the period's cloud history follow.
class ReportPeriodSelector : public QWidget {
  Q_OBJECT

 public:
  ReportPeriodSelector(ReportDataHolders& reports, const Clock& clock, QWidget* parent = nullptr);

  PosPeriodSelector* picker() const { return picker_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 private:
  PosPeriodSelector* picker_;
  Subscription watch_;
};

}  // namespace tamberlo
