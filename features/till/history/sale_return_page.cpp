/*
 * Runs the return of goods from a sold bill, from finding the bill to its recorded credit note.
 * The state lives in the page's members, and rebuild() replaces the visible view with the one that
 * fits it: a refusal, the recorded note, a pending request, or the lookup with the bill's form.
 * lookup() hands the found sale to takeSource(), edited quantities are priced again by
 * refreshQuote(), and save() checks the draft, asks for confirmation and records it. Text inputs
 * are parked under a hidden widget between views, so what was typed survives. After a wait,
 * coroutines test alive_ before touching the page.
 */
#include "features/till/history/sale_return_page.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/error_text.hpp"
#include "core/format/round_trip_decimal.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/history/financial_document_actions.hpp"
#include "services/print/tax_documents/credit_note_pdf.hpp"
#include "services/returns/return_cents.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/fields/dictation_text_field.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr int kReturnColumnWidth = 920;
constexpr QRgb kReturnGreen = 0xFF15803D;

// Uses the credit note's own formatter, so amounts on the page read the same as on the printed
// note.
QString returnMoney(int64_t cents) { return qs(CreditNotePdf::amount(cents)); }
QString returnBaht(double baht) { return returnMoney(moneyCents(baht)); }
QString plainQuantity(double qty) { return qs(roundTripDecimal(qty)); }

// A field wraps either a single-line or a multiline editor, so both casts are tried and the one
// that fails does nothing.
void setFieldReadOnly(DictationTextField* field, bool readOnly) {
  if (auto* line = qobject_cast<QLineEdit*>(field->editor())) line->setReadOnly(readOnly);
  if (auto* lines = qobject_cast<QPlainTextEdit*>(field->editor())) lines->setReadOnly(readOnly);
}

// Connects single-line editors only; a multiline field gets no callback. The connection ends with
// the context object, so the callback may capture it.
void onFieldEdited(DictationTextField* field, QObject* context, std::function<void()> changed) {
  if (auto* line = qobject_cast<QLineEdit*>(field->editor())) {
    QObject::connect(line, &QLineEdit::textChanged, context, [changed] { changed(); });
  }
}

// The order matters: the combo box in sourceForm() is filled from this list, and the chosen index
// is looked up in it again.
const std::vector<std::pair<PaymentMethod, QString>>& refundChannels() {
  static const std::vector<std::pair<PaymentMethod, QString>> channels = {
      {PaymentMethod::cash, "เงินสด"}, {PaymentMethod::promptPay, "เงินโอน"}, {PaymentMethod::card, "บัตร / ผู้ให้บริการ"}};
  return channels;
}

