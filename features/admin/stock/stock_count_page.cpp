/*
 * Runs the stock count page: it lists products as cards, takes typed counts, costs and prices into
 * one sheet, and shares them as a draft through the counts service. Edits enter through editField,
 * wait in locallyEdited_ and go out in delayed pushes, while pulls merge the shared draft back and
 * rebuild the list. Saving collects the typed lines, asks for confirmation and drops from the
 * sheet what was applied. The page can close during a wait, so code that resumes checks alive_
 * before it touches a member. Widgets are built in stages, which is why several methods test for
 * null pointers.
 */
#include "features/admin/stock/stock_count_page.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "features/admin/stock/stock_catalog_rows.hpp"
#include "features/admin/stock/stock_count_card.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/stock/stock_count_service.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/lazy_row_list.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_card.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/scan/barcode_search_button.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kStockCountStatusTint = 0xFFEEF4FF;

// Names compared in lower case, plain character-code order.
std::string stockCountSortKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    // Only A to Z are changed, so the bytes of multi-byte UTF-8 characters stay whole. Without
    // this "Zinc" would sort before "apple", because capitals have the lower codes.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

std::vector<std::string> idsByName(std::vector<std::pair<std::string, std::string>> keyed) {
  // A stable sort keeps products with equal names in the order they came in, so the list does not
  // shuffle between sorts.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> ids;
  ids.reserve(keyed.size());
  for (auto& [key, id] : keyed) ids.push_back(std::move(id));
  return ids;
}

}  // namespace

// Holds the widgets that must exist before the base class is constructed, so that the delegated
// constructor can both pass them to the base and keep the buttons.
struct StockCountPage::Parts {
  QWidget* appBar = nullptr;
  QWidget* body = nullptr;
  QToolButton* pull = nullptr;
  QToolButton* exportButton = nullptr;
};

// Runs before the page's base and members exist, so it works from the services argument alone.
StockCountPage::Parts StockCountPage::buildParts(const StockCountPageServices& services) {
  Parts parts;
  parts.pull =
      makePosIconButton(materialIcon(MaterialIcon("sync"), pos_colors::color(pos_colors::kInk)), "ดึงร่างจากเครื่องอื่น");
  parts.pull->setObjectName("stockCountPull");
  parts.exportButton =
      makePosIconButton(materialIcon(MaterialIcon("download"), pos_colors::color(pos_colors::kInk)), "Export");
  parts.exportButton->setObjectName("stockCountExport");
  parts.appBar = new PosChromeAppBar(kTitle, {.onBack = services.back, .actions = {parts.pull, parts.exportButton}});
  parts.body = new QWidget;
  return parts;
}

// services is copied here rather than moved: buildParts reads it in the same argument list, and
// the order in which arguments are evaluated is not fixed.
StockCountPage::StockCountPage(StockCountPageServices services, QWidget* parent)
    : StockCountPage(services, buildParts(services), parent) {}

// sheet_ is built from services_, not from the parameter, which has been moved from by then.
// services_ must therefore be declared ahead of sheet_.
StockCountPage::StockCountPage(StockCountPageServices services, Parts parts, QWidget* parent)
    : PosWorkspace(parts.appBar, parts.body, parent),
      services_(std::move(services)),
      sheet_(services_.shared.catalog.catalogIndexProvider(), services_.ledger),
      pull_(parts.pull),
      export_(parts.exportButton) {
  auto* layout = new QVBoxLayout(parts.body);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(8);
  // The page opens over three turns: the frame with its app bar, which the
  // navigator's push restyles; then the search and status; then the chips,
  // list and save button. In one turn all of it is laid out and styled at once.
  std::weak_ptr<bool> alive = alive_;
  services_.scheduler.post([this, alive, layout] {
    // The posted call may run after the page has closed. The lock fails once the flag is gone, and
    // the flag itself turns false as soon as the destructor starts.
    if (auto open = alive.lock(); !open || !*open) return;
    // Must come before buildLower, whose first rebuild reads search_ and whose draft loading
    // writes to status_.
    buildUpper(layout);
    services_.scheduler.post([this, alive, layout] {
      if (auto open = alive.lock(); open && *open) buildLower(layout);
    });
  });
}

