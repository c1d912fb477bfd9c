#include "features/till/history/bill_management_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/format/slip_money.hpp"
#include "services/returns/return_quote.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

constexpr QRgb kManageRed = 0xFFB42318;

QLabel* manageLabel(const QString& text, int size, QRgb color, int weight = 400) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::thai(QColor::fromRgba(color), size, weight).applyTo(label);
  return label;
}

bool paidByTerminal(const Sale& sale) {
  for (const PaymentSplit& payment : sale.payments) {
    if (payment.edc) return true;
  }
  return false;
}

QLineEdit* billNumberField(const QString& objectName, double value) {
  auto* field = new QLineEdit(billNumber(value, false));
  field->setObjectName(objectName);
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setMinimumHeight(40);
  return field;
}

// "#,##0.00" of the amount without sign.
QString twoPlaces(double amount) {
  const QString text = QString::number(std::fabs(amount), 'f', 2);
  const qsizetype dot = text.indexOf('.');
  return qs(groupThousands(text.left(dot).toStdString())) + text.mid(dot);
}

}  // namespace

QString billNumber(double value, bool grouped) {
  QString text = QString::number(value, 'f', 6);
  while (text.contains('.') && (text.endsWith('0') || text.endsWith('.'))) text.chop(1);
  if (text == "-0") text = "0";
  if (!grouped) return text;
  const bool negative = text.startsWith('-');
  if (negative) text.remove(0, 1);
  const qsizetype dot = text.indexOf('.');
  const QString whole = dot < 0 ? text : text.left(dot);
  const QString fraction = dot < 0 ? QString() : text.mid(dot);
  return (negative ? "-" : "") + qs(groupThousands(whole.toStdString())) + fraction;
}

double billNumberOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : std::nan("");
}

BillManagementPage::Parts BillManagementPage::makeParts() {
  Parts parts;
  parts.body = new QWidget;
  parts.back = makePosButton(PosButtonKind::text, "กลับ");
  parts.back->setObjectName("bill-back");
  parts.saveEdits = makePosButton(PosButtonKind::filled, "บันทึกการแก้ไข");
  parts.saveEdits->setObjectName("bill-save-edits");
  return parts;
}

BillManagementPage::BillManagementPage(Sale sale, BillManagementRights rights, QWidget* parent)
    : BillManagementPage(std::move(sale), rights, makeParts(), parent) {}

BillManagementPage::BillManagementPage(Sale sale, BillManagementRights rights, Parts parts, QWidget* parent)
    : PosEditorPage(qs("จัดการบิล " + sale.receiptNo), parts.body, {parts.back, parts.saveEdits}, true, parent),
      sale_(std::move(sale)),
      rights_(rights),
      parts_(parts),
      lines_(sale_.lines) {
  connect(parts_.back, &QPushButton::clicked, this, [this] { close(std::nullopt); });
  connect(parts_.saveEdits, &QPushButton::clicked, this, [this] { save(); });
  build();
}

bool BillManagementPage::canEdit() const { return rights_.allowEdit && sale_.canEditBill(); }

bool BillManagementPage::canVoid() const {
  return rights_.allowVoid && sale_.status != SaleStatus::voided && !sale_.returnInfo && !sale_.hasReturns() &&
         !paidByTerminal(sale_);
}

bool BillManagementPage::canReturn() const {
  if (!rights_.allowReturn || sale_.status == SaleStatus::voided || sale_.returnInfo) return false;
  for (const CartLine& line : sale_.lines) {
    const auto returned = sale_.returnedQuantities.find(line.lineId);
    const double left = line.qty - (returned == sale_.returnedQuantities.end() ? 0.0 : returned->second);
    if (returnableLine(line) && left > 0) return true;
  }
  return false;
}

bool BillManagementPage::dirty() const {
  if (discount_) {
    const double discount = billNumberOf(discount_->text());
    if (std::isnan(discount) || discount != sale_.discount) return true;
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    const CartLine& stored = sale_.lines[i];
    if (!(lines_[i].qty == stored.qty) || !(lines_[i].unitPrice == stored.unitPrice)) return true;
  }
  return false;
}

