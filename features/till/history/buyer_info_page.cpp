/*
 * Collects the buyer details for a full tax invoice and closes with them and the chosen output:
 * slip, A4 or PDF. Typing a tax id or picking a listed buyer fills the form through applyBuyer,
 * from a buyer book that is loaded and topped up from past sales once the form is on screen.
 * PastBuyerSearchPage searches the same book on its own page and hands its pick back to the form.
 * Delayed work holds a weak copy of life_ to tell whether the form still exists.
 */
#include "features/till/history/buyer_info_page.hpp"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "features/till/history/tax_buyer_list.hpp"
#include "platform/async/background.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/sync/sale_queue.hpp"
#include "services/tax/tax_buyer_store.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

constexpr QRgb kHintGreen = 0xFF027A48;
constexpr const char* kTaxIdGuide = "พิมพ์เลขภาษีครบ — ถ้ามีในสมุดจะเติมชื่อ/ที่อยู่ให้";

QLineEdit* buyerField(const char* name, const QString& placeholder, const std::string& text) {
  auto* field = new QLineEdit(qs(text));
  field->setObjectName(name);
  field->setPlaceholderText(placeholder);
  field->setToolTip(placeholder);
  field->setMinimumHeight(42);
  return field;
}

// A field under its caption, which stays when the field is filled.
QWidget* captionedBuyerField(const QString& caption, QWidget* field) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  QLabel* label = posWrappedLabel(caption, 13, pos_colors::kSlate);
  // Derived from the field's own object name, so that must be set before the field is passed in:
  // "buyer-name" gives "buyer-name-caption".
  label->setObjectName(field->objectName() + "-caption");
  label->setBuddy(field);
  field->setAccessibleName(caption);
  column->addWidget(label);
  column->addWidget(field);
  return box;
}

// A search field with its "ล้าง" button.
QWidget* searchWithClear(QLineEdit* field) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(field, 1);
  auto* clear = makePosButton(PosButtonKind::text, "ล้าง");
  clear->setObjectName(field->objectName() + "-clear");
  clear->setVisible(!field->text().isEmpty());
  QObject::connect(clear, &QPushButton::clicked, field, &QLineEdit::clear);
  QObject::connect(field, &QLineEdit::textChanged, clear,
                   [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
  layout->addWidget(clear);
  return row;
}

// Keeps ASCII 0 to 9 only, so "12-34 5" becomes "12345" and Thai digits are dropped.
QString digitsOf(const QString& text) {
  QString digits;
  for (QChar c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

// The sales' buyers worth importing: those of the shop with a tax id.
std::vector<TaxInvoiceSaleBuyer> pastBuyers(const std::vector<SaleRow>& rows, const std::string& storeId) {
  std::vector<TaxInvoiceSaleBuyer> records;
  // Both sides of the comparison go through normalizePhone, so a store id written differently on a
  // sale can still match the shop.
  const std::string shop = normalizePhone(storeId);
  for (const SaleRow& sale : rows) {
    if (!sale || !sale->buyerTaxId || sale->buyerTaxId->empty() || normalizePhone(sale->storeId) != shop) continue;
    records.push_back({sale->buyerName, sale->buyerTaxId, sale->buyerAddress});
  }
  return records;
}

}  // namespace

BuyerInfoPage::BuyerInfoPage(BuyerInfoServices services, BuyerInfo initial, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll_);
  // Put in the scroll area on the turn after the form is shown. Pushing
  // restyles the whole tree under the application's style sheet, and a
  // scroll area holding it measures every wrapped Thai label again at each
  // step; the push and the form's first layout would then share one turn.
  content_ = new QWidget;
  auto* layout = new QVBoxLayout(content_);
  layout->setSpacing(8);
  layout->addWidget(posWrappedLabel("ลูกค้าเคยใช้บริการแล้ว → กดปุ่มค้นหา หรือพิมพ์ชื่อ/เลขภาษี แล้วแตะเลือก", 14, pos_colors::kSlate));
  pastBuyers_ = makePosButton(PosButtonKind::outlined, "ค้นหารายชื่อที่เคยใช้บริการแล้ว");
  pastBuyers_->setObjectName("buyer-past-search");
  connect(pastBuyers_, &QPushButton::clicked, this, [this] { openPastBuyerPicker(); });
  layout->addWidget(pastBuyers_);
  layout->addWidget(posWrappedLabel("ค้นหาผู้ขอใบกำกับเดิม", 13, pos_colors::kSlate));
  search_ = buyerField("buyer-search", "ชื่อบริษัท / เลขภาษี / เบอร์โทร", "");
  layout->addWidget(searchWithClear(search_));
  progress_ = new QProgressBar;
  // A range of 0 to 0 makes Qt draw a busy bar without a percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  progress_->hide();
  layout->addWidget(progress_);
  matchesBlock_ = new QWidget;
  auto* block = new QVBoxLayout(matchesBlock_);
  block->setContentsMargins(0, 0, 0, 0);
  matches_ = new TaxBuyerListModel(this);
  matchList_ = makeTaxBuyerList(matches_, [this](const TaxBuyer& buyer) { applyBuyer(buyer); });
  matchList_->setObjectName("buyer-matches");
  block->addWidget(matchList_);
  noMatch_ = posWrappedLabel("ไม่พบในสมุด — ลองชื่ออื่น หรือกรอกใหม่ด้านล่าง", 13, pos_colors::kSlate);
  block->addWidget(noMatch_);
  layout->addWidget(matchesBlock_);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  layout->addWidget(divider);
  layout->addWidget(posWrappedLabel("หรือกรอกใหม่ / แก้ก่อนพิมพ์หรือดาวน์โหลด", 13, pos_colors::kSlate));
  layout->addWidget(buildFields());
  // The starting values go in before textChanged is connected below, so they trigger no lookup
  // here. A tax id given at the start is looked up by bootDirectory, after the book has loaded.
  name_->setText(qs(initial.name));
  taxId_->setText(qs(initial.taxId));
  address_->setPlainText(qs(initial.address));
  branch_->setText(qs(initial.branch));
  phone_->setText(qs(initial.phone));
  layout->addStretch(1);

  connect(taxId_, &QLineEdit::textChanged, this, [this] { lookup(); });
  connect(search_, &QLineEdit::textChanged, this, [this] { refreshMatches(); });
  // The list follows changes of the book as well as typing, so buyers added by the import appear
  // without a new search.
  bindToLifetime(this, services_.book.listen([this] { refreshMatches(); }));
  refreshMatches();
}

// Dropping life_ first makes the weak copies held by posted steps expire. content_ has no parent
// until showEvent's first posted step hands it to the scroll area, which then owns it; a page
// destroyed before that has to delete it itself.
BuyerInfoPage::~BuyerInfoPage() {
  life_.reset();
  if (!scroll_->widget()) delete content_;
}

// Acts on the first show only. One later turn places the form and the turn after that starts the
// directory, so the fields are in place before loading begins. Each step checks life_ first, as
// the page can be gone by the time it runs.
void BuyerInfoPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  std::weak_ptr<bool> alive = life_;
  services_.scheduler.post([this, alive] {
    if (alive.expired()) return;
    scroll_->setWidget(content_);
    services_.scheduler.post([this, alive] {
      if (!alive.expired()) bootDirectory();
    });
  });
}

