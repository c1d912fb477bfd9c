/*
 * Builds two dialogs for the pay page: one gives back a coupon code, the other a bill discount in
 * baht. Each function hands showFormDialog a builder that lays out the content, puts it in a
 * PosDialogFrame and returns the frame; the value passed on by the accepting button becomes the
 * result. The discount form works from two pieces of state, the field's text and a shared mode.
 * Labels, hint and saved amount are worked out from these two through the pay_discount functions,
 * so nothing else has to be kept in step.
 */
#include "features/till/pay/pay_discount_dialogs.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

#include "core/format/display_money.hpp"
#include "features/till/parts/till_dialog_scroll.hpp"
#include "features/till/parts/till_wrapped_label.hpp"
#include "features/till/pay/pay_discount_rules.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/fields/till_field_taps.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

using pay_discount::DiscountMode;

}  // namespace

Future<std::optional<std::string>> showPayCouponDialog(QWidget* context, const std::string& currentCode) {
  // currentCode is captured by value, so the builder does not depend on the caller's string.
  return showFormDialog<std::string>(context, [context, currentCode]() -> QWidget* {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(wrappedLabel("ยิงบาร์โค้ดคูปองที่หน้าขาย/หน้านี้ หรือใส่รหัสตัวเลข 12 หลัก", 13, 400, pos_colors::kSlate));
    column->addWidget(wrappedLabel("รหัสคูปอง", 12, 600, pos_colors::kSlate));
    auto* field = new QLineEdit(qs(currentCode));
    field->setObjectName("pay_coupon_field");
    field->setPlaceholderText("98XXXXXXXXXX");
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setMinimumHeight(44);
    // The test runs on the field's text: "0" or "00" reads as zero, while an empty field or a real
    // code does not.
    selectAllOnTap(field, [](const QString& text) { return pay_discount::readsAsZero(text.toStdString()); });
    column->addWidget(field);
    auto* frame = new PosDialogFrame("ใช้คูปองส่วนลด", tillDialogScroll(content, context));
    frame->setObjectName("pay_coupon_dialog");
    frame->setMinimumWidth(360);
    frame->setMaximumWidth(480);
    // Enter gives the same value as the apply button. Both pass on the text as it stands, also
    // when it is empty.
    QObject::connect(field, &QLineEdit::returnPressed, frame,
                     [frame, field] { frame->close(field->text().toStdString()); });
    frame->addButton("ยกเลิก")->setObjectName("pay_coupon_cancel");
    // A std::any gives its value back only under the exact type it holds, so this has to stay a
    // std::string like the type argument of showFormDialog above.
    frame->addButton("ใช้คูปอง", [field] { return std::any(field->text().toStdString()); })
        ->setObjectName("pay_coupon_apply");
    focusWhenShown(field);
    return frame;
  });
}

