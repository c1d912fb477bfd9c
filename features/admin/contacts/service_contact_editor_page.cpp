/*
 * Edits one service contact and answers with a draft; nothing is stored here. The constructor lays
 * out the kind box and the text fields through the record form helpers, fills them from `existing`
 * when there is one, and adds the error line and save button last. Both the button and Return in
 * the last field run save(), which either shows the error and stays or pops the route with the
 * trimmed texts.
 */
#include "features/admin/contacts/service_contact_editor_page.hpp"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <chrono>

#include "features/admin/contacts/record_form.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

void digitsOnly(QLineEdit* field, int maxDigits) {
  field->setMaxLength(maxDigits);
  // The pattern also accepts an empty text, so a field may be left blank. For 10 digits it reads
  // \d{0,10}. The field owns the validator.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(maxDigits)), field));
  field->setInputMethodHints(Qt::ImhDigitsOnly);
}

std::string trimmed(const QLineEdit* field) { return field->text().trimmed().toStdString(); }

}  // namespace

ServiceContactEditorPage::ServiceContactEditorPage(Scheduler& scheduler, std::optional<ServiceContact> existing,
                                                   QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(existing ? "แก้ไขผู้ติดต่อบริการ" : "เพิ่มผู้ติดต่อบริการ"), new QWidget, parent) {
  setObjectName("ServiceContactEditorPage");
  // Must come before the first field() call, which appends to form_.
  form_ = recordFormColumn(body());
  addRecordFormLabel(form_, "ประเภทบริการ *");
  kind_ = new QComboBox;
  kind_->setObjectName("contact_kind");
  kind_->setMinimumHeight(44);
  for (ShopServiceKind kind : {ShopServiceKind::transfer, ShopServiceKind::topup, ShopServiceKind::billPay}) {
    // The kind travels as the item's integer data, so save() reads it back from there and does not
    // depend on the shown name or the item's position.
    kind_->addItem(QString::fromUtf8(thaiName(kind)), int(kind));
  }
  kind_->setCurrentIndex(kind_->findData(int(existing ? existing->kind : ShopServiceKind::transfer)));
  form_->addWidget(kind_);
  name_ = field("contact_name", "ชื่อลูกค้า");
  phone_ = field("contact_phone", "เบอร์โทร");
  digitsOnly(phone_, 10);
  nationalId_ = field("contact_national_id", "เลขบัตรประชาชน");
  digitsOnly(nationalId_, 13);
  bank_ = field("contact_bank", "ธนาคาร / เครือข่าย", "เช่น กสิกรไทย / AIS");
  account_ = field("contact_account", "เลขบัญชี / เบอร์เติม");
  accountName_ = field("contact_account_name", "ชื่อบัญชี / บริษัท");
  billRef_ = field("contact_bill_ref", "เลขบิล / อ้างอิง");
  connect(billRef_, &QLineEdit::returnPressed, this, [this] { save(); });
  if (existing) {
    name_->setText(qs(existing->customerName));
    phone_->setText(qs(existing->phone));
    nationalId_->setText(qs(existing->nationalId));
    bank_->setText(qs(existing->bankName));
    account_->setText(qs(existing->accountNo));
    accountName_->setText(qs(existing->accountName));
    billRef_->setText(qs(existing->billRef));
  }
  error_ = endRecordForm(form_, "contact_error", 600, "contact_save", [this] { save(); });
  // The name takes the focus once the page has settled on screen.
  std::weak_ptr<bool> alive = alive_;
  // The page may be closed within the 250 ms. The weak pointer expires when alive_ is destroyed
  // with the page, so a late call finds lock() empty and never touches `this`.
  scheduler.after(std::chrono::milliseconds(250), [this, alive] {
    if (alive.lock()) name_->setFocus();
  });
}

ServiceContactEditorPage::~ServiceContactEditorPage() { *alive_ = false; }

QLineEdit* ServiceContactEditorPage::field(const char* key, const QString& label, const QString& hint) {
  // Without a hint the caption doubles as the placeholder.
  return addRecordField(form_, key, label, hint.isEmpty() ? label : hint);
}

void ServiceContactEditorPage::save() {
  ServiceContactDraft draft{.kind = ShopServiceKind(kind_->currentData().toInt()),
                            .customerName = trimmed(name_),
                            .phone = trimmed(phone_),
                            .nationalId = trimmed(nationalId_),
                            .bankName = trimmed(bank_),
                            .accountNo = trimmed(account_),
                            .accountName = trimmed(accountName_),
                            .billRef = trimmed(billRef_)};
  // One of these four texts is enough to find the contact again. A draft with only a bank and an
  // account name is refused, while one with only a phone passes.
  if (draft.customerName.empty() && draft.phone.empty() && draft.accountNo.empty() && draft.billRef.empty()) {
    error_->setText("กรอกอย่างน้อยชื่อ เบอร์ เลขบัญชี หรือเลขบิล");
    error_->show();
    return;
  }
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(draft);
}

}  // namespace tamberlo
