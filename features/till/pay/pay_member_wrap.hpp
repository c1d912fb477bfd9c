#pragma once

#include <QWidget>

#include "features/till/pay/pay_sheet_actions.hpp"
#include "features/till/pay/pay_sheet_view.hpp"

class QPushButton;

namespace tamberlo {

class ElidedLabel;

// The bill's member controls in one wrap: the member button or the member
// chip, the card print button while the member is on the shop's list, and
// the sign-up QR button.
class PayMemberWrap : public QWidget {
  Q_OBJECT

 public:
  PayMemberWrap(PaySheetActions actions, QWidget* parent = nullptr);

  void show(const PaySheetView& view);
  // The amount area is below 560 wide: the label is kept shorter.
  void setNarrow(bool narrow);
  QString chipText() const;

 private:
  PaySheetActions actions_;
  QPushButton* member_;
  QWidget* chip_;
  ElidedLabel* chipLabel_;
  QPushButton* print_;
  QPushButton* join_;
  bool narrow_ = false;

  void fitLabel();
};

}  // namespace tamberlo
