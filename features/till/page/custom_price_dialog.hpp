#pragma once

#include <QWidget>
#include <optional>

#include "features/till/page/till_page_openers.hpp"
#include "platform/async/future.hpp"

class QLineEdit;

namespace tamberlo {

class CustomPriceVatSelector;

// `CustomPriceDialog`'s fields: an item sold at a price typed at the till.
// It checks nothing; the texts go back exactly as they stand.
class CustomPriceDialog : public QWidget {
  Q_OBJECT

 public:
  explicit CustomPriceDialog(double initialCostPercent, QWidget* parent = nullptr);

  CustomPriceInput input() const;
  QLineEdit* priceField() const { return price_; }
  // 440 wide where the window allows.
  QSize sizeHint() const override;

  // The cost field's start: no decimals when whole, else one.
  static QString percentText(double percent);

 private:
  QLineEdit* name_;
  QLineEdit* price_;
  QLineEdit* costPct_;
  CustomPriceVatSelector* vat_;
  bool hasVat_ = true;
};

// Shows "กำหนดราคา" over `context`; the entries on "เพิ่มลงตะกร้า", none on
// "ยกเลิก" or a tap outside.
Future<std::optional<CustomPriceInput>> showCustomPriceDialog(QWidget* context, double initialCostPercent);

}  // namespace tamberlo
