#pragma once

#include "features/till/parts/till_dialog_card.hpp"
#include "features/till/parts/till_display_feed.hpp"
#include "features/till/tools/till_calculator_state.hpp"
#include "platform/async/future.hpp"

class QLabel;

namespace tamberlo {

class ElidedLabel;

// The pocket calculator's card: header, expression line, display and the
// six rows of keys. Every change of its display is mirrored on the customer
// display, the first once the card is shown.
class TillCalculatorSheet : public TillDialogCard {
  Q_OBJECT

 public:
  // `bottomInset` is the on-screen keyboard's height, kept clear.
  TillCalculatorSheet(TillDisplayFeed display, double bottomInset, QWidget* parent = nullptr);

  const TillCalculatorState& state() const { return state_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildKeypad();
  void redraw();
  void pushDisplay();

  TillDisplayFeed feed_;
  TillCalculatorState state_;
  QLabel* expression_;
  ElidedLabel* display_;
  bool shownOnce_ = false;
};

// Opens the calculator over `context`, closable by a tap outside; done once
// it has closed, however that was, after the customer display went back to
// the cart (or to the idle view for an empty cart).
Future<void> showTillCalculator(QWidget* context, const TillDisplayFeed& display);

}  // namespace tamberlo
