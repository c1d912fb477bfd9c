#pragma once

#include <QRgb>
#include <QString>
#include <QWidget>
#include <string_view>
#include <vector>

#include "domain/models/sale/sale.hpp"

namespace tamberlo {

// The open part of a sales-tax receipt card: its VAT and non-VAT sums (and
// bill discount) as chips, the buyer, each line with its VAT chip, and the
// totals. Painted by hand, with no widget inside: a card opened on the list
// is made in the tap's turn. Every row has a fixed height.
class SalesTaxReceiptDetails : public QWidget {
  Q_OBJECT

 public:
  struct Chip {
    QString text;
    QRgb colour;
  };
  struct Line {
    QString name;
    QString detail;  // quantity × price (and its discount)
    QString amount;
    bool vatExempt;
  };
  struct Total {
    std::string_view key;  // "subtotal", "discount", "vat", "total"
    QString label;
    QString value;
    QRgb accent;
    bool bold;
  };

  explicit SalesTaxReceiptDetails(const Sale& view, QWidget* parent = nullptr);

  static int heightFor(const Sale& view);

  const std::vector<Chip>& chips() const { return chips_; }
  // "ผู้ขอใบกำกับ: …"; empty when the receipt has no buyer.
  const QString& buyer() const { return buyer_; }
  const std::vector<Line>& lines() const { return lines_; }
  // The value of the total under `key`, empty when it is not shown.
  QString total(std::string_view key) const;

  QSize sizeHint() const override { return {320, height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Chip> chips_;
  QString buyer_;
  std::vector<Line> lines_;
  std::vector<Total> totals_;
};

}  // namespace tamberlo
