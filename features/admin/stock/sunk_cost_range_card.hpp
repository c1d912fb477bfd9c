#pragma once

#include <QAbstractButton>
#include <QString>

namespace tamberlo {

// One range's card over the sunk-cost table: its label (with a medal when
// marked) and its totals, dark while selected. Painted whole: a styled
// button with labels inside restyles them all when the page is put in place.
class SunkCostRangeCard : public QAbstractButton {
 public:
  SunkCostRangeCard(const QString& label, bool marked, QWidget* parent = nullptr);

  QString label() const { return label_; }
  bool marked() const { return marked_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  bool marked_;
};

}  // namespace tamberlo