void StockCountPage::buildUpper(QVBoxLayout* layout) {
  search_ = new QLineEdit;
  search_->setObjectName("stockCountSearch");
  search_->setPlaceholderText("ค้นหาชื่อ / บาร์โค้ด หรือยิงบาร์โค้ดแล้วกด Enter");
  search_->setClearButtonEnabled(true);
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon("search", pos_colors::color(pos_colors::kSlate), 20), QLineEdit::LeadingPosition);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(search_, 1);
  // A camera scan goes where a wedge scan's Enter goes.
  auto* scan = new BarcodeSearchButton([this](const std::string& code) { scanProduct(code); });
  scan->setObjectName("stockCountCameraScan");
  searchRow->addWidget(scan);
  layout->addLayout(searchRow);
  // textChanged also fires for clear and setText, so scanProduct and setScannedOnly update the
  // list through it. Until buildLower has made the list, rebuild returns at once.
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
  connect(search_, &QLineEdit::returnPressed, this, [this] { scanProduct(search_->text().toStdString()); });

  // Painted, not styled: a style sheet here restyles the box at every push.
  auto* statusBox = new PosCard(kStockCountStatusTint, kStockCountStatusTint, 8);
  statusBox->setObjectName("stockCountStatusBox");
  auto* statusLayout = new QHBoxLayout(statusBox);
  statusLayout->setContentsMargins(10, 6, 10, 6);
  status_ = posWrappedLabel(kDefaultStatus, 13, pos_colors::kSlate);
  status_->setObjectName("stockCountStatus");
  statusLayout->addWidget(status_);
  layout->addWidget(statusBox);

  // With the focus here, a wedge scanner's keystrokes land in the search box without a tap.
  search_->setFocus();
}

void StockCountPage::buildLower(QVBoxLayout* layout) {
  auto* chipRow = new QWidget;
  auto* chips = new WrapLayout(chipRow, 6, 6);
  scannedChip_ = new PosChip("");
  scannedChip_->setCheckable(true);
  scannedChip_->setObjectName("stockCountScannedOnly");
  connect(scannedChip_, &QAbstractButton::clicked, this, [this] { setScannedOnly(!scannedOnly_); });
  chips->addWidget(scannedChip_);
  for (const StockCountFilter filter : {StockCountFilter::all, StockCountFilter::counted, StockCountFilter::variance}) {
    auto* chip = new PosChip("");
    chip->setCheckable(true);
    chip->setObjectName(QString("stockCountFilter%1").arg(static_cast<int>(filter)));
    // A tap toggles a checkable chip by itself, even the one already chosen. The rebuild that
    // follows sets the checked state again from filter_, so one filter stays marked.
    connect(chip, &QAbstractButton::clicked, this, [this, filter] { setFilter(filter); });
    filterChips_.push_back(chip);
    chips->addWidget(chip);
  }
  layout->addWidget(chipRow);

  // The narrow height is the starting value; the rule below replaces it by width, giving 222 at
  // 719 px and 132 at 720 px.
  list_ = new LazyRowList(StockCountCard::rowHeight(false), [this](int row) { return buildCard(row); });
  list_->setObjectName("stockCountList");
  list_->setRowHeightRule([](int width) { return StockCountCard::rowHeight(width >= StockCountCard::kWideFrom); });
  empty_ = posWrappedLabel("", 15, pos_colors::kSlate);
  empty_->setAlignment(Qt::AlignCenter);
  // Put in place empty, then filled: a filled stack is laid out twice.
  listStack_ = new QStackedWidget;
  layout->addWidget(listStack_, 1);
  listStack_->addWidget(list_);
  listStack_->addWidget(empty_);

  save_ = makePosButton(PosButtonKind::filled, "");
  save_->setObjectName("stockCountSave");
  save_->setMinimumHeight(48);
  layout->addWidget(save_);
  connect(save_, &QPushButton::clicked, this, [this] { apply(); });
  connect(pull_, &QToolButton::clicked, this, [this] { pullDraft(false); });
  connect(export_, &QToolButton::clicked, this, [this] { exportSheet(); });

  // Subscribed after the widgets exist, since a catalog change runs a rebuild that uses the list,
  // the stack and the save button.
  bindToLifetime(this, services_.shared.catalog.catalogRevisionProvider.listen([this](const auto&) { rebuild(); }));
  // The list is shown from the catalog first; the shared draft is merged in when its read
  // completes, and the repeating refresh is armed last.
  rebuild();
  bootstrapDraft();
  armRefresh();
}

