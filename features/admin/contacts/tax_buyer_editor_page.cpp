/*
 * Edits one tax buyer and answers with a draft, leaving the storing to whoever opened the page.
 * The constructor builds the fields in reading order, wires Return to walk through them, fills in
 * `existing` if given and closes the form with the error line and save button. save() insists on a
 * tax id and a name, then pops the route with all texts trimmed.
 */
#include "features/admin/contacts/tax_buyer_editor_page.hpp"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <chrono>

#include "features/admin/contacts/record_form.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

std::string trimmedText(const QString& text) { return text.trimmed().toStdString(); }

}  // namespace

TaxBuyerEditorPage::TaxBuyerEditorPage(Scheduler& scheduler, const std::optional<TaxBuyer>& existing, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(existing ? "แก้ไขผู้ขอใบกำกับภาษี" : "เพิ่มผู้ขอใบกำกับภาษี"), new QWidget, parent) {
  setObjectName("TaxBuyerEditorPage");
  form_ = recordFormColumn(body());
  taxId_ = field("tax_buyer_tax_id", "เลขประจำตัวผู้เสียภาษี *", "13 หลัก");
  taxId_->setMaxLength(13);
  // Zero digits are accepted too: QLineEdit emits returnPressed only for acceptable text, so
  // Return moves on even from an empty tax id.
  taxId_->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,13}"), taxId_));
  taxId_->setInputMethodHints(Qt::ImhDigitsOnly);
  name_ = field("tax_buyer_name", "ชื่อผู้ซื้อ / บริษัท *");
  branch_ = field("tax_buyer_branch", "สาขา", "เช่น สำนักงานใหญ่ / สาขา 00001");
  form_->addSpacing(4);
  addRecordFormLabel(form_, "ที่อยู่");
  address_ = new QPlainTextEdit;
  address_->setObjectName("tax_buyer_address");
  address_->setPlaceholderText("ที่อยู่");
  // Tab leaves the address instead of typing a tab character into it.
  address_->setTabChangesFocus(true);
  address_->setFont(PosTheme::thai(std::nullopt, 15).font());
  // Room for three lines plus 16 pixels for the frame and margins: a line spacing of 20 gives 76.
  // The font has to be set first, since the metrics come from it.
  address_->setFixedHeight(address_->fontMetrics().lineSpacing() * 3 + 16);
  form_->addWidget(address_);
  phone_ = field("tax_buyer_phone", "เบอร์โทร");
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  note_ = field("tax_buyer_note", "หมายเหตุ");
  // The keyboard's next action moves on; the last field's saves.
  for (auto [from, to] :
       {std::pair<QLineEdit*, QWidget*>{taxId_, name_}, {name_, branch_}, {branch_, address_}, {phone_, note_}}) {
    connect(from, &QLineEdit::returnPressed, to, [to] { to->setFocus(); });
  }
  connect(note_, &QLineEdit::returnPressed, this, [this] { save(); });
  if (existing) {
    taxId_->setText(qs(existing->taxId));
    name_->setText(qs(existing->name));
    branch_->setText(qs(existing->branch));
    address_->setPlainText(qs(existing->address));
    phone_->setText(qs(existing->phone));
    note_->setText(qs(existing->note));
  }
  error_ = endRecordForm(form_, "tax_buyer_error", 700, "tax_buyer_save", [this] { save(); });
  std::weak_ptr<bool> alive = alive_;
  // Focus waits 250 ms for the page to settle. If the page is destroyed sooner, alive_ goes with
  // it, lock() gives null and the call does nothing.
  scheduler.after(std::chrono::milliseconds(250), [this, alive] {
    if (alive.lock()) taxId_->setFocus();
  });
}

TaxBuyerEditorPage::~TaxBuyerEditorPage() { *alive_ = false; }

QLineEdit* TaxBuyerEditorPage::field(const char* key, const QString& label, const QString& hint) {
  return addRecordField(form_, key, label, hint);
}

void TaxBuyerEditorPage::save() {
  // Trimming cuts only the ends, so line breaks inside the address are kept. A tax id or name of
  // nothing but spaces becomes empty and is refused below.
  TaxBuyerDraft draft{.taxId = trimmedText(taxId_->text()),
                      .name = trimmedText(name_->text()),
                      .branch = trimmedText(branch_->text()),
                      .address = trimmedText(address_->toPlainText()),
                      .phone = trimmedText(phone_->text()),
                      .note = trimmedText(note_->text())};
  if (draft.taxId.empty() || draft.name.empty()) {
    error_->setText("กรอกเลขผู้เสียภาษีและชื่อผู้ซื้อให้ครบ");
    error_->show();
    return;
  }
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(draft);
}

}  // namespace tamberlo
