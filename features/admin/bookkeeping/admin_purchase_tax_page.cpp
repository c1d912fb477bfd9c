/*
 * Keeps a purchase tax list in step with shared state and writes changes back through the store.
 * Search typing, entry, store and period changes and setSort() lead to rebuild(), which reads the
 * state afresh, filters it to row indices and fills the labels and the list model. edit() opens
 * the form, whose save callback runs saveDraft() and whose remove answer leads to confirmDelete();
 * both write to the store and leave redrawing to the listeners. Dialogs and awaits can outlast the
 * page, so code resuming after one locks a weak copy of alive_ before touching members.
 */
#include "features/admin/bookkeeping/admin_purchase_tax_page.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/bookkeeping/purchase_tax_form_dialog.hpp"
#include "features/admin/bookkeeping/purchase_tax_list.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/tax/purchase_tax_csv.hpp"
#include "services/tax/purchase_tax_store.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/frames/pos_form_page.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// Its order is the menu's order: rebuild() finds an action's sort by the action's position, so a
// menu entry without a row here would make at() throw.
const std::vector<std::pair<PurchaseTaxSort, QString>>& purchaseTaxSorts() {
  static const std::vector<std::pair<PurchaseTaxSort, QString>> sorts = {
      {PurchaseTaxSort::invoiceDate, "วันที่เอกสาร (เก่า → ใหม่)"},
      {PurchaseTaxSort::entryOrder, "ลำดับการกรอก (ก่อน → หลัง)"}};
  return sorts;
}

// Made without a parent, because the app bar that takes it does not exist yet; the object name is
// how the page finds it again.
QToolButton* purchaseTaxBarButton(const char* name, const QIcon& icon, const QString& tip) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setIcon(icon);
  button->setAutoRaise(true);
  return button;
}

// With fallback "00000", "  " gives "00000" and " 00012 " gives "00012".
std::string trimmedOr(const std::string& text, const std::string& fallback) {
  const std::string trimmed = trimWhitespace(text);
  return trimmed.empty() ? fallback : trimmed;
}

// The draft's fields as the page stores them: texts trimmed, a blank branch
// the head office.
PurchaseTaxEntry completedDraft(PurchaseTaxEntry stored, const PurchaseTaxEntry& draft) {
  // What is not assigned here, such as id, storeId and createdAt, stays as it came in with stored;
  // that is what keeps an edited entry the same record.
  stored.invoiceDate = draft.invoiceDate;
  stored.supplierName = trimWhitespace(draft.supplierName);
  stored.supplierTaxId = trimWhitespace(draft.supplierTaxId);
  stored.invoiceNo = trimWhitespace(draft.invoiceNo);
  stored.description = trimWhitespace(draft.description);
  stored.note = trimWhitespace(draft.note);
  stored.branchCode = trimmedOr(draft.branchCode, "00000");
  stored.amountExVat = draft.amountExVat;
  stored.vatAmount = draft.vatAmount;
  stored.amountNonVat = draft.amountNonVat;
  stored.isCreditNote = draft.isCreditNote;
  return stored;
}

}  // namespace