QWidget* StockCountPage::buildCard(int row) {
  // The row number is looked up in ids_, so ids_ must already hold the list being shown. Passing
  // the viewport's width test lets the card start in the right arrangement instead of switching at
  // its first resize.
  return new StockCountCard(services_.shared.catalog.catalogIndexProvider(), sheet_, (*ids_)[static_cast<size_t>(row)],
                            list_->viewport()->width() >= StockCountCard::kWideFrom,
                            [this](const std::string& productId, StockCountCard::Field field, const QString& text) {
                              editField(productId, field, text.toStdString());
                            });
}

// Finds a card among the rows built at the moment; a product scrolled out of view gives null,
// which callers must allow for. The cast holds because buildCard creates nothing but
// StockCountCard.
StockCountCard* StockCountPage::cardOf(const std::string& productId) const {
  if (list_ == nullptr) return nullptr;
  StockCountCard* found = nullptr;
  list_->forEachBuiltRow([&](int, QWidget* widget) {
    auto* card = static_cast<StockCountCard*>(widget);
    if (card->productId() == productId) found = card;
  });
  return found;
}

StockCountPage::~StockCountPage() {
  *alive_ = false;
  // The flag is already false here, so callbacks and coroutines that resume later leave the page
  // alone. The final push still collects its lines below, while the sheet and the list exist.
  writeTimer_.cancel();
  refreshTimer_.cancel();
  // What was typed in the last moments still reaches the draft.
  pushLines();
}

// Empty when there is no session. pullDraft and takeTypedLines read that as having no shop to
// share with and do nothing.
std::string StockCountPage::storeId() const {
  const auto& session = services_.shared.sessionProvider.value();
  return session ? session->storeId : std::string();
}

std::string StockCountPage::actor() const {
  const auto& session = services_.shared.sessionProvider.value();
  if (!session) return "เครื่องนี้";
  // A staff name of only spaces counts as missing, and the line is then credited to the store's
  // name.
  const std::string staff = trimWhitespace(session->staffName);
  return staff.empty() ? session->storeName : staff;
}

void StockCountPage::notice(const QString& text) {
  // Without a messenger for this page the text is dropped.
  if (auto messenger = PosNotice::maybeOf(this)) messenger->showSnackBar(SnackBar::plain(text));
}

// Before buildUpper has run there is no label yet, so the default text is returned.
QString StockCountPage::statusText() const { return status_ ? status_->text() : QString(kDefaultStatus); }

// Uses status_ without a test, so it may be called only after buildUpper. An empty text shows the
// default, while statusText_ keeps the empty string.
void StockCountPage::setStatus(const std::string& text) {
  statusText_ = text;
  status_->setText(text.empty() ? QString(kDefaultStatus) : qs(text));
}

// ---- list ----

std::vector<std::string> StockCountPage::sortedByName(std::vector<std::string> ids) const {
  const CatalogIndex& index = services_.shared.catalog.catalogIndexProvider();
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(ids.size());
  for (std::string& id : ids) {
    // Ids that are not in the index are dropped here, so the result can be shorter than the input.
    if (const Product* product = index.byId(id)) keyed.emplace_back(stockCountSortKey(product->name), std::move(id));
  }
  return idsByName(std::move(keyed));
}

