#pragma once

#include <QWidget>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"
#include "services/catalog/sku_promo_price_service.hpp"

class QCheckBox;
class QPushButton;

namespace tamberlo {

class LabelledNumberField;
struct TillSharedState;

// The body of one product's promo-price page: the switch and the price.
class SkuPromoPriceForm : public QWidget {
  Q_OBJECT

 public:
  explicit SkuPromoPriceForm(Product product, QWidget* parent = nullptr);

  QCheckBox* promoSwitch() const { return switch_; }
  LabelledNumberField* price() const { return price_; }
  QPushButton* cancel() const { return cancel_; }
  QPushButton* save() const { return save_; }
  // The product with the form's flag and price; a price that is not a
  // number ("1,250" as shown) keeps the stored one.
  Product edited() const;

 private:
  Product product_;
  QCheckBox* switch_;
  LabelledNumberField* price_;
  QPushButton* cancel_;
  QPushButton* save_;
};

// Opens the page; on "บันทึก" stores the product's patch, then the index.
// A refused patch is told as a notice and changes nothing.
Future<void> editSkuPromo(QWidget* context, TillSharedState& shared, SkuPromoPriceService service, Product product);

}  // namespace tamberlo