Future<std::optional<double>> showPayDiscountDialog(QWidget* context, double start, double base) {
  return showFormDialog<double>(context, [context, start, base]() -> QWidget* {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* toggle = new QHBoxLayout;
    toggle->setSpacing(0);
    // A QButtonGroup is exclusive by default: checking one mode unchecks the other, and a click on
    // the checked one leaves it checked.
    auto* group = new QButtonGroup(content);
    auto* baht = makePosButton(PosButtonKind::outlined, "฿  บาท", content);
    auto* percent = makePosButton(PosButtonKind::outlined, "%", content);
    baht->setObjectName("pay_discount_mode_baht");
    percent->setObjectName("pay_discount_mode_percent");
    for (QPushButton* button : {baht, percent}) {
      button->setCheckable(true);
      button->setMinimumHeight(40);
      group->addButton(button);
      toggle->addWidget(button, 1);
    }
    // Has to agree with the starting value of `mode` below.
    baht->setChecked(true);
    column->addLayout(toggle);
    auto* fieldLabel = wrappedLabel("", 12, 600, pos_colors::kSlate);
    column->addWidget(fieldLabel);
    auto* row = new QHBoxLayout;
    // A start of 0 leaves the field empty; 12.5 is shown as "12.50".
    auto* field = new QLineEdit(qs(pay_discount::fieldText(start)));
    field->setObjectName("pay_discount_field");
    // Keeps minus signs and letters out while typing. It does not check the form: "1.2.3" can be
    // typed, and valueOf then reads it as 0.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(44);
    selectAllOnTap(field, [](const QString& text) { return pay_discount::readsAsZero(text.toStdString()); });
    row->addWidget(field, 1);
    auto* suffix = wrappedLabel("", 14, 600);
    row->addWidget(suffix);
    column->addLayout(row);
    auto* hint = wrappedLabel("", 13, 500, pos_colors::kSlate);
    hint->setObjectName("pay_discount_hint");
    // Its room is kept, so the dialog keeps its size when the line comes and goes.
    QSizePolicy keep = hint->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    hint->setSizePolicy(keep);
    column->addWidget(hint);

    // The lambdas below copy what they capture and run after this builder has returned. Sharing
    // the mode by pointer lets refresh, choose and the save button see the same current value.
    auto mode = std::make_shared<DiscountMode>(DiscountMode::baht);
    // Derives everything that depends on mode or text, so it can be called at any time and as
    // often as needed.
    auto refresh = [=] {
      const bool inPercent = *mode == DiscountMode::percent;
      setPosButtonKind(baht, inPercent ? PosButtonKind::outlined : PosButtonKind::filled);
      setPosButtonKind(percent, inPercent ? PosButtonKind::filled : PosButtonKind::outlined);
      fieldLabel->setText(inPercent ? "ส่วนลด (%)" : "จำนวนเงินส่วนลด (บาท)");
      suffix->setText(inPercent ? "%" : "บาท");
      hint->setVisible(inPercent && base > 0);
      // The same calculation as on saving, so the hint shows the amount that would be saved: "10"
      // in per cent of a base of 200 gives 20.
      const double discount = pay_discount::discountOf(*mode, pay_discount::valueOf(field->text().toStdString()), base);
      hint->setText(qs("≈ " + formatDisplayMoney(discount) + " บาท (จากยอด " + formatDisplayMoney(base) + ")"));
    };
    auto choose = [=](DiscountMode next) {
      // The pressed mode button took the focus; typing goes on in the field.
      field->setFocus(Qt::OtherFocusReason);
      // A click on the current mode just returns the focus; the text is left alone.
      if (next == *mode) return;
      // The text is converted while *mode still holds the old mode: with a base of 200, "20" baht
      // becomes "10" per cent. setText already triggers a refresh in the old mode when the text
      // changes, and none when it stays the same, so refresh is called again once the new mode is
      // set.
      field->setText(qs(pay_discount::convertText(*mode, next, field->text().toStdString(), base)));
      *mode = next;
      refresh();
    };
    QObject::connect(baht, &QPushButton::clicked, content, [=] { choose(DiscountMode::baht); });
    QObject::connect(percent, &QPushButton::clicked, content, [=] { choose(DiscountMode::percent); });
    QObject::connect(field, &QLineEdit::textChanged, content, [=] { refresh(); });
    // The labels were created empty; this first call fills them for the baht mode.
    refresh();

    auto* frame = new PosDialogFrame("เพิ่มส่วนลด", tillDialogScroll(content, context));
    frame->setObjectName("pay_discount_dialog");
    frame->setMinimumWidth(360);
    frame->setMaximumWidth(480);
    frame->addButton("ยกเลิก")->setObjectName("pay_discount_cancel");
    frame
        ->addButton("บันทึก",
                    [field, mode, base] {
                      // Computed when the button asks for it, from the current mode and text. The
                      // result is in baht in both modes, an empty field gives 0, and the type has
                      // to stay double to match showFormDialog.
                      return std::any(
                          pay_discount::discountOf(*mode, pay_discount::valueOf(field->text().toStdString()), base));
                    })
        ->setObjectName("pay_discount_save");
    focusWhenShown(field);
    return frame;
  });
}

}  // namespace tamberlo
