#pragma once

#include <QWidget>
#include <string>

#include "features/till/pay/pay_sheet_actions.hpp"
#include "features/till/pay/pay_sheet_layout.hpp"
#include "features/till/pay/pay_sheet_view.hpp"
#include "platform/async/scheduler.hpp"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tamberlo {

class PayCashKeypad;
class PayChannelTabs;
class PayFitText;
class PayMemberWrap;

// The white card of the sheet: amount due, member controls, received
// amount, channel picker, the channel's notes, the message line and the
// cash keypad.
class PayMainPanel : public QWidget {
  Q_OBJECT

 public:
  PayMainPanel(bool phone, Scheduler& scheduler, PaySheetActions actions, QWidget* parent = nullptr);

  void show(const PaySheetView& view);
  // The phone header's order-details button, told the number of lines.
  void setHeaderCount(QPushButton* button) { headerCount_ = button; }

  PayCashKeypad* keypad() const { return keypad_; }
  PayMemberWrap* memberWrap() const { return memberWrap_; }
  PanelControls controlsKind() const { return controls_.kind; }
  QString receivedText() const;
  QString billText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildAmountArea(QVBoxLayout* column);
  void showNotes(const PaySheetView& view);
  void place();
  QRect innerArea() const;
  // The height the controls take over the inner width, as their layout stands.
  int controlsHeight(const QRect& inner) const;
  // The member wrap in the amount row from 900 wide, else under it while a
  // member is attached, beside the two icon buttons.
  void placeMemberControls(int amountWidth);

  bool phone_;
  PaySheetActions actions_;
  PanelControlsLayout controls_;
  QScrollArea* scroll_;
  QWidget* body_;
  PayFitText* bill_ = nullptr;
  QLabel* receivedLabel_ = nullptr;
  PayFitText* received_ = nullptr;
  QLabel* changeLine_ = nullptr;
  QComboBox* channelBox_ = nullptr;
  PayChannelTabs* tabs_ = nullptr;
  QVBoxLayout* notes_ = nullptr;
  std::string notesKey_;
  QLabel* message_;
  PayCashKeypad* keypad_;
  QPushButton* headerCount_ = nullptr;
  PayMemberWrap* memberWrap_ = nullptr;
  QHBoxLayout* rowWrapSlot_ = nullptr;
  QVBoxLayout* belowWrapSlot_ = nullptr;
  QWidget* memberIcons_ = nullptr;
  QWidget* receivedHolder_ = nullptr;
  bool memberAttached_ = false;
  std::vector<PaymentChannel> boxChannels_;
};

}  // namespace tamberlo
