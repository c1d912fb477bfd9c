/*
 * Builds and runs the form for one purchase tax document, either new or already stored. The
 * constructor fills the widgets from the document first and connects the amount fields last, so
 * that filling them triggers no recalculation. While the user types, changes flow from the net
 * amount to the VAT and on to the total, and from the tax id to a list of known suppliers. Amounts
 * are shown without their sign; the credit note box decides the sign when a draft is collected.
 * Saving awaits the injected action and closes the form through the navigator only after success.
 */
#include "features/admin/bookkeeping/purchase_tax_form_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "core/format/display_money.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/fields/committed_digits_field.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/fields/till_field_taps.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/period/period_picker_dialogs.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr int kPurchaseTaxFieldHeight = 48;
// The form stays a form's width on a wide screen.
constexpr QSize kPurchaseTaxFormMaxSize{640, 760};

// Day and month are not padded, so 5 March 2025 reads "5/3/2025". The fields are used as they
// stand, without conversion to local time.
QString dateFmt(const DateTime& time) { return QString("%1/%2/%3").arg(time.day()).arg(time.month()).arg(time.year()); }

// The sign comes from the credit note flag alone: 100 and -100 both give -100 for a credit note
// and 100 otherwise.
double signedAmount(double value, bool creditNote) { return creditNote ? -std::fabs(value) : std::fabs(value); }

}  // namespace

QString PurchaseTaxFormDialog::moneyFixed(double value) { return qs(formatDisplayMoney(value)); }

double PurchaseTaxFormDialog::parse(const QString& text) {
  bool number = false;
  const double value = QString(text).trimmed().remove(',').toDouble(&number);
  return number && std::isfinite(value) ? value : 0;
}

