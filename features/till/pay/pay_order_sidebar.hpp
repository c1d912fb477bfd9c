#pragma once

#include <QWidget>
#include <vector>

#include "domain/models/sale/cart_line.hpp"
#include "features/till/pay/pay_sheet_actions.hpp"
#include "features/till/pay/pay_sheet_view.hpp"

class QLabel;
class QVBoxLayout;

namespace tamberlo {

class CatalogIndex;
class ElidedLabel;
class HttpClient;

// What is being paid for and how: the cart lines, the discount and coupon
// rows, the status line, the tender lines and the totals.
class PayOrderSidebar : public QWidget {
  Q_OBJECT

 public:
  PayOrderSidebar(bool dense, HttpClient* images, const CatalogIndex& catalog, PaySheetActions actions,
                  QWidget* parent = nullptr);

  void show(const PaySheetView& view);
  QString statusText() const;
  int lineTiles() const { return static_cast<int>(shownLines_.size()); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showLines(const std::vector<CartLine>& lines);
  void showTenders(const PaySheetView& view);

  bool dense_;
  HttpClient* images_;
  const CatalogIndex& catalog_;
  PaySheetActions actions_;
  std::vector<CartLine> shownLines_;
  QLabel* count_;
  QVBoxLayout* lines_;
  QLabel* discount_;
  QWidget* clearDiscount_;
  QLabel* coupon_;
  QLabel* status_;
  QVBoxLayout* tenders_;
  QLabel* paidLabel_;
  QLabel* paidAmount_;
  QLabel* restLabel_;
  QLabel* restAmount_;
};

}  // namespace tamberlo
