#pragma once

#include <QWidget>
#include <memory>

#include "domain/models/shift/cash_shift.hpp"
#include "features/till/shift/shift_flow.hpp"
#include "services/shift/shift_sales_summary.hpp"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tamberlo {

class TillBusyButton;

// `_CloseShiftSheet`: the shift's live figures, its cash moves, the count
// and its difference. Pops with the closed shift.
class ShiftCloseSheet : public QWidget {
  Q_OBJECT

 public:
  ShiftCloseSheet(const ShiftFlowServices& services, CashShift shift, TillStationTimeline stations);
  ~ShiftCloseSheet() override;

  CashShift liveShift() const;
  // This till's sales from the opening to now.
  ShiftSalesSummary liveSummary() const;
  double expectedCash() const { return expected_; }

 private:
  void recompute();
  void showDifference();
  void openCashMove();
  void submit();
  void setBusy(bool busy);

  ShiftFlowServices services_;
  CashShift shift_;
  TillStationTimeline stations_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  double expected_ = 0;
  bool busy_ = false;
  QPushButton* cashMove_;
  QVBoxLayout* figures_;
  QWidget* figuresBox_ = nullptr;
  QLineEdit* counted_;
  QLabel* difference_;
  QPlainTextEdit* note_;
  TillBusyButton* submit_;
};

}  // namespace tamberlo