PurchaseTaxFormDialog::PurchaseTaxFormDialog(PurchaseTaxFormInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
  setObjectName("PurchaseTaxFormDialog");
  setMaximumSize(kPurchaseTaxFormMaxSize);
  const std::optional<PurchaseTaxEntry>& doc = inputs_.document;
  // A stored document keeps its own date; a new one starts at the current time, taken from the
  // system when no clock was given.
  date_ = doc ? doc->invoiceDate : (inputs_.clock ? inputs_.clock->now() : DateTime::systemNow());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Only an existing document can be deleted. The button merely closes the form with remove set;
  // carrying out the deletion is left to whoever receives the result.
  if (doc) {
    auto* remove = makePosButton(PosButtonKind::text, "ลบเอกสาร");
    remove->setObjectName("purchase-tax-delete");
    connect(remove, &QPushButton::clicked, this, [this] {
      if (auto* navigator = PosNavigator::of(this)) navigator->pop(PurchaseTaxFormResult{.remove = true});
    });
    outer->addWidget(remove, 0, Qt::AlignRight);
  }
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setSpacing(10);

  dateButton_ = makePosButton(PosButtonKind::outlined, dateFmt(date_));
  dateButton_->setObjectName("purchase-tax-date");
  dateButton_->setFixedHeight(kPurchaseTaxFieldHeight);
  connect(dateButton_, &QPushButton::clicked, this, [this] {
    const DateTime now = (inputs_.clock ? inputs_.clock->now() : DateTime::systemNow()).toLocal();
    // The latest day offered lies 365 days after today, counted in days so that month and year
    // ends need no special care: from 1 March 2025 it is 1 March 2026.
    const CivilDate last = civilFromDays(daysFromCivil(now.year(), now.month(), now.day()) + 365);
    // The picker can finish after this form is gone. The weak pointer is tested before any member
    // is touched.
    const std::weak_ptr<bool> alive = alive_;
    showFormDialog<CivilDate>(this, [this, last] {
      return makeDatePickerDialog({date_.year(), date_.month(), date_.day()}, last, {2020, 1, 1});
    }).onComplete([this, alive](const Future<std::optional<CivilDate>>& chosen) {
      // A picker closed without a choice yields an empty optional, and the date stays as it was.
      if (!alive.lock() || chosen.hasError() || !chosen.get()) return;
      const CivilDate day = *chosen.get();
      setDate(DateTime::local(day.year, day.month, day.day));
    });
  });
  taxId_ = new CommittedDigitsField(13);
  taxId_->setObjectName("purchase-tax-tax-id");
  // The text is set before textChanged is connected, so opening a stored document starts no
  // supplier look-up.
  taxId_->setText(qs(doc ? doc->supplierTaxId : ""));
  taxId_->setFixedHeight(kPurchaseTaxFieldHeight);
  selectZeroOnTap(taxId_);
  connect(taxId_, &QLineEdit::textChanged, this, [this](const QString& text) { onTaxIdChanged(text); });
  auto* firstRow = new QHBoxLayout;
  firstRow->addWidget(labelled("วันที่ใบกำกับ", dateButton_), 1);
  firstRow->addWidget(labelled("เลขประจำตัวผู้เสียภาษี", taxId_), 1);
  column->addLayout(firstRow);
  suggestionBox_ = new QVBoxLayout;
  column->addLayout(suggestionBox_);

  supplier_ = new QLineEdit(qs(doc ? doc->supplierName : ""));
  supplier_->setObjectName("purchase-tax-supplier");
  supplier_->setFixedHeight(kPurchaseTaxFieldHeight);
  column->addWidget(labelled("ชื่อผู้ขาย / ผู้ให้บริการ", supplier_));
  invoiceNo_ = new QLineEdit(qs(doc ? doc->invoiceNo : ""));
  invoiceNo_->setObjectName("purchase-tax-invoice-no");
  invoiceNo_->setFixedHeight(kPurchaseTaxFieldHeight);
  // A blank or missing branch code is replaced by "00000", the head office code named in the
  // field's helper text.
  const QString branch = doc ? qs(doc->branchCode).trimmed() : QString();
  branch_ = new QLineEdit(branch.isEmpty() ? "00000" : branch);
  branch_->setObjectName("purchase-tax-branch");
  branch_->setFixedHeight(kPurchaseTaxFieldHeight);
  auto* secondRow = new QHBoxLayout;
  secondRow->addWidget(labelled("เลขที่ใบกำกับภาษี", invoiceNo_), 1);
  secondRow->addWidget(labelled("สำนักงาน / สาขา", branch_, "00000 = สำนักงานใหญ่"), 1);
  column->addLayout(secondRow);

  autoSync_ = new QCheckBox;
  autoSync_->setObjectName("purchase-tax-auto-vat");
  // Automatic VAT starts on only for a new document. A stored one keeps the VAT it was saved with
  // until the user switches this on.
  autoSync_->setChecked(!doc);
  column->addWidget(
      toggle(autoSync_, "ซิงค์ตัวเลขอัตโนมัติ",
             QString("แก้มูลค่าก่อน VAT แล้วคำนวณภาษีซื้อให้อัตโนมัติ (%1%)").arg(std::lround(inputs_.vatRate * 100))));
  creditNote_ = new QCheckBox;
  creditNote_->setObjectName("purchase-tax-credit-note");
  creditNote_->setChecked(doc && doc->isCreditNote);
  column->addWidget(toggle(creditNote_, "ใบลดหนี้", "บันทึกมูลค่าก่อน VAT และภาษีซื้อเป็นยอดติดลบ"));

  amountExVat_ = amountField("purchase-tax-amount-ex-vat", doc ? doc->amountExVat : 0);
  vat_ = amountField("purchase-tax-vat", doc ? doc->vatAmount : 0);
  auto* amounts = new QHBoxLayout;
  amounts->addWidget(labelled("มูลค่าก่อน VAT", amountExVat_), 1);
  amounts->addWidget(labelled("ภาษีซื้อ VAT", vat_), 1);
  column->addLayout(amounts);
  amountNonVat_ = amountField("purchase-tax-amount-non-vat", doc ? doc->amountNonVat : 0);
  column->addWidget(labelled("มูลค่าสินค้าไม่มี VAT (อาหารสด/ยกเว้นภาษี)", amountNonVat_,
                             "บิลใบเดียวที่มีทั้งของมี VAT และไม่มี VAT กรอกได้ในเอกสารเดียว — ยอดช่องนี้ไม่เข้าฐานภาษีซื้อ "
                             "แต่รวมอยู่ในยอดที่จ่าย"));
  total_ = posWrappedLabel("", 24, pos_colors::kBrand, 900);
  total_->setObjectName("purchase-tax-form-total");
  column->addWidget(labelled("รวมมูลค่า", total_));
  note_ = new QPlainTextEdit(qs(doc ? doc->note : ""));
  note_->setObjectName("purchase-tax-note");
  note_->setFixedHeight(72);
  column->addWidget(labelled("หมายเหตุ", note_));
  column->addStretch();
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  outer->addLayout(actionBar());
  // Has to come after all fields exist and are filled: the handlers read every amount, both check
  // boxes and the total label, and an earlier connection would take the initial VAT text for
  // typing and clear the automatic box.
  connectAmounts();
  refreshTotal();
}