// Sorts the whole catalog by name away from the event loop and then rebuilds. One sort runs at a
// time; a request made during a sort returns at once, and the closing rebuild finds out whether
// another is needed.
Future<void> StockCountPage::sortAllOffLoop() {
  if (sorting_) co_return;
  sorting_ = true;
  // Taken before the names are gathered. If the sort starts at revision 7 and the catalog moves to
  // 8 meanwhile, the result is stored as 7, and the rebuild at the end sees the mismatch and sorts
  // again.
  const int64_t revision = services_.shared.catalog.catalogRevisionProvider.value();
  std::weak_ptr<bool> alive = alive_;
  Scheduler& scheduler = services_.scheduler;
  // The names are gathered a slice per turn, sorted on a worker, and the
  // list a sort replaces is freed on one.
  Future<std::shared_ptr<const StockCatalogRows>> gathering =
      gatherStockCatalogRows(scheduler, services_.shared.catalog.catalogIndexProvider(), services_.ledger);
  Ids sorted;
  try {
    const std::shared_ptr<const StockCatalogRows> rows = co_await gathering;
    // The worker holds the rows by shared pointer and does not capture the page, which may close
    // while it runs.
    Future<Ids> sorting = runInBackground(scheduler, [&scheduler, rows]() -> Ids {
      std::vector<std::pair<std::string, std::string>> keyed;
      keyed.reserve(rows->size());
      for (size_t i = 0; i < rows->size(); ++i) {
        keyed.emplace_back(stockCountSortKey(std::string(rows->name(i))), std::string(rows->id(i)));
      }
      return freedOffLoop(scheduler, idsByName(std::move(keyed)));
    });
    sorted = co_await sorting;
  } catch (...) {
  }
  // A failed gather or sort also arrives here, with sorted still null, so the previous order is
  // kept. The page is checked before sorting_ or any other member is touched.
  if (alive.expired() || !*alive.lock()) co_return;
  sorting_ = false;
  if (sorted) {
    sortedAll_ = std::move(sorted);
    sortedRevision_ = revision;
  }
  rebuild();
}

// Chooses the rows to show. With no search text and scanned-only off it is the sorted catalog; in
// scanned-only mode it is the scanned products followed by any search matches; otherwise it is the
// matches sorted by name. The filter applies in each case.
StockCountPage::Ids StockCountPage::items() {
  const CatalogIndex& index = services_.shared.catalog.catalogIndexProvider();
  const std::string text = trimWhitespace(search_->text().toStdString());
  if (!scannedOnly_ && text.empty()) {
    const int64_t revision = services_.shared.catalog.catalogRevisionProvider.value();
    if (!sortedAll_ || sortedRevision_ != revision) sortAllOffLoop();
    // The previous order stands in until the new one is swapped in; the
    // whole list is shared with the model, never copied.
    if (!sortedAll_) return std::make_shared<const std::vector<std::string>>();
    // Returning the same pointer lets rebuild recognise an unchanged list without comparing its
    // ids.
    if (filter_ == StockCountFilter::all) return sortedAll_;
    std::vector<std::string> kept;
    for (const std::string& id : *sortedAll_) {
      if (sheet_.passes(id, filter_)) kept.push_back(id);
    }
    return std::make_shared<const std::vector<std::string>>(std::move(kept));
  }
  std::vector<std::string> ids;
  if (scannedOnly_) {
    std::unordered_set<std::string> listed;
    const auto& scanned = sheet_.scannedIds();
    // Walks backwards so the latest scan comes first, and keeps the first sight of an id: scans of
    // milk, rice, milk list milk, then rice. Products no longer in the index are passed over.
    for (auto it = scanned.rbegin(); it != scanned.rend(); ++it) {
      if (index.byId(*it) != nullptr && listed.insert(*it).second) ids.push_back(*it);
    }
    // The text does not narrow the scanned products; it adds matches below them, leaving out those
    // already listed.
    if (!text.empty()) {
      for (const Product& product : index.search(text, kSearchLimit)) {
        if (listed.insert(product.id).second) ids.push_back(product.id);
      }
    }
  } else {
    // The limit cuts the matches before they are sorted and filtered, so the name order covers
    // just those the search returned.
    for (const Product& product : index.search(text, kSearchLimit)) ids.push_back(product.id);
    ids = sortedByName(std::move(ids));
  }
  return std::make_shared<const std::vector<std::string>>(sheet_.filtered(std::move(ids), filter_));
}