// The base is initialised before s_, so services.leave is copied into the app bar while services
// is still whole; the move into s_ comes after.
AdminPurchaseTaxPage::AdminPurchaseTaxPage(AdminPurchaseTaxPageServices services, QWidget* parent)
    : PosWorkspace(
          new PosChromeAppBar(
              "ภาษีซื้อ",
              {.onBack = services.leave,
               .actions = {purchaseTaxBarButton("purchase-tax-sort",
                                                materialIcon("tune", pos_colors::color(pos_colors::kInk), 22),
                                                "เรียงรายการ"),
                           purchaseTaxBarButton("purchase-tax-export",
                                                materialIcon("download", pos_colors::color(pos_colors::kInk), 22),
                                                "ส่งออก CSV ตามตัวกรอง")}}),
          new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminPurchaseTaxPage");
  // Works only because the base constructor has already placed the app bar, with its buttons,
  // under this widget.
  sortButton_ = findChild<QToolButton*>("purchase-tax-sort");
  auto* menu = new QMenu(sortButton_);
  for (const auto& [sort, label] : purchaseTaxSorts()) {
    QAction* action = menu->addAction(label);
    action->setCheckable(true);
    // The init capture gives each action its own copy of the sort, as the loop's binding ends with
    // the iteration.
    connect(action, &QAction::triggered, this, [this, sort = sort] { setSort(sort); });
  }
  sortButton_->setMenu(menu);
  sortButton_->setPopupMode(QToolButton::InstantPopup);
  connect(findChild<QToolButton*>("purchase-tax-export"), &QToolButton::clicked, this, [this] { exportCsv(); });

  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(16, 8, 16, 0);
  column->setSpacing(8);
  status_ = posWrappedLabel("", 13, 0xFFB45309, 600);
  status_->setObjectName("purchase-tax-status");
  column->addWidget(status_);
  column->addWidget(new ReportPeriodSelector(s_.reports, s_.clock));
  search_ = new QLineEdit;
  search_->setObjectName("purchase-tax-search");
  search_->setPlaceholderText("ค้นหาผู้ขาย / เลขใบกำกับ / เลขภาษี");
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  column->addWidget(search_);
  periodLine_ = posWrappedLabel("", 13, pos_colors::kSlate);
  periodLine_->setObjectName("purchase-tax-period-summary");
  column->addWidget(periodLine_);
  totals_ = posWrappedLabel("", 15, pos_colors::kInk, 700);
  totals_->setObjectName("purchase-tax-total");
  column->addWidget(totals_);
  model_ = new PurchaseTaxListModel(this);
  list_ = new QListView;
  list_->setObjectName("purchase-tax-list");
  list_->setModel(model_);
  list_->setItemDelegate(new PurchaseTaxRowDelegate(list_));
  // Lets the view measure one row and reuse the size, so the delegate must give rows one common
  // height.
  list_->setUniformItemSizes(true);
  // Without tracking, the view hears of mouse moves only while a button is held.
  list_->setMouseTracking(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The clicked row counts within the filtered rows, so the entry must come from the model and not
  // from the entries holder by the same number.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { edit(model_->entryAt(index.row())); });
  column->addWidget(list_, 1);
  empty_ = posWrappedLabel("", 15, pos_colors::kSlate, 600);
  empty_->setObjectName("purchase-tax-empty");
  empty_->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_, 1);
  auto* add = makePosButton(PosButtonKind::filled, "+ เพิ่มรายการ");
  add->setObjectName("purchase-tax-add");
  add->setMinimumHeight(48);
  connect(add, &QPushButton::clicked, this, [this] { edit(); });
  setFloatingActionButton(add);

  // Listeners are attached once the widgets exist, since rebuild() writes to the labels, the menu
  // and the model. The direct call at the end gives the first display without waiting for a
  // change.
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  watches_.push_back(s_.entries.listen([this](const auto&) { rebuild(); }));
  watches_.push_back(s_.store().listen([this] { rebuild(); }));
  watches_.push_back(s_.reports.reportPeriod().listen([this](const auto&) { rebuild(); }));
  rebuild();
}

// The callbacks test whether alive_ can still be locked, which ends when this member is destroyed;
// they do not read the flag's value.
AdminPurchaseTaxPage::~AdminPurchaseTaxPage() { *alive_ = false; }

// Takes the same entries, period, search text and sort as rebuild(), but returns copies, so an
// export can hold them while the holder changes.
std::vector<PurchaseTaxEntry> AdminPurchaseTaxPage::filtered() const {
  return filterPurchaseTaxEntries(s_.entries.value(), s_.reports.reportPeriod().value(), search_->text().toStdString(),
                                  sort_);
}

void AdminPurchaseTaxPage::setSort(PurchaseTaxSort sort) {
  sort_ = sort;
  rebuild();
}