QHBoxLayout* PurchaseTaxFormDialog::actionBar() {
  auto* bar = new QHBoxLayout;
  auto* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("purchase-tax-cancel");
  // Closing without a result tells the opener that nothing was saved or removed.
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (auto* navigator = PosNavigator::of(this)) navigator->pop();
  });
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton_->setObjectName("purchase-tax-save");
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  bar->addStretch();
  bar->addWidget(cancel);
  bar->addWidget(saveButton_);
  return bar;
}

// With automatic VAT on and a rate of 0.07, typing 1000 as the net amount makes recalcVat write 70
// into the VAT field, and the total becomes 1070 plus the amount without VAT. VAT is recalculated
// before the total is refreshed, since the total reads the VAT field's text.
void PurchaseTaxFormDialog::connectAmounts() {
  connect(amountExVat_, &QLineEdit::textChanged, this, [this] {
    recalcVat();
    refreshTotal();
  });
  connect(vat_, &QLineEdit::textChanged, this, [this] {
    if (!syncingVat_) autoSync_->setChecked(false);  // a VAT typed by hand is never overwritten
    refreshTotal();
  });
  connect(amountNonVat_, &QLineEdit::textChanged, this, [this] { refreshTotal(); });
  // Switching on replaces whatever VAT is in the field at once; switching off leaves the last
  // figure standing.
  connect(autoSync_, &QCheckBox::toggled, this, [this](bool on) {
    if (on) recalcVat();
  });
  // The box changes only the sign of the total; the texts in the amount fields stay as typed.
  connect(creditNote_, &QCheckBox::toggled, this, [this] { refreshTotal(); });
}

PurchaseTaxFormDialog::~PurchaseTaxFormDialog() { *alive_ = false; }

QLineEdit* PurchaseTaxFormDialog::amountField(const char* name, double value) {
  // Credit notes are stored with negative amounts, so the sign is dropped for display. draft()
  // puts it back from the check box.
  auto* field = new QLineEdit(moneyFixed(std::fabs(value)));
  field->setObjectName(name);
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setFixedHeight(kPurchaseTaxFieldHeight);
  // A tap selects the amount, so that typing replaces it ("0" never becomes "01,000").
  selectAllOnTap(field);
  return field;
}

QWidget* PurchaseTaxFormDialog::labelled(const QString& label, QWidget* field, const QString& helper) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(posWrappedLabel(label, 13, pos_colors::kSlate, 600));
  layout->addWidget(field);
  if (!helper.isEmpty()) layout->addWidget(posWrappedLabel(helper, 11, pos_colors::kSlate));
  // Fields side by side line up at the top whatever helper lines one has.
  layout->addStretch(1);
  // The box has no parent yet; the layout it is added to takes it over.
  return box;
}

QWidget* PurchaseTaxFormDialog::toggle(QCheckBox* box, const QString& title, const QString& subtitle) {
  auto* row = new QWidget;
  row->setObjectName(box->objectName() + "-row");
  setPosBoxLook(row, posPanelLook(pos_colors::kTableHeading, 12));
  auto* layout = new QHBoxLayout(row);
  auto* texts = new QVBoxLayout;
  texts->addWidget(posWrappedLabel(title, 15, pos_colors::kInk, 800));
  texts->addWidget(posWrappedLabel(subtitle, 12, pos_colors::kSlate));
  layout->addLayout(texts, 1);
  layout->addWidget(box);
  return row;
}

// setText emits textChanged before it returns, so the flag is still set when the VAT handler runs.
// Without it, the handler would take the computed figure for typing and switch the automatic mode
// off.
void PurchaseTaxFormDialog::recalcVat() {
  if (!autoSync_->isChecked()) return;
  syncingVat_ = true;
  vat_->setText(moneyFixed(parse(amountExVat_->text()) * inputs_.vatRate));
  syncingVat_ = false;
}

// For a credit note the three amounts are summed and then made negative: 1000, 70 and 200 give
// -1270.
double PurchaseTaxFormDialog::signedTotal() const {
  const double sum = parse(amountExVat_->text()) + parse(vat_->text()) + parse(amountNonVat_->text());
  return creditNote_->isChecked() ? -std::fabs(sum) : sum;
}

void PurchaseTaxFormDialog::refreshTotal() {
  const double total = signedTotal();
  total_->setText(moneyFixed(total));
  setPosTextColor(total_, total < 0 ? pos_colors::kAlert : pos_colors::kBrand);
}

void PurchaseTaxFormDialog::setDate(const DateTime& day) {
  date_ = day;
  dateButton_->setText(dateFmt(date_));
}

