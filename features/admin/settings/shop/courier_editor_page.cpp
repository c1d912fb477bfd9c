/*
 * Builds a form for one courier, validates it and pops the page with the resulting
 * DeliveryCourier. The presence of existing_ decides between editing and adding: it sets the
 * title, the starting values and how save() makes the result. The commission kind lives in kind_
 * and changes through setKind(), which keeps the two segment buttons, the label and the suffix in
 * step with it. The number stays as text in its field until save() reads it.
 */
#include "features/admin/settings/shop/courier_editor_page.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "features/admin/parts/settings_form_parts.hpp"
#include "services/settings/delivery_courier_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/focus_when_shown.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QLabel* courierEditorText(const QString& text, int size, int weight, QRgb color = pos_colors::kInk) {
  auto* label = new PosWrappedLabel(text);
  label->setTextFormat(Qt::PlainText);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// Adds the caption and then the field to the column, so the order of calls is the order on screen.
// The icon is optional and sits inside the field's leading edge.
QLineEdit* courierField(QVBoxLayout* column, const QString& label, const char* objectName,
                        std::optional<MaterialIcon> icon) {
  column->addWidget(courierEditorText(label, 13, 600, pos_colors::kSlate));
  auto* field = new QLineEdit;
  field->setObjectName(objectName);
  field->setMinimumHeight(44);
  if (icon)
    field->addAction(materialIcon(*icon, pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  column->addWidget(field);
  return field;
}

}  // namespace

double CourierEditorPage::commissionValue(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().remove(',').toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0;
}

QString CourierEditorPage::valueText(double value) {
  return QString::number(value, 'f', value == std::floor(value) ? 0 : 1);
}

// The title tests the parameter before it is moved into existing_, and kind_ is declared after
// existing_, so it can read the moved value from the member. A new courier starts as percent.
CourierEditorPage::CourierEditorPage(const DeliveryCourierStore& store, std::string storeId,
                                     std::optional<DeliveryCourier> existing, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(existing ? "แก้ไขพนักงานส่ง" : "เพิ่มพนักงานส่ง"), new QWidget, parent),
      store_(store),
      storeId_(std::move(storeId)),
      existing_(std::move(existing)),
      kind_(existing_ ? existing_->commissionKind : CourierCommissionKind::percent) {
  setObjectName("CourierEditorPage");
  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  QVBoxLayout* column = settingsScrollColumn(scroll, 560);
  column->setSpacing(8);
  auto* icon = new QLabel;
  icon->setPixmap(materialIcon("person", pos_colors::color(pos_colors::kBrand), 56).pixmap(56, 56));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  name_ = courierField(column, "ชื่อคนส่ง *", "courier_name", MaterialIcon("person"));
  phone_ = courierField(column, "เบอร์โทร (ถ้ามี)", "courier_phone", std::nullopt);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // An empty phone passes the pattern, which suits an optional field.
  phone_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9+\\- ]*"), phone_));
  connect(name_, &QLineEdit::returnPressed, phone_, [this] { phone_->setFocus(); });
  column->addSpacing(8);
  column->addWidget(courierEditorText("ค่าคอมมิชชั่น", 15, 800));
  auto* segments = new QHBoxLayout;
  segments->setSpacing(0);
  // A button group is exclusive by default, so the two segments cannot both stay checked.
  auto* group = new QButtonGroup(this);
  percent_ = makePosButton(PosButtonKind::outlined, "% ของค่าส่ง");
  percent_->setObjectName("courier_kind_percent");
  fixed_ = makePosButton(PosButtonKind::outlined, "บาท/เที่ยว");
  fixed_->setObjectName("courier_kind_fixed");
  for (QPushButton* segment : {percent_, fixed_}) {
    setPosButtonSegment(segment);
    segment->setMinimumHeight(44);
    group->addButton(segment);
    segments->addWidget(segment, 1);
  }
  connect(percent_, &QPushButton::clicked, this, [this] { setKind(CourierCommissionKind::percent); });
  connect(fixed_, &QPushButton::clicked, this, [this] { setKind(CourierCommissionKind::fixed); });
  column->addLayout(segments);
  valueLabel_ = courierEditorText("", 13, 600, pos_colors::kSlate);
  column->addWidget(valueLabel_);
  auto* valueRow = new QHBoxLayout;
  value_ = new QLineEdit;
  value_->setObjectName("courier_value");
  value_->setMinimumHeight(44);
  value_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // Digits and dots only, so neither a minus nor a comma can be typed. Something like 1.2.3 still
  // gets through and is left to commissionValue().
  value_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), value_));
  selectZeroOnTap(value_);
  valueRow->addWidget(value_, 1);
  valueSuffix_ = courierEditorText("", 15, 700);
  valueSuffix_->setObjectName("courier_value_suffix");
  valueRow->addWidget(valueSuffix_);
  column->addLayout(valueRow);
  column->addSpacing(12);
  auto* saveButton = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton->setObjectName("courier_save");
  saveButton->setMinimumHeight(48);
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(saveButton);
  column->addStretch(1);
  outer->addWidget(scroll);

  name_->setText(existing_ ? qs(existing_->name) : QString());
  phone_->setText(existing_ ? qs(existing_->phone) : QString());
  // A new courier is offered 30, which together with the default kind means 30 percent.
  value_->setText(valueText(existing_ ? existing_->commissionValue : 30));
  // Must come after the widgets exist: it checks the right segment and fills the label and suffix
  // that were created empty.
  setKind(kind_);
  if (!existing_) focusWhenShown(name_);
}

// Leaves the number alone: after a switch from percent to fixed, a 30 in the field means 30 baht
// per trip.
void CourierEditorPage::setKind(CourierCommissionKind kind) {
  kind_ = kind;
  const bool percent = kind == CourierCommissionKind::percent;
  percent_->setChecked(percent);
  fixed_->setChecked(!percent);
  valueLabel_->setText(percent ? "เปอร์เซ็นต์ (เช่น 30)" : "บาทต่อเที่ยว (เช่น 20)");
  valueSuffix_->setText(percent ? "%" : "บาท");
}

// The checks run in order and the first that fails shows its notice and returns, leaving the page
// open with its input intact.
void CourierEditorPage::save() {
  const std::string name = name_->text().trimmed().toStdString();
  if (name.empty()) {
    settingsNotice(this, "ใส่ชื่อคนส่ง");
    return;
  }
  // An empty or unreadable field counts as 0, which passes both checks below and gives a courier
  // without commission.
  const double value = commissionValue(value_->text());
  if (value < 0) {
    settingsNotice(this, "ค่าคอมมิชชั่นต้องไม่ติดลบ");
    return;
  }
  // The upper limit holds for percent only: 150 is refused as a percentage but accepted as baht
  // per trip.
  if (kind_ == CourierCommissionKind::percent && value > 100) {
    settingsNotice(this, "เปอร์เซ็นต์ต้องไม่เกิน 100");
    return;
  }
  const std::string phone = phone_->text().trimmed().toStdString();
  // An edit starts from existing_ and replaces the four form values; a new courier is built by the
  // store with storeId_.
  const DeliveryCourier courier =
      existing_ ? existing_->copyWith({.name = name, .phone = phone, .commissionKind = kind_, .commissionValue = value})
                : store_.create(kind_, value, name, phone, storeId_);
  // The caller receives the courier as a std::any and must unpack that same type. Without a
  // navigator above the page nothing happens.
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(std::any(courier));
}

}  // namespace tamberlo
