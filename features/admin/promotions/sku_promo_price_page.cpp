/*
 * Edits one product's promo flag and price on a page of its own. The form works on a copy of the
 * product and hands the edited copy back as the page's result; the coroutine that opened the page
 * waits for that result, then passes it to the price service and shows a refusal if there is one.
 */
#include "features/admin/promotions/sku_promo_price_page.hpp"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/format/settings_number.hpp"
#include "core/format/slip_money.hpp"
#include "features/admin/members/member_page_texts.hpp"
#include "features/admin/parts/labelled_number_field.hpp"
#include "features/hub/till_shared_state.hpp"
#include "services/catalog/sku_promo_price_service.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/frames/pos_editor_page.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

// The price field starts from the promo price when it is above zero, otherwise from the ordinary
// price. Its initializer reads `product_`, which must therefore stay declared before `price_`.
SkuPromoPriceForm::SkuPromoPriceForm(Product product, QWidget* parent)
    : QWidget(parent),
      product_(std::move(product)),
      switch_(new QCheckBox("เปิดราคาโปร")),
      price_(
          new LabelledNumberField(qs(formatSlipMoney(product_.promoPrice > 0 ? product_.promoPrice : product_.price)),
                                  {.label = "ราคาโปร (บาท)", .objectName = "sku_promo_price"})),
      cancel_(makePosButton(PosButtonKind::text, "ยกเลิก")),
      save_(makePosButton(PosButtonKind::filled, "บันทึก")) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  switch_->setObjectName("sku_promo_switch");
  switch_->setChecked(product_.enablePromo);
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 15, 600).applyTo(switch_);
  layout->addWidget(switch_);
  layout->addWidget(price_);
  layout->addStretch(1);
  cancel_->setObjectName("sku_promo_cancel");
  save_->setObjectName("sku_promo_save");
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop();
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(edited());
  });
}

Product SkuPromoPriceForm::edited() const {
  const std::optional<double> typed = readTypedDecimal(price_->text().toStdString());
  // Text that gives no number falls back: with 15 stored, "abc" leaves 15, while the switch's
  // state is still taken.
  return product_.copyWith({.enablePromo = switch_->isChecked(), .promoPrice = typed.value_or(product_.promoPrice)});
}

Future<void> editSkuPromo(QWidget* context, TillSharedState& shared, SkuPromoPriceService service, Product product) {
  // The widget may be destroyed while the coroutine waits. The save still goes ahead then; only
  // the notice is skipped.
  QPointer<QWidget> notices(context);
  Future<std::optional<Product>> page = pushPosPage<Product>(context, [product] {
    auto* body = new SkuPromoPriceForm(product);
    return new PosEditorPage(qs(product.name), body, {body->cancel(), body->save()}, false);
  });
  const std::optional<Product> next = co_await page;
  if (!next) co_return;
  const auto& session = shared.sessionProvider.value();
  // The session is read after the page closes, and the id is copied before the next wait, so no
  // reference into the provider is held across it. Without a session the id is empty.
  const std::string storeId = session ? session->storeId : std::string();
  const std::optional<std::string> refusal = co_await service.save(storeId, *next);
  // A refused patch leaves the catalogue as it was, and says why.
  if (refusal && notices) memberPageNotice(notices, qs(*refusal));
}

}  // namespace tamberlo