// Runs on each change of the tax id and looks suppliers up by its digits alone, so a partly typed
// id is searched as well. Does nothing when no look-up was supplied.
void PurchaseTaxFormDialog::onTaxIdChanged(const QString& text) {
  if (!inputs_.suppliers) return;
  QString digits;
  for (QChar c : text) {
    if (c.isDigit()) digits += c;
  }
  std::vector<PurchaseTaxEntry> found = inputs_.suppliers(digits.toStdString());
  // Compares ids in order. An unchanged result keeps the present buttons, which avoids rebuilding
  // them at each keystroke.
  const auto sameIds = [&] {
    if (found.size() != suggestions_.size()) return false;
    for (size_t i = 0; i < found.size(); ++i) {
      if (found[i].id != suggestions_[i].id) return false;
    }
    return true;
  };
  if (sameIds()) return;
  suggestions_ = std::move(found);
  showSuggestions();
}

void PurchaseTaxFormDialog::showSuggestions() {
  while (QLayoutItem* item = suggestionBox_->takeAt(0)) {
    // deleteLater is needed because this can run inside the click of one of these very buttons, by
    // way of applySupplierSuggestion; deleting it at once would destroy the sender while its
    // signal is still being delivered. The layout item is separate from the widget and can go
    // immediately.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  for (const PurchaseTaxEntry& document : suggestions_) {
    auto* button =
        makePosButton(PosButtonKind::outlined, "ใช้ข้อมูลผู้ขายเดิม: " + qs(document.supplierName) + "\n" +
                                                   qs(document.supplierTaxId) + " · สาขา " + qs(document.branchCode));
    button->setObjectName(qs("purchase-tax-suggestion-" + document.id));
    // The document is captured by value, since suggestions_ is replaced or cleared while the
    // button may still exist.
    connect(button, &QPushButton::clicked, this, [this, document] { applySupplierSuggestion(document); });
    suggestionBox_->addWidget(button);
  }
}

void PurchaseTaxFormDialog::applySupplierSuggestion(const PurchaseTaxEntry& document) {
  {
    const QSignalBlocker quiet(taxId_);  // setting the tax id starts no new look-up
    taxId_->setText(qs(document.supplierTaxId));
  }
  supplier_->setText(qs(document.supplierName));
  // A suggestion without a branch code leaves the branch already in the form.
  if (!qs(document.branchCode).trimmed().isEmpty()) branch_->setText(qs(document.branchCode));
  // Cleared only after the last use of the document, because a reference taken from suggestions()
  // would dangle from here on.
  suggestions_.clear();
  showSuggestions();
}

// Collects the form as it stands, without checking it. An existing document keeps its id and
// store; a new one gets the id "draft" and an empty store id. Each amount is signed separately, so
// a credit note with 1000 and 70 is handed over as -1000 and -70.
PurchaseTaxEntry PurchaseTaxFormDialog::draft() const {
  const std::optional<PurchaseTaxEntry>& doc = inputs_.document;
  const bool credit = creditNote_->isChecked();
  PurchaseTaxEntry entry;
  entry.id = doc ? doc->id : "draft";
  entry.storeId = doc ? doc->storeId : "";
  entry.invoiceDate = date_;
  entry.supplierName = supplier_->text().toStdString();
  entry.supplierTaxId = taxId_->text().toStdString();
  entry.invoiceNo = invoiceNo_->text().toStdString();
  entry.branchCode = branch_->text().toStdString();
  entry.note = note_->toPlainText().toStdString();
  entry.amountExVat = signedAmount(parse(amountExVat_->text()), credit);
  entry.vatAmount = signedAmount(parse(vat_->text()), credit);
  entry.amountNonVat = signedAmount(parse(amountNonVat_->text()), credit);
  entry.isCreditNote = credit;
  return entry;
}

Future<void> PurchaseTaxFormDialog::save() {
  // A second click during a running save is dropped here, as is a save with no action supplied.
  if (saving_ || !inputs_.save) co_return;
  const std::weak_ptr<bool> alive = alive_;
  // The draft is taken before the wait, so the result handed back at the end is exactly what was
  // passed to the save action, even if fields were edited meanwhile.
  const PurchaseTaxEntry entry = draft();
  saving_ = true;
  saveButton_->setEnabled(false);
  bool stored = false;
  // An exception counts as a refusal, so the form stays open and the button below is enabled
  // again.
  try {
    stored = co_await inputs_.save(entry);
  } catch (...) {
    stored = false;
  }
  // The form may have been destroyed during the wait. From here on members are used, so this test
  // has to come first.
  if (!alive.lock()) co_return;
  saving_ = false;
  saveButton_->setEnabled(true);
  if (!stored) co_return;  // the refusal's notice is shown; the draft stays
  if (auto* navigator = PosNavigator::of(this)) navigator->pop(PurchaseTaxFormResult{.save = true, .draft = entry});
}

}  // namespace tamberlo
