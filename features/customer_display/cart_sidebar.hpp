#pragma once

#include <QWidget>
#include <string>

#include "services/bridge/customer_display_money.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

class QScrollArea;
class QVBoxLayout;

namespace tamberlo {

// The display's right-hand list: the lines newest first, or a message by
// mode, above the totals.
class CartSidebar : public QWidget {
  Q_OBJECT

 public:
  explicit CartSidebar(QWidget* parent = nullptr);

  void present(const CustomerDisplaySnapshot& snapshot, const CustomerDisplayMoney& money);

  // "×2", or "×1.5" for a quantity that is not whole.
  static std::string quantityText(double qty);
  // The centred message of an empty list.
  static std::string emptyMessage(const CustomerDisplaySnapshot& snapshot);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* linesView(const CustomerDisplaySnapshot& snapshot);
  QWidget* totalsView(const CustomerDisplaySnapshot& snapshot, const CustomerDisplayMoney& money);

  QScrollArea* lines_;
  QVBoxLayout* totals_;
  QWidget* totalsBody_ = nullptr;
};

}  // namespace tamberlo