void BillManagementPage::build() {
  auto* layout = new QVBoxLayout(parts_.body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(manageLabel("ยอดบิล " + twoPlaces(sale_.total) + " บาท", 18, pos_colors::kInk, 700));
  auto* returnItems = makePosButton(PosButtonKind::filled, "คืนสินค้า / ยกเลิกรายสินค้า");
  returnItems->setObjectName("bill-return-items");
  returnItems->setEnabled(canReturn());
  connect(returnItems, &QPushButton::clicked, this, [this] { choose(BillManagementAction::returnItems); });
  layout->addWidget(returnItems);
  layout->addWidget(
      manageLabel("เลือกสินค้าและจำนวนในขั้นตอนถัดไป ระบบแสดงยอดคืนเงินและตัวเลือกคืนเข้าสต็อกก่อนยืนยัน", 13, pos_colors::kSlate));
  auto* voidAll = makePosButton(PosButtonKind::outlined, "ยกเลิกทั้งบิล");
  voidAll->setObjectName("bill-void-all");
  setPosButtonDanger(voidAll);
  voidAll->setEnabled(canVoid());
  connect(voidAll, &QPushButton::clicked, this, [this] { choose(BillManagementAction::voidBill); });
  layout->addWidget(voidAll);
  if (sale_.hasReturns()) {
    layout->addWidget(manageLabel("บิลนี้มีการคืนแล้ว คืนรายการคงเหลือได้ แต่แก้ยอดหรือยกเลิกทั้งบิลซ้ำไม่ได้", 13, kManageRed));
  }
  if (paidByTerminal(sale_)) {
    layout->addWidget(manageLabel("บิล EDC ให้ใช้คืนรายสินค้าและยืนยันการคืนเงินจริงจากผู้ให้บริการ", 13, kManageRed));
  }
  layout->addWidget(manageLabel("รายการในบิล", 15, pos_colors::kInk, 700));
  for (const CartLine& line : sale_.lines) {
    layout->addWidget(manageLabel(qs(line.name), 14, pos_colors::kInk, 600));
    layout->addWidget(manageLabel(
        billNumber(line.qty, true) + " " + qs(line.unit) + " × " + billNumber(line.unitPrice, true) + " บาท", 13,
        pos_colors::kSlate));
    const auto returned = sale_.returnedQuantities.find(line.lineId);
    if (returned != sale_.returnedQuantities.end() && returned->second > 0) {
      layout->addWidget(
          manageLabel("คืนแล้ว " + billNumber(returned->second, true) + " " + qs(line.unit), 13, kManageRed));
    }
  }
  if (canEdit()) layout->addWidget(buildEditSection());
  error_ = manageLabel("", 13, kManageRed);
  error_->setObjectName("bill-error");
  error_->hide();
  layout->addWidget(error_);
  layout->addStretch(1);
  parts_.saveEdits->setVisible(false);
}

QWidget* BillManagementPage::buildEditSection() {
  auto* section = new QWidget;
  section->setObjectName("bill-edit-fields");
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toggle = makePosButton(PosButtonKind::text, "แก้ไขจำนวน / ราคา / ส่วนลด");
  toggle->setObjectName("bill-edit-toggle");
  setPosButtonExpander(toggle, false);
  layout->addWidget(toggle);
  editFields_ = new QWidget;
  auto* fields = new QVBoxLayout(editFields_);
  fields->setContentsMargins(0, 0, 0, 0);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const CartLine& line = lines_[i];
    fields->addWidget(manageLabel(qs(line.name), 14, pos_colors::kInk, 600));
    auto* row = new QHBoxLayout;
    auto* qty = billNumberField(qs("bill-qty-" + line.lineId), line.qty);
    qty->setPlaceholderText("จำนวน");
    qty->setToolTip("จำนวน");
    auto* price = billNumberField(qs("bill-price-" + line.lineId), line.unitPrice);
    price->setPlaceholderText("ราคา");
    price->setToolTip("ราคา");
    connect(qty, &QLineEdit::textEdited, this,
            [this, i](const QString& text) { lines_[i] = lines_[i].copyWith({.qty = billNumberOf(text)}); });
    connect(price, &QLineEdit::textEdited, this,
            [this, i](const QString& text) { lines_[i] = lines_[i].copyWith({.unitPrice = billNumberOf(text)}); });
    row->addWidget(manageLabel("จำนวน", 13, pos_colors::kSlate));
    row->addWidget(qty, 1);
    row->addWidget(manageLabel("ราคา", 13, pos_colors::kSlate));
    row->addWidget(price, 1);
    fields->addLayout(row);
  }
  fields->addWidget(manageLabel("ส่วนลดบิล (บาท)", 13, pos_colors::kSlate));
  discount_ = billNumberField("bill-discount", sale_.discount);
  fields->addWidget(discount_);
  editFields_->hide();
  layout->addWidget(editFields_);
  connect(toggle, &QPushButton::clicked, this, [this, toggle] {
    editOpen_ = !editOpen_;
    setPosButtonExpander(toggle, editOpen_);
    editFields_->setVisible(editOpen_);
    parts_.saveEdits->setVisible(editOpen_ && canEdit());
  });
  return section;
}

void BillManagementPage::save() {
  if (!canEdit()) return;
  const double discount = discount_ ? billNumberOf(discount_->text()) : sale_.discount;
  bool valid = std::isfinite(discount) && discount >= 0;
  for (const CartLine& line : lines_) {
    valid = valid && std::isfinite(line.qty) && line.qty > 0 && std::isfinite(line.unitPrice) && line.unitPrice >= 0;
  }
  if (!valid) {
    error_->setText(kInvalidEdit);
    error_->show();
    return;
  }
  close(BillManagementResult{.action = BillManagementAction::save, .lines = lines_, .billDiscount = discount});
}

void BillManagementPage::choose(BillManagementAction action) {
  if (!dirty()) {
    close(BillManagementResult{.action = action});
    return;
  }
  QPointer<BillManagementPage> self(this);
  showFormDialog<bool>(this, [] {
    auto* text = manageLabel("คืนหรือยกเลิกสินค้าจะใช้ข้อมูลบิลที่บันทึกแล้ว ต้องการละทิ้งการแก้ไขและทำต่อหรือไม่", 15, pos_colors::kInk);
    auto* frame = new PosDialogFrame("มีการแก้ไขที่ยังไม่บันทึก", text);
    frame->setObjectName("bill-discard-dialog");
    frame->addButton("กลับไปแก้ไข", [] { return std::any(false); });
    frame->addButton("ละทิ้งและทำต่อ", [] { return std::any(true); })->setObjectName("bill-discard-confirm");
    return static_cast<QWidget*>(frame);
  }).onComplete([self, action](const Future<std::optional<bool>>& answer) {
    if (!self || answer.hasError() || !answer.get().value_or(false)) return;
    self->close(BillManagementResult{.action = action});
  });
}

void BillManagementPage::close(std::optional<BillManagementResult> result) {
  PosNavigator* navigator = PosNavigator::of(this);
  if (!navigator) return;
  navigator->pop(result ? std::any(*result) : std::any());
}

}  // namespace tamberlo
