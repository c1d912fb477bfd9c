#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <optional>
#include <vector>

#include "features/till/pay/pay_sheet_actions.hpp"
#include "features/till/pay/pay_sheet_layout.hpp"

class QScrollArea;

namespace tamberlo {

// One key of the cash keypad: the whole key is its tap target and it is
// never disabled. Filled keys are brand red with white labels; light keys
// are near-white with brand-red labels.
class PayKeyPadButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Face { label, backspace };
  PayKeyPadButton(const QString& label, Face face, bool filled, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Face face_;
  bool filled_;
};

// The confirm bar under the keys: brand red and live only while covered.
class PayConfirmBar : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PayConfirmBar(QWidget* parent = nullptr);
  void show(bool covered, bool busy, double paidTotal);
  bool covered() const { return covered_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool covered_ = false;
  bool busy_ = false;
  double paidTotal_ = 0;
};

// Quick amounts, digits and actions over the confirm bar; the keys fill the
// height in cells of at least 40, else a fixed 178-high block scrolls.
class PayCashKeypad : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kQuickAmounts[5] = {20, 50, 100, 500, 1000};

  PayCashKeypad(const PaySheetActions& actions, QWidget* parent = nullptr);
  void show(bool covered, bool busy, double paidTotal);
  const CashKeypadGeometry& geometry() const { return geometry_; }
  PayConfirmBar* confirmBar() const { return bar_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeKeys(int width, int height);

  QScrollArea* scroll_;
  QWidget* keys_;
  std::vector<PayKeyPadButton*> quick_;
  std::vector<PayKeyPadButton*> digits_;
  std::vector<PayKeyPadButton*> actionKeys_;
  PayConfirmBar* bar_;
  CashKeypadGeometry geometry_;
};

}  // namespace tamberlo
