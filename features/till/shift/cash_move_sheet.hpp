#pragma once

#include <QWidget>
#include <memory>

#include "domain/models/shift/cash_shift.hpp"
#include "features/till/shift/shift_flow.hpp"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tamberlo {

class TillBusyButton;

// `_CashMoveSheet`: cash taken out of the open shift's drawer (the default)
// or put into it. Pops with the shift as stored after the move.
class CashMoveSheet : public QWidget {
  Q_OBJECT

 public:
  CashMoveSheet(const ShiftFlowServices& services, CashShift shift);
  ~CashMoveSheet() override;

  bool cashOut() const { return out_; }

 private:
  void setDirection(bool out);
  void submit();
  void setBusy(bool busy);

  ShiftFlowServices services_;
  CashShift shift_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool out_ = true;
  bool busy_ = false;
  QPushButton* outButton_;
  QPushButton* inButton_;
  QLineEdit* amount_;
  QPlainTextEdit* note_;
  TillBusyButton* submit_;
};

}  // namespace tamberlo