void StockCountPage::rebuild() {
  if (list_ == nullptr) return;
  Ids ids = items();
  // Equal pointers settle it cheaply; lists built separately are compared by content. Replacing
  // the rows only on a real change keeps the cards in view, and a field being typed in,
  // undisturbed.
  if (ids != ids_ && *ids != *ids_) {
    showCards(std::move(ids));
  } else {
    // The same rows: the cards in view take the new values in place.
    list_->forEachBuiltRow([](int, QWidget* widget) {
      auto* card = static_cast<StockCountCard*>(widget);
      card->refresh();
      card->syncFields();
    });
  }
  // Reads ids_, because the local ids may have been moved into showCards.
  const bool empty = ids_->empty();
  empty_->setText(scannedOnly_ ? "ค้นหาหรือยิงบาร์โค้ดเพื่อเพิ่มสินค้าที่ต้องการนับ" : "ไม่พบสินค้า");
  // The indexes follow the order in which buildLower filled the stack: 0 is the list, 1 the empty
  // text.
  listStack_->setCurrentIndex(empty ? 1 : 0);
  updateChrome();
}

void StockCountPage::updateChrome() {
  if (save_ == nullptr) return;
  scannedChip_->label()->setText(QString("เฉพาะที่สแกน (%1)").arg(sheet_.scannedIds().size()));
  scannedChip_->setChecked(scannedOnly_);
  // These labels must stay in the order in which buildLower added the chips, and that order must
  // match the filter's numeric values, since the checked test compares the two.
  const QString labels[] = {"ทั้งหมด", QString("นับแล้ว (%1)").arg(sheet_.counted().size()),
                            QString("มีส่วนต่าง (%1)").arg(sheet_.varianceCount())};
  for (size_t i = 0; i < filterChips_.size(); ++i) {
    filterChips_[i]->label()->setText(labels[i]);
    filterChips_[i]->setChecked(static_cast<int>(filter_) == static_cast<int>(i));
  }
  // The button is busy from the first tap, but reads as saving only once the
  // count has been confirmed.
  save_->setText(savingConfirmed_ ? "กำลังบันทึก…" : QString("บันทึก (%1)").arg(sheet_.editCount()));
  save_->setEnabled(!saving_ && sheet_.hasEdits());
  pull_->setEnabled(!pullShown_);
  // While a pull runs its dots stand where the icon was.
  pull_->setIcon(pullShown_ ? QIcon() : materialIcon(MaterialIcon("sync"), pos_colors::color(pos_colors::kInk)));
  pull_->setText(pullShown_ ? "…" : "");
}

void StockCountPage::setScannedOnly(bool on) {
  // Set before the search is cleared, because clearing a non-empty box triggers a rebuild straight
  // away. The rebuild below covers a box that was already empty.
  scannedOnly_ = on;
  if (search_ != nullptr) search_->clear();
  rebuild();
}

void StockCountPage::setFilter(StockCountFilter filter) {
  filter_ = filter;
  rebuild();
}

void StockCountPage::scanProduct(const std::string& code) {
  if (search_ == nullptr) return;
  const CatalogIndex& index = services_.shared.catalog.catalogIndexProvider();
  const std::string trimmedCode = trimWhitespace(code);
  // An exact barcode match adds the product to the scanned ones and empties the box for the next
  // scan. Any other code stays in the box as a search, with a notice when that finds nothing
  // either.
  if (const Product* product = index.byBarcode(trimmedCode); product != nullptr && !trimmedCode.empty()) {
    // Added before the box is cleared, so the rebuild set off by clearing already includes it.
    // After a camera scan the box may have been empty, and then only the explicit rebuild runs.
    sheet_.addScanned(product->id);
    search_->clear();
    search_->setFocus();
    rebuild();
    return;
  }
  search_->setText(qs(trimmedCode));
  if (trimmedCode.empty() || index.search(trimmedCode, 1).empty()) notice("ไม่พบสินค้าสำหรับบาร์โค้ดนี้");
}

