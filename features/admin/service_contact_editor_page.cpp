/*
 * Shows a form for a service contact, blank or filled from an existing one, and hands the entered
 * values back as a draft. Nothing is stored here: save reads the fields, checks them and pops the
 * page with the draft as its result, so whoever opened the page does the storing. The fields are
 * laid out in the order that field() is called, and form_ has to exist before the first call.
 */
#include "features/admin/service_contact_editor_page.hpp"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <chrono>

#include "ui/pos_buttons.hpp"
#include "ui/pos_chrome_app_bar.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_navigator.hpp"
#include "ui/pos_theme.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {
namespace {

QLabel* contactLabel(const QString& text, int size, int weight, QRgb color) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(label);
  return label;
}

// The pattern also accepts fewer digits and an empty field, so a number is limited in length but
// never required to be complete. The input hint only suggests a digit keyboard; the validator does
// the refusing. It is a child of the field and goes with it.
void digitsOnly(QLineEdit* field, int maxDigits) {
  field->setMaxLength(maxDigits);
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(maxDigits)), field));
  field->setInputMethodHints(Qt::ImhDigitsOnly);
}

std::string trimmed(const QLineEdit* field) { return field->text().trimmed().toStdString(); }

}  // namespace

ServiceContactEditorPage::ServiceContactEditorPage(Scheduler& scheduler, std::optional<ServiceContact> existing,
                                                   QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(existing ? "แก้ไขผู้ติดต่อบริการ" : "เพิ่มผู้ติดต่อบริการ"), new QWidget, parent) {
  setObjectName("ServiceContactEditorPage");
  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* formBox = new QWidget;
  form_ = new QVBoxLayout(formBox);
  form_->setContentsMargins(16, 16, 16, 24);
  form_->setSpacing(6);
  form_->addWidget(contactLabel("ประเภทบริการ *", 13, 600, pos_colors::kSlate));
  kind_ = new QComboBox;
  kind_->setObjectName("contact_kind");
  kind_->setMinimumHeight(44);
  for (ShopServiceKind kind : {ShopServiceKind::transfer, ShopServiceKind::topup, ShopServiceKind::billPay}) {
    // The enum value travels as the item's data, and save casts it back, so neither the item order
    // nor the Thai name matters to the result.
    kind_->addItem(QString::fromUtf8(thaiName(kind)), int(kind));
  }
  // A new contact starts on transfer. A kind left out of the loop above wouldn't be found, and the
  // resulting index of -1 would leave the box with no choice.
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
  // Enter saves only from this last field; the others don't react to it here.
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
  error_ = contactLabel("", 13, 600, pos_colors::kError);
  error_->setObjectName("contact_error");
  // Stays hidden, and takes no room in the layout, until save refuses the input.
  error_->hide();
  form_->addWidget(error_);
  auto* saveButton = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton->setObjectName("contact_save");
  saveButton->setMinimumHeight(48);
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  form_->addSpacing(8);
  form_->addWidget(saveButton);
  // Takes up spare height so the fields stay together at the top of a tall window.
  form_->addStretch();
  scroll->setWidget(formBox);
  outer->addWidget(scroll);
  // The name takes the focus once the page has settled on screen.
  std::weak_ptr<bool> alive = alive_;
  // The timer can outlast the page. It therefore holds only a weak pointer to the page's flag, and
  // name_ is touched only while that can still be locked.
  scheduler.after(std::chrono::milliseconds(250), [this, alive] {
    if (alive.lock()) name_->setFocus();
  });
}

ServiceContactEditorPage::~ServiceContactEditorPage() { *alive_ = false; }

// Adds the label and its edit to the end of the form. Without a hint the label doubles as the
// placeholder.
QLineEdit* ServiceContactEditorPage::field(const char* key, const QString& label, const QString& hint) {
  form_->addSpacing(4);
  form_->addWidget(contactLabel(label, 13, 600, pos_colors::kSlate));
  auto* edit = new QLineEdit;
  edit->setObjectName(key);
  edit->setPlaceholderText(hint.isEmpty() ? label : hint);
  edit->setMinimumHeight(44);
  edit->setFont(PosTheme::thai(std::nullopt, 15).font());
  form_->addWidget(edit);
  return edit;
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
  // Any one of these four is enough to recognise a contact by. A draft with only a bank, an
  // account name or a national id is refused, and since the fields are trimmed, spaces alone count
  // as empty.
  if (draft.customerName.empty() && draft.phone.empty() && draft.accountNo.empty() && draft.billRef.empty()) {
    error_->setText("กรอกอย่างน้อยชื่อ เบอร์ เลขบัญชี หรือเลขบิล");
    error_->show();
    return;
  }
  // The draft carries no id of the contact being edited, so the opener has to remember which one
  // it was. Outside a navigator nothing happens.
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(draft);
}

}  // namespace tamberlo
