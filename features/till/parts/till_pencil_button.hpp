#pragma once

#include <QWidget>

namespace tamberlo {

// The card's edit button: a 44 × 44 target around a small white box with a
// pencil. A single tap does nothing and stops there (it adds nothing to the
// cart); a double tap, or Enter or Space with focus, asks to edit.
class TillPencilButton : public QWidget {
  Q_OBJECT

 public:
  explicit TillPencilButton(QWidget* parent = nullptr);

 signals:
  void activated();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tamberlo
