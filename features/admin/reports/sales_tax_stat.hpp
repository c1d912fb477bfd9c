#pragma once

#include <QRgb>
#include <QString>

#include "ui/pos_card.hpp"

class QLabel;

namespace tamberlo {

// A figure of the sales-tax report: a small grey label, the value in bold
// (dark unless coloured) and a small grey hint under it.
class SalesTaxStat : public PosCard {
  Q_OBJECT

 public:
  SalesTaxStat(const QString& label, QRgb colour = pos_colors::kInk, QWidget* parent = nullptr);

  void setFigure(const QString& value, const QString& hint);
  QString label() const;
  QString value() const;
  QString hint() const;

 private:
  QLabel* label_;
  QLabel* value_;
  QLabel* hint_;
};

}  // namespace tamberlo
