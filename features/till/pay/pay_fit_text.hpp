#pragma once

#include <QColor>
#include <QWidget>

namespace tamberlo {

// One line of text at a size that is scaled down until it fits the width.
class PayFitText : public QWidget {
  Q_OBJECT

 public:
  PayFitText(int pixelSize, int weight, QColor color, Qt::Alignment alignment, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  void setPixelSize(int pixelSize);
  void setColor(const QColor& color);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  int pixelSize_;
  int weight_;
  QColor color_;
  Qt::Alignment alignment_;
};

}  // namespace tamberlo