QLabel* returnText(const QString& text, int size = 14, QRgb color = pos_colors::kInk, int weight = 400) {
  QLabel* label = posWrappedLabel(text, size, color, weight);
  // Product names, reasons and receipt numbers come from data, and a label left on automatic
  // detection could render markup found in them.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

SaleReturnPage::SaleReturnPage(SaleReturnPageServices services, std::string receiptNo, std::string caseId,
                               QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("คืน / ยกเลิกรายสินค้า"), new QWidget, parent),
      s_(std::move(services)),
      caseId_(std::move(caseId)) {
  setObjectName("SaleReturnPage");
  // Hidden parent of the inputs whenever they are not in a view. It is a child of the page, so
  // inputs parked here are destroyed with the page.
  keeper_ = new QWidget(this);
  keeper_->hide();
  const ShopSettings shop = s_.history.shared.shopSettingsProvider.value();
  // Issuer details start from the shop settings and can be edited for this return. Buyer details
  // stay blank until takeSource() fills them from the bill.
  const std::vector<std::pair<Field, std::string>> starts = {{Field::receiptNo, receiptNo},
                                                             {Field::reason, ""},
                                                             {Field::reference, ""},
                                                             {Field::issuerName, shop.taxDisplayName()},
                                                             {Field::issuerAddress, shop.address},
                                                             {Field::issuerTaxId, shop.taxId},
                                                             {Field::buyerName, ""},
                                                             {Field::buyerAddress, ""},
                                                             {Field::buyerTaxId, ""}};
  for (const auto& [which, start] : starts) {
    const bool lines = which == Field::reason || which == Field::issuerAddress || which == Field::buyerAddress;
    auto* field = new DictationTextField(lines ? DictationKeyboard::multiline : DictationKeyboard::text, keeper_);
    if (lines) field->editor()->setFixedHeight(72);  // two lines
    field->setText(qs(start));
    fields_[which] = field;
  }
  fields_[Field::receiptNo]->editor()->setObjectName("return-receipt-no");
  fields_[Field::reason]->editor()->setObjectName("return-reason");
  fields_[Field::reference]->editor()->setObjectName("return-reference");
  fields_[Field::buyerName]->editor()->setObjectName("return-buyer-name");

  auto* outer = new QVBoxLayout(body());
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName("return-scroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* holder = new QWidget;
  auto* centred = new QHBoxLayout(holder);
  auto* columnBox = new QWidget;
  columnBox->setMaximumWidth(kReturnColumnWidth);
  centred->addWidget(columnBox);
  column_ = new QVBoxLayout(columnBox);
  column_->setContentsMargins(16, 12, 16, 24);
  column_->setSpacing(10);
  progress_ = new QProgressBar;
  // An empty range makes Qt show a moving busy indicator instead of a percentage.
  progress_->setRange(0, 0);
  progress_->setMaximumHeight(4);
  progress_->setTextVisible(false);
  column_->addWidget(progress_);
  errorLine_ = returnText("", 14, pos_colors::kError, 600);
  errorLine_->setObjectName("return-error");
  column_->addWidget(errorLine_);
  // The stretch stays last and keeps the content at the top; rebuild() inserts the view before it,
  // at index 2.
  column_->addStretch();
  scroll->setWidget(holder);
  outer->addWidget(scroll);

  // Subscribed only after the progress bar, error line and column exist, because rebuild() uses
  // all three. A change of rights redraws the page at once, including to or from the refusal.
  watches_.push_back(s_.history.staffPermissions.listen([this](const auto&) { rebuild(); }));
  rebuild();
  const std::weak_ptr<bool> alive = alive_;
  // Posted rather than called here, so the restore starts after construction. The page may be
  // closed before the task runs, hence the weak check.
  s_.history.scheduler.post([this, alive] {
    if (alive.lock()) restore();
  });
}

SaleReturnPage::~SaleReturnPage() { *alive_ = false; }

bool SaleReturnPage::allowed() const {
  const StaffPermissionSet& rights = s_.history.staffPermissions.value();
  // Once a return is committed, losing the voidBill right no longer hides the result, so its
  // documents stay reachable. The orders right is needed throughout.
  return rights.contains(StaffPermission::orders) && (rights.contains(StaffPermission::voidBill) || committed_);
}

bool SaleReturnPage::canRestock() const {
  return !busy_ && s_.history.staffPermissions.value().contains(StaffPermission::products);
}

bool SaleReturnPage::buyerLocked() const {
  // A buyer tax ID on the original bill fixes the buyer details of the tax credit note. An ID of
  // blanks only counts as missing and leaves them editable.
  return taxDocument_ && sourceSale_ && !trimWhitespace(sourceSale_->buyerTaxId.value_or("")).empty();
}

QString SaleReturnPage::text(Field field) const { return fields_.at(field)->text(); }

void SaleReturnPage::setBusy(bool busy) {
  busy_ = busy;
  // Views read busy_ only while they are built, so each change needs a rebuild to enable or
  // disable the controls.
  rebuild();
}

void SaleReturnPage::setError(std::optional<std::string> error) { error_ = std::move(error); }

Future<void> SaleReturnPage::restore() {
  if (committed_) co_return;
  const auto& session = s_.history.shared.sessionProvider.value();
  const std::string shop = session ? session->storeId : "";
  if (shop.empty()) co_return;
  try {
    // A request left over from an earlier attempt is read back first, so the page can offer to
    // settle it before a new return is started.
    pending_ = s_.returns.pending(shop);
  } catch (...) {
    setError(errorText(std::current_exception()));
  }
  rebuild();
  // A pending request takes over the page, so the receipt number given to the constructor is
  // looked up only when there is none.
  if (!pending_ && !text(Field::receiptNo).trimmed().isEmpty()) co_await lookup();
}

Future<void> SaleReturnPage::lookup() {
  if (busy_) co_return;
  const std::weak_ptr<bool> alive = alive_;
  const auto& session = s_.history.shared.sessionProvider.value();
  // Copied before the wait, since the session may change while the search runs.
  const std::string shop = session ? session->storeId : "";
  setError(std::nullopt);
  setBusy(true);
  try {
    const Sale sale = co_await s_.returns.findOriginal(shop, text(Field::receiptNo).toStdString());
    if (!alive.lock()) co_return;
    // Reached only on success: a failed search leaves the bill found earlier, and its quantities,
    // in place.
    takeSource(sale);
  } catch (...) {
    if (!alive.lock()) co_return;
    setError(errorText(std::current_exception()));
  }
  setBusy(false);
}

void SaleReturnPage::takeSource(const Sale& sale) {
  // Inputs and restock ticks belong to the previous bill's line IDs and must not carry over. The
  // inputs may still sit in the current view, so they are deleted later; the caller then rebuilds.
  for (auto& [lineId, field] : quantityFields_) field->deleteLater();
  quantityFields_.clear();
  restockLineIds_.clear();
  for (const CartLine& line : sale.lines) {
    if (!returnableLine(line)) continue;
    auto* field = new DictationTextField(DictationKeyboard::decimalNumber, keeper_);
    // Set before the callback is connected, so creating the fields does not trigger a quote while
    // the page still holds the old bill.
    field->setText("0");
    field->editor()->setObjectName(qs("return-qty-" + line.lineId));
    onFieldEdited(field, this, [this] { refreshQuote(); });
    quantityFields_.emplace_back(line.lineId, field);
  }
  sourceSale_ = sale;
  // A bill with VAT starts as a tax credit note, and sourceForm() locks that choice. The invoice
  // confirmation is cleared because it was given for another receipt number.
  taxDocument_ = sale.vatAmount > 0;
  invoiceConfirmed_ = false;
  // The member's name stands in only when the bill has no buyer name at all; a stored but empty
  // buyer name stays empty.
  const std::string buyer = sale.buyerName ? *sale.buyerName : sale.memberName.value_or("");
  fields_[Field::buyerName]->setText(qs(buyer));
  fields_[Field::buyerAddress]->setText(qs(sale.buyerAddress.value_or("")));
  fields_[Field::buyerTaxId]->setText(qs(sale.buyerTaxId.value_or("")));
}

// Collects the lines to return in bill order. Blank and zero inputs are left out, while text that
// is not a number is kept as NaN, so the mistake is not silently taken as "do not return this
// line". For example, inputs of "0", "", "1.5" and "abc" give two entries: 1.5 and NaN.
ReturnQuantities SaleReturnPage::quantities() const {
  ReturnQuantities chosen;
  for (const auto& [lineId, field] : quantityFields_) {
    const QString typed = field->text().trimmed();
    if (typed.isEmpty()) continue;
    bool number = false;
    const double qty = typed.toDouble(&number);
    if (number && qty == 0) continue;
    chosen.emplace_back(lineId, number ? qty : std::nan(""));
  }
  return chosen;
}

// Prices the quantities as typed and updates the refund line and save button in place, without a
// rebuild, so the input being typed in keeps its focus. The old quote is dropped first, so a
// failed calculation cannot leave outdated figures behind.
void SaleReturnPage::refreshQuote() {
  quote_.reset();
  if (sourceSale_) {
    try {
      quote_ = quoteSaleReturn(*sourceSale_, quantities());
    } catch (const std::exception&) {
      // No figures: the save stays disabled.
    }
  }
  // Both widgets exist only while the bill's form is shown; in the other views these pointers are
  // null.
  if (refundLine_) {
    refundLine_->setText("ยอดคืน " + returnMoney(quote_ ? quote_->refundCents : 0) + " บาท · VAT " +
                         returnMoney(quote_ ? quote_->vatCents : 0) + " บาท");
  }
  if (saveButton_) saveButton_->setEnabled(!busy_ && quote_.has_value());
}

// Gathers the form into one value for the check. sourceSale_ must be set, as it is dereferenced
// without a test. The branch comes straight from the shop settings, since the form has no input
// for it.
SaleReturnDraft SaleReturnPage::draft() const {
  const auto& session = s_.history.shared.sessionProvider.value();
  const auto typed = [this](Field field) { return text(field).toStdString(); };
  return SaleReturnDraft{.source = *sourceSale_,
                         .storeId = session ? session->storeId : "",
                         .actor = session ? session->staffName : "",
                         .caseId = caseId_,
                         .reason = typed(Field::reason),
                         .paymentReference = typed(Field::reference),
                         .quantities = quantities(),
                         .restockLineIds = restockLineIds_,
                         .method = method_,
                         .taxDocument = taxDocument_,
                         .invoiceConfirmed = invoiceConfirmed_,
                         .issuerName = typed(Field::issuerName),
                         .issuerAddress = typed(Field::issuerAddress),
                         .issuerTaxId = typed(Field::issuerTaxId),
                         .issuerBranch = s_.history.shared.shopSettingsProvider.value().branchName,
                         .buyerName = typed(Field::buyerName),
                         .buyerAddress = typed(Field::buyerAddress),
                         .buyerTaxId = typed(Field::buyerTaxId)};
}

// Shows the checked figures rather than the typed ones and resolves to true only on the recording
// button. A dialog closed without an answer counts as a refusal. The text reminds the cashier to
// hand over or transfer the money, since the system orders no transfer.
Future<bool> SaleReturnPage::confirmRecording(const CheckedSaleReturn& checked) {
  const QString receiptNo = qs(sourceSale_ ? sourceSale_->receiptNo : "");
  const QString message = "บิล " + receiptNo + "\nคืน " + QString::number(checked.quote.lines.size()) +
                          " รายการ\nเงินคืน " + returnMoney(checked.quote.refundCents) + " บาท\nคืนเข้าสต็อก " +
                          QString::number(checked.request.restockLineIds.size()) +
                          " รายการ\n\nปุ่มนี้บันทึกเงินคืนและใบลดหนี้ กรุณาคืนเงินสด หรือดำเนินการคืนเงินผ่านธนาคาร/ผู้ให้บริการให้เรียบร้อย "
                          "ระบบไม่ได้สั่งโอนเงินอัตโนมัติ";
  const std::optional<bool> answer = co_await showFormDialog<bool>(this, [message] {
    auto* frame = new PosDialogFrame("ยืนยันรายการคืนสินค้า", returnText(message));
    frame->setObjectName("return-confirm-dialog");
    frame->addButton("กลับไปตรวจสอบ", [] { return std::any(false); });
    frame->addButton("คืนเงินแล้ว · บันทึก", [] { return std::any(true); });
    return frame;
  });
  co_return answer.value_or(false);
}

// Records a return in one of two ways. With a pending request, that same request is sent again
// with no new check or dialog; otherwise the draft is checked, confirmed and then recorded.
Future<void> SaleReturnPage::save() {
  const auto session = s_.history.shared.sessionProvider.value();
  if (!session || busy_) co_return;
  const std::weak_ptr<bool> alive = alive_;
  const StaffPermissionSet rights = s_.history.staffPermissions.value();
  // The request, rights and recorder are local copies, because recording may go on after the page
  // and its members are gone.
  std::optional<ReturnRequest> request = pending_;
  SaleReturnFlow recorder = s_.flow;
  setError(std::nullopt);
  setBusy(true);
  try {
    if (!request) {
      const CheckedSaleReturn checked = co_await recorder.check(draft(), rights);
      if (!alive.lock()) co_return;
      const bool confirmed = co_await confirmRecording(checked);
      if (!alive.lock()) co_return;
      // Declining records nothing; the form comes back with its entries intact, since the inputs
      // were only parked.
      if (!confirmed) {
        setBusy(false);
        co_return;
      }
      request = checked.request;
      setError(std::nullopt);
      setBusy(true);
    }
    // Runs to its end whether or not the page is still open.
    const RecordedSaleReturn recorded = co_await recorder.record(*request, rights);
    if (!alive.lock()) co_return;
    // The credit note decides that the return is done, so a local failure does not undo it: the
    // message appears above the committed view. Clearing pending_ stops a later save() from
    // sending the same request again.
    committed_ = recorded.commit.creditNote;
    pending_.reset();
    setError(recorded.localFailure);
  } catch (...) {
    if (!alive.lock()) co_return;
    showFailure(std::current_exception());
  }
  setBusy(false);
}

// Reads the store again, because a failure may come before or after a request was kept there. If
// one is found, the next rebuild shows the pending view; if not, the form stays open for another
// try.
void SaleReturnPage::showFailure(const std::exception_ptr& error) {
  const std::string message = errorText(error);
  const auto& session = s_.history.shared.sessionProvider.value();
  try {
    pending_ = s_.returns.pending(session ? session->storeId : "");
  } catch (...) {
    return;
  }
  setError(message);
}

// Drops a pending request after the user agrees and the store accepts it. If the store throws,
// pending_ stays set and the pending view returns with the error.
Future<void> SaleReturnPage::abandon() {
  if (!pending_ || busy_) co_return;
  const std::weak_ptr<bool> alive = alive_;
  const std::optional<bool> answer = co_await showFormDialog<bool>(this, [] {
    auto* frame = new PosDialogFrame(
        "ยกเลิกรายการรอตรวจสอบ",
        returnText("จะตรวจคลาวด์ก่อนว่ารายการยังไม่ได้บันทึก หากคืนเงินจริงไปแล้ว ต้องตรวจสอบเงินกับลูกค้าก่อนเริ่มรายการใหม่"));
    frame->setObjectName("return-abandon-dialog");
    frame->addButton("กลับ", [] { return std::any(false); });
    frame->addButton("ตรวจสอบและยกเลิก", [] { return std::any(true); });
    return frame;
  });
  // Tested again after the dialog, since the page may have closed or the request been settled
  // while it was open.
  if (!alive.lock() || !answer.value_or(false) || !pending_) co_return;
  // Held in the coroutine, so the argument stays valid through the wait even if the page goes
  // away.
  const ReturnRequest request = *pending_;
  setBusy(true);
  try {
    co_await s_.returns.abandonPending(request);
    if (!alive.lock()) co_return;
    pending_.reset();
    // The found bill is dropped too, so a new return has to start with a fresh lookup.
    sourceSale_.reset();
    setError(std::nullopt);
  } catch (...) {
    if (!alive.lock()) co_return;
    setError(errorText(std::current_exception()));
  }
  setBusy(false);
}

// Writes what is left of each line into its input: with 5 sold and 2 already returned it writes 3.
// A line returned in full gets zero, which quantities() then skips. Lines without an input are
// passed over.
void SaleReturnPage::fillAllRemaining() {
  if (!sourceSale_) return;
  for (const CartLine& line : sourceSale_->lines) {
    auto field = std::find_if(quantityFields_.begin(), quantityFields_.end(),
                              [&line](const auto& entry) { return entry.first == line.lineId; });
    if (field == quantityFields_.end()) continue;
    const auto returned = sourceSale_->returnedQuantities.find(line.lineId);
    field->second->setText(
        plainQuantity(line.qty - (returned == sourceSale_->returnedQuantities.end() ? 0 : returned->second)));
  }
  // Each changed text has already priced the return again; this call also covers the case where no
  // text changed.
  refreshQuote();
}

// Must run before the old view is deleted, because Qt deletes children along with their parent and
// the members would then point to freed inputs.
void SaleReturnPage::keepFields() {
  for (auto& [which, field] : fields_) field->setParent(keeper_);
  for (auto& [lineId, field] : quantityFields_) field->setParent(keeper_);
}

// Redraws everything below the error line from the members. It may run inside a signal of a widget
// in the old view, such as the refund channel box, so that view is hidden now and deleted later,
// when the handler has returned.
void SaleReturnPage::rebuild() {
  keepFields();
  // Cleared before the old view goes, so refreshQuote() cannot reach labels or buttons that are
  // about to be deleted.
  refundLine_ = nullptr;
  saveButton_ = nullptr;
  if (view_) {
    view_->hide();
    view_->deleteLater();
  }
  const bool open = allowed();
  progress_->setVisible(open && busy_);
  errorLine_->setText(qs(error_.value_or("")));
  errorLine_->setVisible(open && error_.has_value());
  // The order sets the priority: missing rights hide everything, a recorded note comes before a
  // pending request, and a pending request blocks the form for a new return.
  if (!open) {
    view_ = returnText("ต้องมีสิทธิ์จัดการคืนสินค้าและคืน/ยกเลิกบิล", 16, pos_colors::kSlate, 600);
    static_cast<QLabel*>(view_)->setAlignment(Qt::AlignCenter);
    view_->setObjectName("return-refused");
  } else if (committed_) {
    view_ = committedView();
  } else if (pending_) {
    view_ = pendingView();
  } else {
    view_ = lookupView();
  }
  column_->insertWidget(2, view_);
  // Comes last because a newly built form has an empty refund line and a save button whose state
  // is not yet set.
  refreshQuote();
}

// Puts a caption above the shared input and moves that input into the new view. Read-only and
// enabled states are set every time, because the same input is reused with different locks.
QWidget* SaleReturnPage::field(const QString& label, Field which, bool readOnly) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(returnText(label, 13, pos_colors::kSlate, 600));
  DictationTextField* edit = fields_.at(which);
  setFieldReadOnly(edit, readOnly);
  edit->setEnabled(!busy_);
  layout->addWidget(edit);
  // Qt hides a widget when its parent changes, so it must be shown again.
  edit->show();
  return box;
}

QWidget* SaleReturnPage::committedView() {
  const Sale& note = *committed_;
  auto* view = new QWidget;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new MaterialIconView(MaterialIcon("check_circle"), QColor::fromRgba(kReturnGreen), 40));
  auto* headline = returnText("บันทึกแล้ว · " + qs(note.receiptNo), 20, pos_colors::kInk, 800);
  headline->setObjectName("return-committed-headline");
  layout->addWidget(headline);
  // The return details may be missing; the source number and reason then stay blank and every line
  // reads as not restocked.
  const SaleReturnInfo* info = note.returnInfo.get();
  layout->addWidget(returnText("อ้างอิง " + qs(info ? info->sourceReceiptNo : "") + "\nเงินคืน " +
                               returnBaht(std::fabs(note.total)) + " บาท\n" + qs(info ? info->reason : "")));
  for (const CartLine& line : note.lines) {
    const bool restocked = info && std::find(info->restockLineIds.begin(), info->restockLineIds.end(), line.lineId) !=
                                       info->restockLineIds.end();
    layout->addWidget(returnText(qs(line.name), 15, pos_colors::kInk, 700));
    layout->addWidget(returnText("คืน " + plainQuantity(std::fabs(line.qty)) + " " + qs(line.unit) + " · " +
                                     (restocked ? "คืนเข้าสต็อกแล้ว" : "ไม่คืนเข้าสต็อก"),
                                 13, pos_colors::kSlate));
  }
  layout->addWidget(new FinancialDocumentActions(s_.history.documents, note, !busy_));
  auto* again = makePosButton(PosButtonKind::text, "ทำรายการคืนใหม่");
  again->setObjectName("return-new");
  again->setEnabled(!busy_);
  // Clearing both sales leads back to an empty lookup. The voidBill right counts again from here,
  // so a user without it gets the refusal instead.
  connect(again, &QPushButton::clicked, this, [this] {
    committed_.reset();
    sourceSale_.reset();
    fields_[Field::receiptNo]->setText("");
    rebuild();
  });
  layout->addWidget(again);
  return view;
}

