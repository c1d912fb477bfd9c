#pragma once

#include <QHash>
#include <QWidget>
#include <vector>

namespace tamberlo {

// The cart header's two button groups in one row, pushed apart with at
// least 12 between them; a row wider than the space is scaled down
// uniformly, anchored left. It never wraps.
class CartHeaderActionsLayout : public QWidget {
  Q_OBJECT

 public:
  CartHeaderActionsLayout(std::vector<QWidget*> leading, std::vector<QWidget*> trailing, QWidget* parent = nullptr);

  double scale() const { return scale_; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void arrange();
  double naturalWidth() const;
  QSize naturalSize(QWidget* widget) const;

  std::vector<QWidget*> leading_;
  std::vector<QWidget*> trailing_;
  double scale_ = 1;
  // Plain widgets (the item count box) at the size they were given; they are
  // resized to scale, as painted buttons draw themselves to scale.
  QHash<QWidget*, QSize> plainSizes_;
};

}  // namespace tamberlo