QWidget* BuyerInfoPage::buildFields() {
  auto* fields = new QWidget;
  auto* layout = new QVBoxLayout(fields);
  layout->setContentsMargins(0, 0, 0, 0);
  taxId_ = buyerField("buyer-tax-id", "", "");
  taxId_->setMaxLength(13);
  // The validator limits what is typed or pasted, not what setText puts in, so lookup still
  // filters the digits itself.
  taxId_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,13}"), taxId_));
  taxId_->setInputMethodHints(Qt::ImhDigitsOnly);
  layout->addWidget(captionedBuyerField("เลขประจำตัวผู้เสียภาษีอากร", taxId_));
  hint_ = posWrappedLabel(kTaxIdGuide, 12, pos_colors::kSlate);
  hint_->setObjectName("buyer-tax-hint");
  // Caps the hint at two lines of text plus 4 pixels, so a long buyer name in it cannot push the
  // fields down further.
  hint_->setMaximumHeight(hint_->fontMetrics().lineSpacing() * 2 + 4);
  layout->addWidget(hint_);
  name_ = buyerField("buyer-name", "", "");
  layout->addWidget(captionedBuyerField("ชื่อผู้ซื้อ / ชื่อบริษัท", name_));
  branch_ = buyerField("buyer-branch", "", "");
  layout->addWidget(captionedBuyerField("สาขา (เช่น สำนักงานใหญ่)", branch_));
  address_ = new QPlainTextEdit;
  address_->setObjectName("buyer-address");
  address_->setFixedHeight(address_->fontMetrics().lineSpacing() * 3 + 16);
  layout->addWidget(captionedBuyerField("ที่อยู่ผู้ซื้อ", address_));
  phone_ = buyerField("buyer-phone", "", "");
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // Enter in the last field counts as pressing the slip button.
  connect(phone_, &QLineEdit::returnPressed, this, [this] { submit(BuyerInvoiceAction::slip); });
  layout->addWidget(captionedBuyerField("เบอร์โทรผู้ซื้อ", phone_));
  layout->addWidget(posWrappedLabel("ใบกำกับภาษีเต็ม (ต้นฉบับ + สำเนา) · เลือกรูปแบบด้านล่าง", 13, pos_colors::kSlate));
  const std::pair<BuyerInvoiceAction, const char*> outputs[] = {{BuyerInvoiceAction::slip, "พิมพ์สลิป"},
                                                                {BuyerInvoiceAction::a4, "พิมพ์ A4"},
                                                                {BuyerInvoiceAction::pdf, "ดาวน์โหลด PDF"}};
  // Paired with outputs by index: both arrays need the same length and order.
  const char* names[] = {"buyer-output-slip", "buyer-output-a4", "buyer-output-pdf"};
  for (size_t i = 0; i < std::size(outputs); ++i) {
    auto* button = makePosButton(PosButtonKind::filled, outputs[i].second);
    button->setObjectName(names[i]);
    const BuyerInvoiceAction action = outputs[i].first;
    connect(button, &QPushButton::clicked, this, [this, action] { submit(action); });
    layout->addWidget(button);
  }
  auto* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("buyer-cancel");
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop();
  });
  layout->addWidget(cancel);
  return fields;
}