void StockCountPage::editField(const std::string& productId, StockCountCard::Field field, const std::string& text) {
  bool accepted = false;
  if (field == StockCountCard::counted) accepted = sheet_.setCounted(productId, text);
  if (field == StockCountCard::cost) accepted = sheet_.setCost(productId, text);
  if (field == StockCountCard::price) accepted = sheet_.setPrice(productId, text);
  // Text the sheet refuses changes nothing and schedules no write.
  if (!accepted) return;
  schedulePushLine(productId);
  // The field being typed in keeps its text; the rest of the card follows.
  if (StockCountCard* card = cardOf(productId)) {
    card->refresh();
    card->syncFields(true);
  }
  // The list is not rebuilt here, so a row being edited stays in place under the counted and
  // variance filters even if it no longer passes, until something else rebuilds.
  updateChrome();
}

void StockCountPage::showCards(Ids ids) {
  // A field being typed in keeps the focus when its product stays in view.
  std::optional<std::pair<std::string, int>> typing;
  // The product id and field are remembered, not the card, since showing the new rows may replace
  // the widgets.
  list_->forEachBuiltRow([&](int, QWidget* widget) {
    auto* card = static_cast<StockCountCard*>(widget);
    for (const StockCountCard::Field field : {StockCountCard::counted, StockCountCard::cost, StockCountCard::price}) {
      if (card->field(field)->hasFocus()) typing = {{card->productId(), field}};
    }
  });
  // Must be set before showRows, because buildCard reads ids_ to make the cards.
  ids_ = std::move(ids);
  list_->showRows(static_cast<int>(ids_->size()));
  if (!typing) return;
  if (StockCountCard* card = cardOf(typing->first)) {
    card->field(static_cast<StockCountCard::Field>(typing->second))->setFocus();
  }
}

// ---- draft sharing ----

void StockCountPage::armRefresh() {
  std::weak_ptr<bool> alive = alive_;
  // The timer runs once, so the callback arms it again. If a pull is still running at that moment,
  // pullDraft skips this turn.
  refreshTimer_ = services_.scheduler.after(kRefreshEvery, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    pullDraft(true);
    armRefresh();
  });
}

Future<void> StockCountPage::bootstrapDraft() {
  // Copied before the wait, so the check below uses the shop that was read even if the session
  // changes.
  const std::string shop = storeId();
  std::weak_ptr<bool> alive = alive_;
  const StockCountDraftRead read = co_await services_.counts.read(shop, false);
  if (alive.expired() || !*alive.lock()) co_return;
  // Merged before the status is set, since the status reports the sheet's edit count after the
  // merge.
  applyDraft(read.draft, read.marks);
  if (!shop.empty()) {
    setStatus(sheet_.editCount() < 1 ? kDefaultStatus
                                     : "แชร์ร่าง " + std::to_string(sheet_.editCount()) + " รายการข้ามเครื่องแล้ว");
  }
  co_await pullDraft(true);
}

// Starts a pull unless there is no shop or one is already running; in both cases the caller gets a
// finished future and does not wait for the running pull. currentPull_ is kept so that a save can
// be handed a pull in progress.
Future<void> StockCountPage::pullDraft(bool silent) {
  if (storeId().empty() || pullRunning_) return Future<void>::done();
  currentPull_ = runPull(silent);
  return currentPull_;
}

Future<void> StockCountPage::runPull(bool silent) {
  const std::string shop = storeId();
  std::weak_ptr<bool> alive = alive_;
  pullRunning_ = true;
  // A silent pull blocks a second one through pullRunning_ but leaves the button unchanged.
  pullShown_ = !silent;
  updateChrome();
  const StockCountDraftRead read = co_await services_.counts.read(shop, true);
  if (alive.expired() || !*alive.lock()) co_return;
  pullRunning_ = false;
  pullShown_ = false;
  if (!read.ok) {
    // A failed silent pull leaves the status as it was, so the timer does not replace it with
    // error texts.
    if (!silent) setStatus(read.message);
  } else {
    applyDraft(read.draft, read.marks);
    setStatus(read.draft.empty() ? kDefaultStatus
                                 : "ร่างร่วม " + std::to_string(read.draft.size()) + " รายการ · ดึงล่าสุดแล้ว");
  }
  updateChrome();
}

