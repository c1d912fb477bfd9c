#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "features/till/shift/shift_flow.hpp"
#include "platform/time/date_time.hpp"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class TillBusyButton;

// `_OpenShiftSheet`: who opens the shift, when, and the opening float.
class ShiftOpenSheet : public QWidget {
  Q_OBJECT

 public:
  explicit ShiftOpenSheet(const ShiftFlowServices& services);
  ~ShiftOpenSheet() override;

  // The opener names, as the drop-down lists them.
  std::vector<std::string> openerNames() const;
  const DateTime& openedAt() const { return openedAt_; }

 private:
  void refreshNames();
  void pickDateTime();
  void submit();
  void setBusy(bool busy);

  ShiftFlowServices services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  DateTime openedAt_;
  std::string staffName_;
  bool busy_ = false;
  QComboBox* opener_;
  QPushButton* time_;
  QLineEdit* cash_;
  TillBusyButton* submit_;
};

}  // namespace tamberlo