// Empty while the standing guide is shown; only the message about a found or picked buyer is
// returned.
QString BuyerInfoPage::hint() const { return hintText_.value_or(QString()); }

void BuyerInfoPage::setLoading(bool loading) {
  loading_ = loading;
  progress_->setVisible(loading);
  pastBuyers_->setEnabled(!loading);
}

// Runs once per page and not at all without a store id. The book is hydrated before past sales are
// imported into it. An error in any step skips the remaining ones, yet the lookup and the end of
// the loading state below still follow.
Future<void> BuyerInfoPage::bootDirectory() {
  if (booted_ || services_.storeId.empty()) co_return;
  booted_ = true;
  const std::weak_ptr<bool> alive = life_;
  const std::string storeId = services_.storeId;
  TaxBuyerStore& book = services_.book;
  setLoading(true);
  try {
    co_await book.hydrate();
    // The shop's sales are copied a slice a turn and sifted on a worker, so
    // a long history never holds the loop.
    const std::shared_ptr<std::vector<SaleRow>> rows = co_await services_.queue.receiptsInSlices();
    if (rows) {
      std::vector<TaxInvoiceSaleBuyer> records =
          co_await runInBackground(services_.scheduler, [rows, storeId] { return pastBuyers(*rows, storeId); });
      if (!records.empty()) co_await book.importFromSales(std::move(records), storeId);
    }
  } catch (...) {
    // The form stays usable with whatever the book holds.
  }
  // The page may have been closed during the waits above; its widgets are touched only if it still
  // exists.
  if (alive.expired()) co_return;
  // The tax id in the field is tried again, since the book may only now hold its buyer.
  lookup();
  setLoading(false);
  search_->setFocus();
}

// Runs on each change of the tax id. Nine digits only show the guide; from ten on the book is
// asked, and a match overwrites name, address, branch and phone. Without a match the fields keep
// their contents and only the hint goes back to the guide.
void BuyerInfoPage::lookup() {
  if (services_.storeId.empty()) return;
  const QString digits = digitsOf(taxId_->text());
  if (digits.size() >= 10) {
    if (const auto buyer = services_.book.byTaxId(services_.storeId, digits.toStdString())) {
      applyBuyer(*buyer, "พบในสมุดผู้ขอใบกำกับ · " + qs(buyer->name), true);
      return;
    }
  }
  hintText_.reset();
  hint_->setText(kTaxIdGuide);
  PosTheme::thai(QColor::fromRgba(pos_colors::kSlate), 12).applyTo(hint_);
}

// Replaces the buyer fields with the book's entry, blanks included. preserveTaxInput is set by
// lookup while the user is typing: the tax id, its cursor and the focus are then left alone.
void BuyerInfoPage::applyBuyer(const TaxBuyer& buyer, std::optional<QString> hint, bool preserveTaxInput) {
  if (!preserveTaxInput && taxId_->text() != qs(buyer.taxId)) {
    // Without the blocker, setText would run lookup, which could apply the buyer a second time and
    // replace the hint of a picked buyer with its own.
    const QSignalBlocker quiet(taxId_);
    taxId_->setText(qs(buyer.taxId));
    taxId_->setCursorPosition(taxId_->text().size());
  }
  name_->setText(qs(buyer.name));
  address_->setPlainText(qs(buyer.address));
  branch_->setText(qs(buyer.branch));
  phone_->setText(qs(buyer.phone));
  hintText_ = hint.value_or("เลือกจากรายการเดิม · " + qs(buyer.name));
  hint_->setText(*hintText_);
  PosTheme::thai(QColor::fromRgba(kHintGreen), 12, 600).applyTo(hint_);
  // Clearing a filled search runs refreshMatches, which replaces the rows of matches_, so buyer is
  // read in full before this.
  search_->clear();
  if (!preserveTaxInput && focusWidget()) focusWidget()->clearFocus();
}