void StockCountPage::applyDraft(const StockCountDraft& draft, const StockCountAppliedMarks& marks) {
  // What a save applied leaves this page too, unless typed here since.
  sheet_.dropApplied(marks, locallyEdited_);
  for (const std::string& productId : sheet_.applyDraftLines(draft, locallyEdited_)) sheet_.addScanned(productId);
  rebuild();
}

// Marks the product as typed here and restarts the delay, so a run of keystrokes ends in one push.
// The serial identifies this edit for markWritten.
void StockCountPage::schedulePushLine(const std::string& productId) {
  locallyEdited_.insert(productId);
  editSerial_[productId] = ++nextSerial_;
  writeTimer_.cancel();
  std::weak_ptr<bool> alive = alive_;
  writeTimer_ = services_.scheduler.after(kWriteDelay, [this, alive] {
    if (alive.expired() || !*alive.lock()) return;
    pushLines();
  });
}

// Collects a line for each locally edited product, all with one time and one name, and notes the
// serial it was taken at. locallyEdited_ is left alone until markWritten, so lines still in
// transit count as local.
StockCountPage::TypedLines StockCountPage::takeTypedLines() {
  TypedLines typed;
  if (storeId().empty()) return typed;
  const std::string by = actor();
  const DateTime at = services_.clock.now();
  for (const std::string& productId : locallyEdited_) {
    sheet_.setLineAt(productId, at);
    sheet_.setCountedBy(productId, by);
    typed.serials.emplace_back(productId, editSerial_[productId]);
    // An empty line removes the product's line from the draft.
    typed.lines.push_back(sheet_.lineOf(productId, by, at));
    // The line now has a new counted-by name, which a card in view has to show.
    if (StockCountCard* card = cardOf(productId)) card->refresh();
  }
  return typed;
}

// Say a line is taken at serial 5 and the user types again, making it 6. When the write ends 5 no
// longer matches, so the product stays in locallyEdited_ and the later push sends the new value.
void StockCountPage::markWritten(const TypedLines& typed) {
  // An edit since keeps its line local.
  for (const auto& [productId, serial] : typed.serials) {
    if (editSerial_[productId] == serial) locallyEdited_.erase(productId);
  }
}

Future<void> StockCountPage::pushLines() {
  // Kept as a local value, so the serials are still there after the wait.
  TypedLines typed = takeTypedLines();
  if (typed.lines.empty()) co_return;
  std::weak_ptr<bool> alive = alive_;
  co_await services_.counts.push(storeId(), typed.lines);
  if (alive.expired() || !*alive.lock()) co_return;
  markWritten(typed);
}

// ---- save ----

void StockCountPage::apply() {
  // Busy from the first tap: a second one never runs a second save.
  if (saving_) return;
  if (!sheet_.hasEdits()) {
    notice("ยังไม่ได้แก้สต็อกหรือราคา");
    return;
  }
  // Set before the save starts, and updateChrome disables the button, so the page is already busy
  // while the dialog is open.
  saving_ = true;
  updateChrome();
  runApply();
}

Future<bool> StockCountPage::confirmSave() {
  const QString text = QString("จะอัปเดต %1 รายการจากร่างร่วมทุกเครื่อง (สต็อก / ต้นทุน / ราคาขาย) แล้วล้างร่าง — ดำเนินการต่อ?")
                           .arg(sheet_.editCount());
  const std::optional<bool> answer = co_await showFormDialog<bool>(this, [text]() -> QWidget* {
    auto* frame = new PosDialogFrame("บันทึกการนับสต็อก", posWrappedLabel(text, 15, pos_colors::kInk));
    frame->addButton("ยกเลิก", [] { return std::any(false); });
    QPushButton* save = frame->addButton("บันทึก", [] { return std::any(true); });
    save->setObjectName("stockCountConfirm");
    setPosButtonDanger(save);
    return frame;
  });
  // A dialog closed without an answer counts as a refusal.
  co_return answer.value_or(false);
}