QWidget* SaleReturnPage::pendingView() {
  const ReturnRequest& request = *pending_;
  auto* view = new QWidget;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* headline = returnText("มีรายการที่ยังไม่ยืนยันผล ห้ามคืนเงินจริงซ้ำ", 18, pos_colors::kError, 800);
  headline->setObjectName("return-pending-headline");
  layout->addWidget(headline);
  auto* details = returnText("เงินคืน " + returnMoney(request.expectedCents) + " บาท\nเหตุผล " + qs(request.reason) +
                             "\nตรวจสอบรายการเดิมด้วยเลขอ้างอิงเดิม เพื่อป้องกันบันทึกซ้ำ");
  details->setObjectName("return-pending-details");
  layout->addWidget(details);
  auto* record = makePosButton(PosButtonKind::filled, "ตรวจสอบ / บันทึกรายการเดิม");
  record->setObjectName("return-pending-record");
  record->setEnabled(!busy_);
  // save() finds pending_ set and sends this same request, so the details shown here are the ones
  // recorded.
  connect(record, &QPushButton::clicked, this, [this] { save(); });
  layout->addWidget(record);
  auto* drop = makePosButton(PosButtonKind::text, "ตรวจสอบและยกเลิกรายการที่ยังไม่บันทึก");
  drop->setObjectName("return-abandon");
  drop->setEnabled(!busy_);
  connect(drop, &QPushButton::clicked, this, [this] { abandon(); });
  layout->addWidget(drop);
  return view;
}

