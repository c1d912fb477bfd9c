#pragma once

#include <QFrame>
#include <QRgb>

#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

// A rounded card painted by hand: a style sheet on a card restyles every
// widget inside it each time the card is put into a page, too slow for a
// page's first turn.
class PosCard : public QFrame {
 public:
  explicit PosCard(QRgb fill = pos_colors::kWhite, QRgb border = pos_colors::kLine, qreal radius = 12,
                   QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRgb fill_;
  QRgb border_;
  qreal radius_;
};

}  // namespace tamberlo
