#pragma once

#include "features/till/page/till_page_openers.hpp"
#include "features/till/parts/till_dialog_card.hpp"
#include "platform/async/future.hpp"

class QLabel;
class QLineEdit;

namespace tamberlo {

// The government co-payment calculator: the cashier types the government's
// amount in baht and sees the customer's part, the government's and the
// total it allows. Every edit tells the owner the amount, or that there is
// none; it changes nothing else.
class ThaiHelpCalculator : public TillDialogCard {
  Q_OBJECT

 public:
  // `compact`: the smaller gaps and field padding of a short screen.
  ThaiHelpCalculator(ThaiHelpCallbacks callbacks, bool compact, QWidget* parent = nullptr);

  QLineEdit* amountField() const { return field_; }

 private:
  void updateAmount();
  void sendAmount();
  void rebuild();

  ThaiHelpCallbacks callbacks_;
  QLineEdit* field_;
  QLabel* error_;
  QLabel* topUp_;
  QLabel* topUpTotal_;
  QLabel* government_;
  QLabel* customer_;
  QLabel* total_;
};

// Shows the calculator over `context` as a dialog; done once it has closed.
// Below 760 of height above the on-screen keyboard it is compact.
Future<void> showThaiHelpCalculator(QWidget* context, ThaiHelpCallbacks callbacks);

}  // namespace tamberlo