QWidget* SaleReturnPage::lookupView() {
  auto* view = new QWidget;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(field("เลขใบเสร็จเดิม", Field::receiptNo));
  auto* find = makePosButton(PosButtonKind::filled, "ค้นหาบิลเดิม");
  find->setObjectName("return-lookup");
  find->setEnabled(!busy_);
  connect(find, &QPushButton::clicked, this, [this] { lookup(); });
  layout->addWidget(find);
  // The receipt number stays editable above the form, and another successful lookup replaces the
  // bill below it.
  if (sourceSale_) sourceForm(layout);
  return view;
}

QWidget* SaleReturnPage::lineCard(const CartLine& line) {
  auto* card = new QFrame;
  card->setObjectName(qs("return-line-" + line.lineId));
  setPosBoxLook(card, posCardLook(12));
  auto* layout = new QVBoxLayout(card);
  layout->addWidget(returnText(qs(line.name), 15, pos_colors::kInk, 700));
  // No entry for the line means nothing was returned yet, so the remaining quantity equals the
  // quantity sold.
  const auto found = sourceSale_->returnedQuantities.find(line.lineId);
  const double returned = found == sourceSale_->returnedQuantities.end() ? 0 : found->second;
  auto* sold = returnText("ขาย " + plainQuantity(line.qty) + " " + qs(line.unit) + " · คืนแล้ว " +
                              plainQuantity(returned) + " · เหลือ " + plainQuantity(line.qty - returned),
                          13, pos_colors::kSlate);
  sold->setObjectName(qs("return-line-text-" + line.lineId));
  layout->addWidget(sold);
  layout->addWidget(returnText("จำนวนที่คืน", 13, pos_colors::kSlate, 600));
  for (auto& [lineId, quantity] : quantityFields_) {
    if (lineId != line.lineId) continue;
    quantity->setEnabled(!busy_);
    layout->addWidget(quantity);
    quantity->show();
  }
  auto* restock = new QCheckBox("คืนเข้าสต็อก");
  restock->setObjectName(qs("return-restock-" + line.lineId));
  // Ticks are restored from restockLineIds_ before the signal is connected, so a rebuild does not
  // count as a click.
  restock->setChecked(std::find(restockLineIds_.begin(), restockLineIds_.end(), line.lineId) != restockLineIds_.end());
  restock->setEnabled(canRestock());
  // The ID is captured by value because the bill line may be gone by the time of a click. Erasing
  // before adding keeps each ID in the list at most once.
  connect(restock, &QCheckBox::toggled, this, [this, id = line.lineId](bool on) {
    std::erase(restockLineIds_, id);
    if (on) restockLineIds_.push_back(id);
  });
  layout->addWidget(restock);
  return card;
}