// With nothing typed and nothing found the whole block is hidden; with text typed and nothing
// found it shows the no-match label. Otherwise the list shows at most kShownMatches rows.
void BuyerInfoPage::refreshMatches() {
  std::vector<TaxBuyer> found;
  if (!services_.storeId.empty()) found = services_.book.search(services_.storeId, search_->text().toStdString());
  const bool typed = !search_->text().trimmed().isEmpty();
  matchesBlock_->setVisible(typed || !found.empty());
  if (found.size() > static_cast<size_t>(kShownMatches)) found.resize(kShownMatches);
  noMatch_->setVisible(found.empty());
  matchList_->setVisible(!found.empty());
  // The height fits the rows exactly: three buyers take three row heights plus 4 pixels. It is
  // worked out before found is moved into the model.
  matchList_->setFixedHeight(static_cast<int>(found.size()) * TaxBuyerRowDelegate::kRowHeight + 4);
  matches_->setBuyers(std::move(found));
}

Future<void> BuyerInfoPage::openPastBuyerPicker() {
  const std::weak_ptr<bool> alive = life_;
  TaxBuyerStore& book = services_.book;
  const std::string storeId = services_.storeId;
  const std::optional<TaxBuyer> buyer =
      co_await pushPosForm<TaxBuyer>(this, "รายชื่อที่เคยใช้บริการแล้ว", new PastBuyerSearchPage(book, storeId));
  // No buyer means the picker was closed without a choice, and the form stays as it was.
  if (!buyer || alive.expired()) co_return;
  applyBuyer(*buyer, "เลือกจากรายการเดิม · " + qs(buyer->name));
}

// Passes the fields on as typed, untrimmed and possibly empty. The result travels as a std::any
// holding a BuyerInfo, so whoever opened the page must read it back as that type.
void BuyerInfoPage::submit(BuyerInvoiceAction action) {
  const BuyerInfo info{.name = name_->text().toStdString(),
                       .taxId = taxId_->text().toStdString(),
                       .address = address_->toPlainText().toStdString(),
                       .branch = branch_->text().toStdString(),
                       .phone = phone_->text().toStdString(),
                       .action = action};
  if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(std::any(info));
}

PastBuyerSearchPage::PastBuyerSearchPage(TaxBuyerStore& book, std::string storeId, QWidget* parent)
    : QWidget(parent), book_(book), storeId_(std::move(storeId)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(posWrappedLabel("ค้นหา", 13, pos_colors::kSlate));
  search_ = buyerField("past-buyer-search", "ชื่อบริษัท / เลขภาษี / เบอร์โทร", "");
  layout->addWidget(searchWithClear(search_));
  model_ = new TaxBuyerListModel(this);
  // The tapped row closes the page with a TaxBuyer, the type openPastBuyerPicker waits for.
  QListView* list = makeTaxBuyerList(model_, [this](const TaxBuyer& buyer) {
    if (PosNavigator* navigator = PosNavigator::of(this)) navigator->pop(std::any(buyer));
  });
  list->setObjectName("past-buyer-list");
  layout->addWidget(list, 1);
  empty_ = posWrappedLabel("", 14, pos_colors::kSlate);
  empty_->setObjectName("past-buyer-empty");
  layout->addWidget(empty_);
  connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
  bindToLifetime(this, book_.listen([this] { refresh(); }));
  refresh();
  search_->setFocus();
}

// Unlike the form's short list, this one shows every buyer the book returns. When there are none,
// the text tells an empty search (no names stored yet) from a typed one without a match.
void PastBuyerSearchPage::refresh() {
  std::vector<TaxBuyer> found;
  if (!storeId_.empty()) found = book_.search(storeId_, search_->text().toStdString());
  empty_->setVisible(found.empty());
  empty_->setText(search_->text().trimmed().isEmpty() ? "ยังไม่มีรายชื่อในเครื่องนี้ — กรอกใหม่ในหน้าก่อนหน้า" : "ไม่พบรายชื่อที่ตรงกัน");
  model_->setBuyers(std::move(found));
}

}  // namespace tamberlo