// Redraws from current state and changes none of it, so it may be called at any time after
// construction.
void AdminPurchaseTaxPage::rebuild() {
  const PurchaseTaxStore& store = s_.store();
  QString status;
  // One message at a time, in this order: loading, then entries waiting to sync, then the error.
  // With 2 pending and an error set, the line shows the 2 pending.
  if (!store.loaded()) {
    status = "กำลังโหลดภาษีซื้อ…";
  } else if (store.pendingCount() > 0) {
    status = QString("บันทึกในเครื่องแล้ว · รอซิงค์ %1 รายการ").arg(store.pendingCount());
  } else if (store.error()) {
    status = qs(*store.error());
  }
  status_->setText(status);
  status_->setVisible(!status.isEmpty());
  // Triggering a checkable action flips its own mark, so choosing the current sort again would
  // clear it; setting the marks from sort_ puts it back. setChecked() does not emit triggered, so
  // this cannot call setSort() again.
  for (QAction* action : sortButton_->menu()->actions()) {
    action->setChecked(
        purchaseTaxSorts().at(static_cast<size_t>(sortButton_->menu()->actions().indexOf(action))).first == sort_);
  }
  const ReportPeriod& period = s_.reports.reportPeriod().value();
  periodLine_->setText("วันที่เอกสาร · " + qs(period.label()));
  const std::vector<PurchaseTaxEntry>& all = s_.entries.value();
  // The rows are positions in all, not copies, and mean something only together with that same
  // vector.
  std::vector<size_t> rows = filterPurchaseTaxIndices(all, period, search_->text().toStdString(), sort_);
  double base = 0;
  double vat = 0;
  // Amounts are added with their stored sign, so bases of 1000 and -200 give 800. amountNonVat
  // enters neither sum.
  for (size_t i : rows) {
    base += all[i].amountExVat;
    vat += all[i].vatAmount;
  }
  totals_->setText(QString("%1 รายการ · ฐานภาษี %2 · VAT %3")
                       .arg(rows.size())
                       .arg(qs(formatDisplayMoney(base)), qs(formatDisplayMoney(vat))));
  const bool none = rows.empty();
  // Tells an empty book from a filter that matches nothing: the first text invites adding an
  // entry, the second points to the period and search.
  empty_->setText(all.empty() ? "กดเพิ่มรายการเพื่อบันทึกใบกำกับภาษีซื้อ" : "ไม่มีรายการภาษีซื้อที่ตรงกับช่วงวันที่และคำค้น");
  empty_->setVisible(none);
  list_->setVisible(!none);
  // Last, because rows is moved away here, after its size and emptiness have been read.
  model_->setRows(all, std::move(rows));
}

std::vector<PurchaseTaxEntry> AdminPurchaseTaxPage::suppliersByTaxId(const std::string& typed,
                                                                     const std::string& excludedId) const {
  return purchaseTaxSuppliersByTaxId(s_.entries.value(), typed, excludedId);
}