// Hands the save its data and three callbacks, then tidies the sheet by the result. showPulled and
// confirm test open first, because the page can close while the save goes on.
Future<void> StockCountPage::runApply() {
  std::weak_ptr<bool> alive = alive_;
  auto open = [alive] { return !alive.expired() && *alive.lock(); };
  // Taken before anything is awaited; the serials let markWritten leave alone what is typed during
  // the save.
  const TypedLines typed = takeTypedLines();
  // The save holds what it needs itself: the page may close meanwhile.
  Future<StockCountSaveResult> saving = services_.counts.save(
      {.storeId = storeId(),
       .typed = typed.lines,
       .running = currentPull_,
       .showPulled =
           [this, open](const StockCountDraftRead& read) {
             if (!open() || !read.ok) return;
             applyDraft(read.draft, read.marks);
             setStatus(read.draft.empty() ? kDefaultStatus
                                          : "ร่างร่วม " + std::to_string(read.draft.size()) + " รายการ · ดึงล่าสุดแล้ว");
             updateChrome();
           },
       .confirm = [this, open]() -> Future<bool> {
         if (!open()) return Future<bool>::value(false);
         // The page may close while the dialog is up, so a yes counts only if it is still open
         // afterwards.
         return confirmSave().then([this, open](bool confirmed) {
           if (confirmed && open()) {
             savingConfirmed_ = true;
             updateChrome();
           }
           return confirmed && open();
         });
       },
       .entries =
           [this](DateTime now) {
             std::vector<StockCountEntry> entries;
             // Read from the sheet when the callback runs, not when the save is set up, so lines
             // merged by showPulled before then are included.
             for (const std::string& productId : sheet_.editedIds()) {
               entries.push_back(sheet_.entryOf(productId, now));
             }
             return entries;
           }});
  const StockCountSaveResult saved = co_await saving;
  if (!open()) co_return;
  // Done before the confirmed test, so the typed lines count as written after a refused dialog
  // too.
  markWritten(typed);
  saving_ = false;
  savingConfirmed_ = false;
  if (!saved.confirmed) {
    updateChrome();
    co_return;
  }
  // Lines typed or pulled since the collection stay.
  for (const StockCountDraftLine& line : saved.applied.applied) {
    if (locallyEdited_.contains(line.productId)) continue;
    const std::optional<DateTime> at = sheet_.lineAt(line.productId);
    // If the applied line is from 10:00 and the sheet's from 10:02, the newer one stays; with
    // equal times, or none in the sheet, the product is forgotten.
    if (at && at->isAfter(line.at)) continue;
    sheet_.forget(line.productId);
  }
  setStatus("บันทึกแล้ว · ล้างร่างร่วมทุกเครื่องแล้ว");
  rebuild();
  // The notice gives the number of applied lines on success and the refusal text otherwise.
  notice(saved.applied.ok() ? QString("บันทึกแล้ว %1 รายการ").arg(saved.applied.applied.size())
                            : qs(saved.applied.refusal));
}

// ---- export ----

void StockCountPage::exportSheet() {
  const CatalogIndex& index = services_.shared.catalog.catalogIndexProvider();
  std::vector<std::pair<std::string, const Product*>> keyed;
  keyed.reserve(index.length());
  // Goes through the whole catalog, whatever the search or filter shows. The pointers refer into
  // the index and are used up by exportCsv before this method returns.
  for (const Product& product : index.products()) keyed.emplace_back(stockCountSortKey(product.name), &product);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Product*> sorted;
  sorted.reserve(keyed.size());
  for (const auto& [key, product] : keyed) sorted.push_back(product);
  const std::string text = sheet_.exportCsv(sorted);
  if (!services_.files.download) return;
  std::weak_ptr<bool> alive = alive_;
  services_.files.download("stock_count.csv", text)
      .onComplete([this, alive](const Future<std::optional<std::string>>& saved) {
        // hasError is tested before get. A download that ends without a value gives no notice, so
        // success is announced only when there is a result.
        if (alive.expired() || !*alive.lock() || saved.hasError() || !saved.get()) return;
        notice("Export ใบนับสต็อกแล้ว");
      });
}

}  // namespace tamberlo
