#pragma once

#include <QRgb>
#include <QString>

#include "ui/controls/pos_card.hpp"

namespace tamberlo {

// A figure of the sales-tax report: a small grey label, the value in bold
// (dark unless coloured) and a small grey hint under it, each wrapping.
// Painted by hand: the page shows twelve of them in its first turns.
class SalesTaxStat : public PosCard {
  Q_OBJECT

 public:
  SalesTaxStat(const QString& label, QRgb colour = pos_colors::kInk, QWidget* parent = nullptr);

  void setFigure(const QString& value, const QString& hint);
  QString label() const { return label_; }
  QString value() const { return value_; }
  QString hint() const { return hint_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The three texts' heights at a content width, kept for the last width.
  struct Heights {
    int width = -1;
    int label = 0;
    int value = 0;
    int hint = 0;
  };
  const Heights& heightsAt(int contentWidth) const;

  QString label_;
  QString value_;
  QString hint_;
  QRgb colour_;
  mutable Heights heights_;
};

}  // namespace tamberlo