// With no messenger to be found for this widget, the text is dropped.
void AdminPurchaseTaxPage::notice(const QString& text) const {
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// Opens the form for a copy of entry, or for a new one when none is given. Without a session it
// does nothing, as there is no shop to store under.
void AdminPurchaseTaxPage::edit(std::optional<PurchaseTaxEntry> entry) {
  if (!s_.shared.sessionProvider.value()) return;
  const ShopSettings& settings = s_.shared.shopSettingsProvider.value();
  // The form gets a rate even when the shop has VAT switched off: then 0.07 is used and
  // settings.vatRate is ignored.
  const double rate = settings.vatEnabled ? settings.vatRate : 0.07;
  const std::string excluded = entry ? entry->id : "";
  // One id for the form's life, so that saving again after a failure
  // replaces what the failed try may have kept.
  const std::string newId = "pt_" + newUuidV4().substr(0, 8);
  // The callbacks keep copies of entry and newId, so each save attempt from this form works on the
  // same record.
  PurchaseTaxFormInputs inputs{
      .document = entry,
      .vatRate = rate,
      .suppliers = [this, excluded](const std::string& typed) { return suppliersByTaxId(typed, excluded); },
      .save = [this, entry, newId](PurchaseTaxEntry draft) { return saveDraft(std::move(draft), entry, newId); },
      .clock = &s_.clock};
  const QString title = entry ? "แก้ไขภาษีซื้อ" : "บันทึกภาษีซื้อ";
  const std::weak_ptr<bool> alive = alive_;
  pushPosPage<PurchaseTaxFormResult>(this, [inputs, title] {
    auto* form = new PurchaseTaxFormDialog(inputs);
    auto* page = new PosFormPage(title, form);
    page->setObjectName("purchase-tax-form-page");
    return page;
  }).onComplete([this, alive, entry](const Future<std::optional<PurchaseTaxFormResult>>& answer) {
    // A page that is gone, an error, or a form closed without a result all end here. A saved entry
    // needs no step either, since saveDraft() has stored it already; only a remove request goes
    // on, and only for an entry that existed.
    if (!alive.lock() || answer.hasError() || !answer.get()) return;
    if (answer.get()->remove && entry) confirmDelete(*entry);
  });
}

// Checked and stored while the form is open, so a refusal keeps what was typed.
Future<bool> AdminPurchaseTaxPage::saveDraft(PurchaseTaxEntry draft, std::optional<PurchaseTaxEntry> existing,
                                             std::string newId) {
  const auto session = s_.shared.sessionProvider.value();
  // Asked again here, because the session may have ended since edit() opened the form.
  if (!session) co_return false;
  if (trimWhitespace(draft.supplierName).empty()) {
    notice("ใส่ชื่อผู้ขาย / ผู้ให้บริการ");
    co_return false;
  }
  // One non-zero amount is enough: 0, 0 and 350 passes, and so does a negative value. Only three
  // zeros are refused.
  if (std::abs(draft.amountExVat) == 0 && std::abs(draft.vatAmount) == 0 && std::abs(draft.amountNonVat) == 0) {
    notice("ใส่มูลค่าอย่างน้อยหนึ่งช่อง");
    co_return false;
  }
  PurchaseTaxEntry stored;
  if (existing) {
    stored = completedDraft(*existing, draft);
  } else {
    // Identity is set before completedDraft(), which carries it through untouched. An existing
    // entry brings its own id, shop and creation time instead.
    stored.id = newId;
    stored.storeId = session->storeId;
    stored.createdAt = s_.clock.now();
    stored = completedDraft(stored, draft);
  }
  // Taken before the await, as afterwards this may already be destroyed and alive_ with it.
  const std::weak_ptr<bool> alive = alive_;
  try {
    co_await s_.store().upsert(stored);
  } catch (...) {
    // The result goes back to the caller even when the page is gone; only the notice needs the
    // page.
    if (alive.lock()) notice("บันทึกภาษีซื้อไม่สำเร็จ กรุณาลองใหม่");
    co_return false;
  }
  if (alive.lock()) notice(existing ? "อัปเดตรายการแล้ว" : "บันทึกภาษีซื้อแล้ว");
  co_return true;
}

// The supplier name and id are copied out first, because entry is only a reference and the dialog
// answers after this call has returned.
void AdminPurchaseTaxPage::confirmDelete(const PurchaseTaxEntry& entry) {
  const std::weak_ptr<bool> alive = alive_;
  const QString supplier = qs(entry.supplierName);
  showFormDialog<bool>(this, [supplier] {
    auto* frame = new PosDialogFrame("ลบรายการภาษีซื้อ?", posWrappedLabel(supplier, 15, pos_colors::kInk));
    frame->setObjectName("purchase-tax-delete-dialog");
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    setFilledButtonColor(frame->addButton("ลบ", [] { return std::any(true); }), pos_colors::color(pos_colors::kError));
    return frame;
  }).onComplete([this, alive, id = entry.id](const Future<std::optional<bool>>& answer) {
    // Cancel answers false and a dismissed dialog answers nothing; value_or(false) treats both as
    // a no.
    if (!alive.lock() || answer.hasError() || !answer.get().value_or(false)) return;
    // Told only once the device holds the removal; a refusal says why.
    s_.store().remove(id).onComplete([this, alive](const Future<void>& removed) {
      if (!alive.lock()) return;
      notice(removed.hasError() ? qs(errorText(removed.exception())) : QString("ลบรายการแล้ว"));
    });
  });
}

Future<void> AdminPurchaseTaxPage::exportCsv() {
  // A snapshot taken before the save, so the number reported at the end is the number of rows
  // written, even if the list changed meanwhile.
  const std::vector<PurchaseTaxEntry> rows = filtered();
  if (rows.empty()) {
    notice("ไม่มีรายการภาษีซื้อที่ตรงกับตัวกรอง");
    co_return;
  }
  // Where no download function is supplied, the export ends without a word.
  if (!s_.files.download) co_return;
  const std::weak_ptr<bool> alive = alive_;
  const std::string name = "purchase-tax-" + s_.reports.reportPeriod().value().fileLabel() + ".csv";
  const std::optional<std::string> saved = co_await s_.files.download(name, PurchaseTaxCsv::exportEntries(rows));
  // A cancelled save shows nothing.
  if (saved && alive.lock()) notice(QString("Export ภาษีซื้อแล้ว %1 รายการ").arg(rows.size()));
}

}  // namespace tamberlo
