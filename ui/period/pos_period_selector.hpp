#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "platform/time/clock.hpp"
#include "services/reports/report_period.hpp"

class QToolButton;

namespace tamberlo {

class PosChip;
class WrapLayout;

struct PosPeriodSelectorOptions {
  std::function<void(const ReportPeriod&)> onChanged;
  std::optional<CivilDate> lastDate;  // none: 31 December of next year
  QString keyPrefix;
  bool compact = false;
  std::vector<QWidget*> trailing;
};

// Chooses a day, month, year or range of shop days. It keeps no period of its
// own: it shows the one it is given and hands every choice to onChanged; the
// page stores the period and calls setPeriod.
class PosPeriodSelector : public QWidget {
  Q_OBJECT

 public:
  using Options = PosPeriodSelectorOptions;

  PosPeriodSelector(const Clock& clock, ReportPeriod period, Options options, QWidget* parent = nullptr);

  void setPeriod(const ReportPeriod& period);
  const ReportPeriod& period() const { return period_; }

  // The actions behind the parts, for the page's tests and shortcuts.
  void selectUnit(ReportPeriodUnit unit);
  void pickPeriod();
  void pickRange();

  CivilDate today() const;
  CivilDate lastDate() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  QString key(const QString& suffix) const { return options_.keyPrefix + suffix; }
  QWidget* makeUnitMenu();
  void makeUnitChips();

  const Clock& clock_;
  ReportPeriod period_;
  Options options_;
  WrapLayout* row_;
  std::vector<QWidget*> parts_;
  PosChip* periodChip_ = nullptr;
};

}  // namespace tamberlo