// Adds the return form for the found bill to the column. Which inputs appear depends on the refund
// channel and the tax document choice, so changing either rebuilds the page.
void SaleReturnPage::sourceForm(QVBoxLayout* column) {
  const Sale& bill = *sourceSale_;
  column->addWidget(
      returnText("บิล " + qs(bill.receiptNo) + " · " + returnBaht(bill.total) + " บาท", 16, pos_colors::kInk, 700));
  column->addWidget(returnText("เลือกจำนวนคืน และเลือกคืนเข้าสต็อกเฉพาะสินค้าที่ขายต่อได้", 13, pos_colors::kSlate));
  auto* all = makePosButton(PosButtonKind::text, "เลือกคืนทั้งหมดที่เหลือ");
  all->setObjectName("return-fill-all");
  all->setEnabled(!busy_);
  connect(all, &QPushButton::clicked, this, [this] { fillAllRemaining(); });
  column->addWidget(all);
  for (const CartLine& line : bill.lines) {
    if (returnableLine(line)) column->addWidget(lineCard(line));
  }
  column->addWidget(field("เหตุผลการคืนสินค้า / ลดหนี้", Field::reason));
  column->addWidget(returnText("คืนเงินผ่าน", 13, pos_colors::kSlate, 600));
  auto* channel = new QComboBox;
  channel->setObjectName("return-method");
  for (const auto& [method, label] : refundChannels()) {
    channel->addItem(label);
    if (method == method_) channel->setCurrentIndex(channel->count() - 1);
  }
  channel->setEnabled(!busy_);
  // Qt emits this signal only for a choice made by the user, not for the index set above. The
  // rebuild adds or removes the reference input, whose text is kept meanwhile.
  connect(channel, &QComboBox::activated, this, [this](int index) {
    method_ = refundChannels().at(static_cast<size_t>(index)).first;
    rebuild();
  });
  column->addWidget(channel);
  if (method_ != PaymentMethod::cash) column->addWidget(field("เลขอ้างอิงการคืนเงิน", Field::reference));
  auto* taxBox = new QCheckBox("ออกใบลดหนี้ภาษี");
  taxBox->setObjectName("return-tax-document");
  taxBox->setChecked(taxDocument_);
  // A bill with VAT cannot be switched to a plain credit note; only a bill without VAT leaves the
  // choice open.
  taxBox->setEnabled(!busy_ && !(bill.vatAmount > 0));
  // Connected after setChecked(), as the handler rebuilds the page and would otherwise start
  // another rebuild from inside this one.
  connect(taxBox, &QCheckBox::toggled, this, [this](bool on) {
    taxDocument_ = on;
    rebuild();
  });
  column->addWidget(taxBox);
  column->addWidget(field("ชื่อร้าน / ผู้ขาย", Field::issuerName));
  if (taxDocument_) {
    auto* issued = new QCheckBox("ยืนยันใบกำกับภาษีเดิมเลขที่ " + qs(bill.receiptNo) + " ออกแล้ว");
    issued->setObjectName("return-invoice-confirmed");
    issued->setChecked(invoiceConfirmed_);
    issued->setEnabled(!busy_);
    // No rebuild is needed, because nothing else on the page depends on this tick; draft() reads
    // it when saving.
    connect(issued, &QCheckBox::toggled, this, [this](bool on) { invoiceConfirmed_ = on; });
    column->addWidget(issued);
    column->addWidget(field("ที่อยู่ผู้ขาย", Field::issuerAddress));
    column->addWidget(field("เลขผู้เสียภาษีผู้ขาย (13 หลัก)", Field::issuerTaxId));
  }
  const bool locked = buyerLocked();
  column->addWidget(field("ชื่อผู้ซื้อ", Field::buyerName, locked));
  if (taxDocument_) {
    column->addWidget(field("ที่อยู่และสาขาผู้ซื้อ", Field::buyerAddress, locked));
    column->addWidget(field("เลขผู้เสียภาษีผู้ซื้อ (13 หลัก)", Field::buyerTaxId, locked));
  }
  // Created empty; refreshQuote() writes the amounts at the end of the rebuild and after each
  // quantity edit.
  refundLine_ = returnText("", 18, pos_colors::kInk, 800);
  refundLine_->setObjectName("return-refund");
  column->addWidget(refundLine_);
  column->addWidget(
      returnText("ยอดคำนวณจากราคาหลังส่วนลดในบิลเดิม ต้องออนไลน์เพื่อบันทึก ไม่เปลี่ยนแต้มและยอดเครดิตสมาชิก", 12, pos_colors::kSlate));
  saveButton_ = makePosButton(PosButtonKind::filled, "ตรวจสอบและบันทึกคืนเงิน");
  saveButton_->setObjectName("return-save");
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(saveButton_);
}

}  // namespace tamberlo
