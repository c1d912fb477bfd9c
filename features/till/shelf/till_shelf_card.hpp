#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "domain/models/catalog/product.hpp"

class QLabel;

namespace tamberlo {

class ElidedLabel;
class PosPillBadge;
class TillPaintedButton;
class TillPencilButton;
class TillProductThumb;

enum class TillCardForm { reference, compact, arrange };

// What a card does when tapped; the shelf gives the same to every card.
struct TillCardActions {
  std::function<void(const Product&)> add;
  std::function<void(const Product&)> edit;
  std::function<void(const Product&, int index, int length)> editPosition;
  std::function<void(const std::string& productId, int delta)> moveBy;
  std::function<void(const QString& address)> preview;
};

// What a card shows of its product at one position of the shelf.
struct TillCardBinding {
  Product product;
  TillCardForm form = TillCardForm::reference;
  bool arranging = false;
  bool wholesale = false;
  bool canEdit = false;
  int index = 0;
  int length = 0;
  bool wideWindow = true;  // window at least 900 wide
};

// One cell of the shelf, rebound to another product as the grid scrolls;
// named "product_card_" + id while bound.
class TillShelfCard : public QWidget {
  Q_OBJECT

 public:
  TillShelfCard(const TillCardActions& actions, QWidget* parent = nullptr);

  void bind(const TillCardBinding& binding);
  const TillCardBinding& binding() const { return binding_; }

  // "1250" for a whole price, else "#,##0.##" (th_TH).
  static QString priceLabel(double price);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void layoutReference();
  void layoutCompact();
  void layoutArrange();
  void relayout();
  double price() const;

  const TillCardActions& actions_;
  TillCardBinding binding_;
  QWidget* imageArea_;
  TillProductThumb* thumb_;
  PosPillBadge* badge_;
  TillPencilButton* edit_;
  ElidedLabel* name_;
  QLabel* barcode_;
  QLabel* price_;
  TillPaintedButton* add_;
  TillPaintedButton* back_;
  TillPaintedButton* forward_;
  TillPaintedButton* position_;
  bool pressed_ = false;
  bool longPressed_ = false;
};

}  // namespace tamberlo
