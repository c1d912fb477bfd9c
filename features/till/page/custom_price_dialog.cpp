/*
 * Builds the form for selling an item at a price typed at the till and wraps it in a dialog with
 * cancel and add buttons. showCustomPriceDialog hands a factory to showFormDialog; the factory
 * creates the fields and their frame, and the add button reads the fields only when it is pressed.
 * The VAT choice is held in hasVat_, while the other entries stay in their line edits until
 * input() collects them.
 */
#include "features/till/page/custom_price_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "features/till/page/custom_price_vat_selector.hpp"
#include "features/till/parts/till_dialog_scroll.hpp"
#include "features/till/parts/till_wrapped_label.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/navigation/pos_page_openers.hpp"

namespace tamberlo {
namespace {

constexpr int kContentWidth = 440;
constexpr int kDialogMaxWidth = 520;

QLineEdit* customPriceField(const char* name, const QString& text, Qt::InputMethodHints hints) {
  auto* field = new QLineEdit(text);
  field->setObjectName(name);
  field->setInputMethodHints(hints);
  field->setMinimumHeight(44);
  return field;
}

}  // namespace

// 30.0 gives "30" and 12.5 gives "12.5". A value that is not whole keeps one decimal even if it
// rounds to a whole number, so 29.96 gives "30.0".
QString CustomPriceDialog::percentText(double percent) {
  return percent == std::floor(percent) ? QString::number(percent, 'f', 0) : QString::number(percent, 'f', 1);
}

CustomPriceDialog::CustomPriceDialog(double initialCostPercent, QWidget* parent) : QWidget(parent) {
  setObjectName("custom_price_content");
  setMaximumWidth(kContentWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(wrappedLabel("ชื่อรายการ", 12, 600, pos_colors::kSlate));
  name_ = customPriceField("custom_price_name", "สินค้ากำหนดราคา", Qt::ImhNone);
  column->addWidget(name_);
  column->addWidget(wrappedLabel("ราคา (บาท)", 12, 600, pos_colors::kSlate));
  price_ = customPriceField("custom_price_price", "", Qt::ImhFormattedNumbersOnly);
  selectZeroOnTap(price_);
  column->addWidget(price_);
  column->addWidget(wrappedLabel("ต้นทุนประมาณ", 12, 600, pos_colors::kSlate));
  auto* costRow = new QHBoxLayout;
  costPct_ = customPriceField("custom_price_cost", percentText(initialCostPercent), Qt::ImhFormattedNumbersOnly);
  selectZeroOnTap(costPct_);
  costRow->addWidget(costPct_, 1);
  costRow->addWidget(wrappedLabel("%", 15, 700));
  column->addLayout(costRow);
  column->addWidget(wrappedLabel("คิดเป็นเปอร์เซ็นต์ของราคาขาย", 12, 400, pos_colors::kSlate));
  column->addSpacing(4);
  column->addWidget(wrappedLabel("ภาษีมูลค่าเพิ่ม", 13, 700));
  // A tap only reports the wanted value; this callback stores it and hands it back through
  // setValue, which moves the highlight. vat_ is assigned after the selector's constructor
  // returns, which works because that constructor sets its value without calling back.
  vat_ = new CustomPriceVatSelector(hasVat_, [this](bool value) {
    hasVat_ = value;
    vat_->setValue(value);
  });
  column->addWidget(vat_);
  focusWhenShown(price_);
}

QSize CustomPriceDialog::sizeHint() const { return {kContentWidth, QWidget::sizeHint().height()}; }

CustomPriceInput CustomPriceDialog::input() const {
  return {.name = name_->text().toStdString(),
          .price = price_->text().toStdString(),
          .costPercent = costPct_->text().toStdString(),
          .hasVat = hasVat_};
}

Future<std::optional<CustomPriceInput>> showCustomPriceDialog(QWidget* context, double initialCostPercent) {
  return showFormDialog<CustomPriceInput>(context, [context, initialCostPercent]() -> QWidget* {
    auto* fields = new CustomPriceDialog(initialCostPercent);
    auto* frame = new PosDialogFrame("กำหนดราคา", tillDialogScroll(fields, context));
    frame->setObjectName("custom_price_dialog");
    frame->setMaximumWidth(kDialogMaxWidth);
    frame->addButton("ยกเลิก")->setObjectName("custom_price_cancel");
    // The callback returns the entries as they are at the press, so fields must still exist then.
    // The std::any holds a CustomPriceInput, the type showFormDialog was asked for.
    frame->addButton("เพิ่มลงตะกร้า", [fields] { return std::any(fields->input()); })->setObjectName("custom_price_add");
    return frame;
  });
}

}  // namespace tamberlo
