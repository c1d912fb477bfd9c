/*
 * Runs the till's sales history page. A change of the list or session builds an index, which leads
 * to a query, a scan in slices and at last the model, the counts and the net total; a change of
 * period, kind or search text joins in at the query. The widgets are made over several scheduler
 * turns, so the update methods return early or skip parts not yet there. Posted steps and
 * background results watch a weak pointer to alive_, and generation numbers discard answers that a
 * newer request has overtaken.
 */
#include "features/till/history/sales_history_page.hpp"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "domain/models/common/money.hpp"
#include "features/till/history/sale_detail_page.hpp"
#include "features/till/history/sale_tile_delegate.hpp"
#include "features/till/history/sales_history_model.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_card.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/period/pos_period_selector.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/text/sales_history_format.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

// The day at which the previous-day button stops.
constexpr CivilDate kFirstHistoryDay{2000, 1, 1};

// Goes through a plain count of days, so months and years roll over: 31 January plus 1 is 1
// February.
CivilDate shiftedShopDay(const CivilDate& date, int days) {
  return civilFromDays(daysFromCivil(date.year, date.month, date.day) + days);
}

// False for a period open at either end, so callers may read both of its days after a true.
bool singleDay(const ReportPeriod& period) {
  return period.start() && period.end() && *period.start() == *period.end();
}

}  // namespace

// Makes the button before the other constructor runs, because the app bar and sync_ both need the
// same one.
SalesHistoryPage::SalesHistoryPage(SalesHistoryServices services, std::function<void()> onBack, QWidget* parent)
    : SalesHistoryPage(std::move(services), makePosIconButton(QIcon(), "ซิงค์บิลร้านนี้"), std::move(onBack), parent) {}

SalesHistoryPage::SalesHistoryPage(SalesHistoryServices services, QToolButton* sync, std::function<void()> onBack,
                                   QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(
                       kTitle, {.onBack = [this, leave = std::move(onBack)] { goBack(leave); }, .actions = {sync}}),
                   new QStackedWidget, parent),
      services_(std::move(services)),
      period_(reportShopDay(services_.clock.now()), reportShopDay(services_.clock.now()), "day"),
      sync_(sync) {
  setBackground(QColor::fromRgba(pos_colors::kPage));
  // The cast holds because the body handed to PosWorkspace above is a QStackedWidget. Changing one
  // means changing the other.
  stack_ = static_cast<QStackedWidget*>(body());
  sync_->setObjectName("history-sync");
  sync_->setIcon(materialIcon("sync_alt", QColor::fromRgba(pos_colors::kWhite), 22));
  connect(sync_, &QToolButton::clicked, this, [this] { pullShopSales(); });

  // The content joins the stack while still empty: the stack shows what it
  // is given, and a whole page shown before it has a size is laid out twice.
  // It is filled on the next turn, once the page has its parent: a tree
  // built before the push is styled again when the push reparents it.
  content_ = new QWidget;
  stack_->addWidget(content_);
  model_ = new SalesHistoryModel(this);
  later(&SalesHistoryPage::fillContent);

  bindToLifetime(this, services_.staffPermissions.listen([this](const auto&) { onPermissions(); }));
  bindToLifetime(this, services_.shared.sessionProvider.listen([this](const auto&) { onList(); }));
  bindToLifetime(this, services_.sales.listen([this](const ReportSalesList&) { onList(); }));
  bindToLifetime(this, services_.cloudState.listen([this](const ReportSalesState&) {
    updateStatus();
    updateEmptyState();
  }));
  bindToLifetime(this, services_.saleQueue.listen([this] { refreshVisibleRows(); }));
  // Sets the first state by hand. onPermissions needs content_ in the stack already, and onList
  // may come before the search box exists: the index is kept and fillSearch queries it later.
  onPermissions();
  onList();
}

SalesHistoryPage::~SalesHistoryPage() { *alive_ = false; }

// Posts one build step for a later turn. The weak pointer expires when the page's members are
// destroyed, so a step still waiting then does nothing.
void SalesHistoryPage::later(void (SalesHistoryPage::*step)()) {
  std::weak_ptr<bool> alive = alive_;
  services_.scheduler.post([this, alive, step] {
    if (!alive.expired()) (this->*step)();
  });
}

void SalesHistoryPage::fillContent() {
  // Hidden while filled, so its children show and lay out once, together.
  const bool shown = !content_->isHidden();
  content_->hide();
  buildContent(content_);
  updateStatus();
  if (shown) content_->show();
  // Showing the filter card is as much again: it follows on the next turn,
  // then the search, the chips and the list.
  later(&SalesHistoryPage::fillFilters);
}

void SalesHistoryPage::fillFilters() {
  const bool shown = !content_->isHidden();
  content_->hide();
  // Position 1 lies between the summary and the progress bar, which moves down one place.
  topLayout_->insertWidget(1, buildFilters());
  updateFilters();
  if (shown) content_->show();
  later(&SalesHistoryPage::fillSearch);
}

void SalesHistoryPage::fillSearch() {
  const bool shown = !content_->isHidden();
  content_->hide();
  // The search row and the empty state must exist before the query below: its result writes to the
  // chips and may switch to the empty state within the same call.
  filtersLayout_->addLayout(buildSearchRow());
  listStack_ = new QStackedWidget;
  emptyState_ = buildEmptyState();
  listStack_->addWidget(emptyState_);
  contentLayout_->addWidget(listStack_, 1);
  placeSearchRow();
  updateFilters();
  updateEmptyState();
  if (shown) content_->show();
  requery();
  // Until its rows come the list is hidden: it is made after the first frame.
  later(&SalesHistoryPage::buildList);
}

void SalesHistoryPage::buildContent(QWidget* content) {
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 12, 0, 0);
  layout->setSpacing(8);
  auto* top = new QWidget;
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(12, 0, 12, 0);
  topLayout->setSpacing(8);
  topLayout->addWidget(buildSummary());
  progress_ = new QProgressBar;
  // An equal minimum and maximum of 0 makes Qt show a busy bar without a percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  topLayout->addWidget(progress_);
  topLayout_ = topLayout;
  layout->addWidget(top);
  contentLayout_ = layout;
}

void SalesHistoryPage::buildList() {
  list_ = new QListView;
  list_->setObjectName("history-list");
  list_->setModel(model_);
  // A view does not own its delegate, so the list is made its parent to delete it.
  list_->setItemDelegate(new SaleTileDelegate(list_));
  // Tiles differ in height: laid out a batch a turn, so a year of bills
  // never holds the loop.
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(200);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setMouseTracking(true);
  list_->viewport()->setAutoFillBackground(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lays the tiles out again on a resize, since a number may then need one line or two and the
  // tile's height changes.
  list_->setResizeMode(QListView::Adjust);
  connect(list_, &QListView::clicked, this,
          [this](const QModelIndex& index) { openDetail(model_->saleAt(index.row())); });
  // refreshVisibleRows touches just the rows on screen, so rows scrolled into view have to be
  // brought up to date as they come.
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refreshVisibleRows(); });
  listStack_->addWidget(list_);
  // A query may have filled the model before the list was made; this switches to it.
  updateEmptyState();
}

// Made when first needed: most pages never show them.
QWidget* SalesHistoryPage::buildDenied() {
  auto* denied = new QWidget;
  auto* deniedLayout = new QVBoxLayout(denied);
  auto* deniedText = posWrappedLabel("ไม่มีสิทธิ์ดูประวัติการขาย", 16, pos_colors::kSlate);
  deniedText->setAlignment(Qt::AlignCenter);
  deniedLayout->addWidget(deniedText);
  return denied;
}

QWidget* SalesHistoryPage::buildOffline() {
  auto* offline = new QWidget;
  auto* offlineLayout = new QHBoxLayout(offline);
  offlineLayout->setContentsMargins(4, 0, 4, 0);
  offlineLayout->addWidget(new MaterialIconView(MaterialIcon("cloud_off"), pos_colors::color(pos_colors::kSlate), 18));
  offlineLayout->addWidget(posWrappedLabel("แสดงข้อมูลในเครื่อง · กดซิงค์เพื่อลองใหม่", 13, pos_colors::kSlate), 1);
  offline->setObjectName("history-offline");
  return offline;
}

QWidget* SalesHistoryPage::buildSummary() {
  auto* card = new PosCard;
  auto* summary = new QWidget;
  summary->setObjectName("history-summary");
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 10, 16, 10);
  auto* left = new QVBoxLayout;
  left->addWidget(posWrappedLabel("รายการที่พบ", 13, pos_colors::kSlate));
  count_ = posWrappedLabel("0 บิล", 20, pos_colors::kInk, 700);
  count_->setObjectName("history-result-count");
  left->addWidget(count_);
  auto* right = new QVBoxLayout;
  auto* netLabel = posWrappedLabel("ยอดสุทธิ", 13, pos_colors::kSlate);
  netLabel->setToolTip("ยอดบิลที่แสดง หักคืนสินค้า และไม่รวมบิลยกเลิก");
  netLabel->setAlignment(Qt::AlignRight);
  right->addWidget(netLabel);
  net_ = posWrappedLabel("฿0", 20, pos_colors::kBrand, 700);
  net_->setObjectName("history-net-total");
  net_->setAlignment(Qt::AlignRight);
  right->addWidget(net_);
  row->addLayout(left, 1);
  row->addLayout(right, 1);
  auto* wrap = new QVBoxLayout(summary);
  wrap->setContentsMargins(0, 0, 0, 0);
  wrap->addWidget(card);
  return summary;
}

QWidget* SalesHistoryPage::buildFilters() {
  auto* card = new PosCard;
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(8);
  previousDay_ = makePosButton(PosButtonKind::outlined, "วันก่อน");
  previousDay_->setObjectName("history-previous-day");
  nextDay_ = makePosButton(PosButtonKind::outlined, "วันถัดไป");
  nextDay_->setObjectName("history-next-day");
  todayButton_ = makePosButton(PosButtonKind::text, "วันนี้");
  todayButton_->setObjectName("history-today");
  connect(previousDay_, &QPushButton::clicked, this, [this] { changeDay(-1); });
  connect(nextDay_, &QPushButton::clicked, this, [this] { changeDay(1); });
  connect(todayButton_, &QPushButton::clicked, this, [this] { setPeriod(ReportPeriod(today(), today(), "day")); });
  selector_ = new PosPeriodSelector(services_.clock, period_,
                                    {.onChanged = [this](const ReportPeriod& p) { setPeriod(p); },
                                     .lastDate = today(),
                                     .keyPrefix = "history",
                                     .compact = true,
                                     .trailing = {previousDay_, nextDay_, todayButton_}});
  // The three day buttons above are handed to the selector as its trailing widgets, so they have
  // to be made first.
  layout->addWidget(selector_);
  filtersLayout_ = layout;
  return card;
}

// Returns a layout without a parent; fillSearch puts it in the filter card, which then owns it.
QBoxLayout* SalesHistoryPage::buildSearchRow() {
  search_ = new QLineEdit;
  search_->setObjectName("history-search");
  search_->setPlaceholderText("ค้นหาเลขบิล สมาชิก หรือสินค้า");
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon("search", QColor::fromRgba(pos_colors::kSlate), 18), QLineEdit::LeadingPosition);
  QAction* clear =
      search_->addAction(materialIcon("close", QColor::fromRgba(pos_colors::kSlate), 18), QLineEdit::TrailingPosition);
  clear->setToolTip("ล้างการค้นหา");
  clear->setObjectName("history-search-clear");
  clear->setVisible(false);
  connect(clear, &QAction::triggered, search_, &QLineEdit::clear);
  // Each keystroke starts a new query, and the clear action arrives here too, because clearing the
  // field changes its text.
  connect(search_, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
    clear->setVisible(!text.isEmpty());
    requery();
  });
  searchRow_ = new QBoxLayout(QBoxLayout::TopToBottom);
  searchRow_->setSpacing(8);
  searchRow_->addWidget(search_, 1);

  auto* chips = new QWidget;
  chips->setObjectName("history-status-filters");
  auto* chipRow = new QHBoxLayout(chips);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(8);
  for (HistoryKind kind : kHistoryKinds) {
    auto* chip = new PosChip(qs(historyKindLabel(kind)));
    chip->setObjectName(qs("history-kind-" + historyKindName(kind)));
    chip->setCheckable(true);
    connect(chip, &QAbstractButton::clicked, this, [this, kind] { setKind(kind); });
    // Stored by the kind's value, the same position the tally uses for its counts, so apply and
    // updateFilters can pair them.
    chips_[static_cast<size_t>(kind)] = chip;
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  auto* chipScroll = new QScrollArea;
  chipScroll->setWidget(chips);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setFixedHeight(chips->sizeHint().height() + 14);
  chipScroll->viewport()->setAutoFillBackground(false);
  chips->setAutoFillBackground(false);
  chipStrip_ = chipScroll;
  searchRow_->addWidget(chipScroll);
  return searchRow_;
}

QWidget* SalesHistoryPage::buildEmptyState() {
  auto* empty = new QWidget;
  empty->setObjectName("history-empty-state");
  auto* layout = new QVBoxLayout(empty);
  layout->setContentsMargins(24, 32, 24, 24);
  layout->setSpacing(8);
  emptyTitle_ = posWrappedLabel("", 17, pos_colors::kInk, 700);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyText_ = posWrappedLabel("", 14, pos_colors::kSlate);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyButton_ = makePosButton(PosButtonKind::outlined, "");
  emptyButton_->setObjectName("history-reset-filter");
  connect(emptyButton_, &QPushButton::clicked, this, [this] { resetFilter(); });
  layout->addWidget(emptyTitle_);
  layout->addWidget(emptyText_);
  layout->addWidget(emptyButton_, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return empty;
}

void SalesHistoryPage::resizeEvent(QResizeEvent* event) {
  PosWorkspace::resizeEvent(event);
  placeSearchRow();
}

void SalesHistoryPage::placeSearchRow() {
  // A resize may come before the row is built.
  if (!searchRow_) return;
  // A wide card puts the search and a 450-wide chip strip on one row.
  const bool wide = width() - 24 >= 980 && QFontMetrics(search_->font()).height() <= 24;
  searchRow_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  if (wide) {
    chipStrip_->setFixedWidth(450);
  } else {
    // setFixedWidth pins the minimum and the maximum, so both must be released for the strip to
    // stretch again.
    chipStrip_->setMinimumWidth(0);
    chipStrip_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

// Pulls from the cloud on the first show alone; coming back to the page does not pull again. The
// pull is posted so that the show event finishes first.
void SalesHistoryPage::showEvent(QShowEvent* event) {
  PosWorkspace::showEvent(event);
  if (pulledOnce_) return;
  pulledOnce_ = true;
  std::weak_ptr<bool> alive = alive_;
  services_.scheduler.post([this, alive] {
    if (!alive.expired()) pullShopSales();
  });
}

// Pops this page when another lies beneath it. At the bottom of the stack there is nothing to
// return to, so the given callback decides where to go.
void SalesHistoryPage::goBack(const std::function<void()>& leave) {
  PosNavigator* navigator = PosNavigator::of(this);
  if (navigator && navigator->depth() > 1) {
    navigator->pop();
  } else if (leave) {
    leave();
  }
}

std::string SalesHistoryPage::sessionStoreId() const {
  const auto& session = services_.shared.sessionProvider.value();
  return session ? session->storeId : std::string();
}

CivilDate SalesHistoryPage::today() const { return reportShopDay(services_.clock.now()); }

// Busy through this page's own pull or through a load reported by the shared cloud state.
bool SalesHistoryPage::loading() const { return pulling_ || services_.cloudState.value().loading; }

void SalesHistoryPage::onPermissions() {
  const bool allowed = services_.staffPermissions.value().contains(StaffPermission::viewHistory);
  // Made at the first refusal and kept, so a permission that comes and goes reuses the same
  // widget. It has to be in the stack before it can be made current.
  if (!allowed && !denied_) {
    denied_ = buildDenied();
    stack_->addWidget(denied_);
  }
  stack_->setCurrentWidget(allowed ? content_ : denied_);
  sync_->setVisible(allowed);
}

// Rebuilds the index when the list or the shop has changed. A small list is indexed right here; a
// larger one gets at most its current period now and the rest from a worker.
void SalesHistoryPage::onList() {
  const ReportSalesList& list = services_.sales.value();
  const std::string storeId = sessionStoreId();
  if (list == indexedList_ && storeId == indexedStore_) return;
  indexedList_ = list;
  indexedStore_ = storeId;
  // Raised for small lists as well, so that a worker still busy with an earlier list cannot
  // replace the new index.
  const uint64_t generation = ++indexGeneration_;
  if (!list || list->size() <= kIndexOnLoopLimit) {
    // An empty indexedPeriod_ means index_ covers the whole history. When set, index_ answers for
    // that one period alone, which requery checks.
    indexedPeriod_.reset();
    useIndex(std::make_shared<const SalesHistoryIndex>(
        SalesHistoryIndex::build(list ? *list : std::vector<SaleRow>{}, storeId)));
    return;
  }
  querying_ = true;
  // A short period's bills show at once; the whole index follows from a worker.
  if (auto head = SalesHistoryIndex::buildPeriod(*list, storeId, period_, kIndexOnLoopLimit)) {
    indexedPeriod_ = period_;
    useIndex(std::make_shared<const SalesHistoryIndex>(std::move(*head)));
  }
  std::weak_ptr<bool> alive = alive_;
  // A year's index is freed on a worker too, once a newer one replaces it.
  Scheduler& scheduler = services_.scheduler;
  runInBackground(scheduler, [&scheduler, list, storeId]() -> std::shared_ptr<const SalesHistoryIndex> {
    return freedOffLoop(scheduler, SalesHistoryIndex::build(*list, storeId));
  }).onComplete([this, alive, generation](const Future<std::shared_ptr<const SalesHistoryIndex>>& built) {
    // Skips a result whose page is gone or whose list has been replaced since. The page is tested
    // first, because the generation is one of its members.
    if (alive.expired() || generation != indexGeneration_ || built.hasError()) return;
    // Cleared before useIndex, whose query would otherwise still take the index for a single
    // period's.
    indexedPeriod_.reset();
    useIndex(built.get());
  });
}

void SalesHistoryPage::useIndex(std::shared_ptr<const SalesHistoryIndex> index) {
  index_ = std::move(index);
  requery();
}

// Starts the current query afresh. Before the search box exists there is nothing to show, and
// fillSearch calls this again. Raising the generation makes the turns already posted for the last
// scan fall through.
void SalesHistoryPage::requery() {
  if (!search_) return;
  const uint64_t generation = ++queryGeneration_;
  querying_ = true;
  // If the index holds 5 May alone and the user picks 4 May, a scan would wrongly find no bills.
  // The old scan is dropped instead, and the whole index starts a new query through useIndex.
  if (indexedPeriod_ && *indexedPeriod_ != period_) {
    scan_.reset();  // the whole index answers once built
    return;
  }
  scan_ = std::make_unique<SalesHistoryScan>(index_, period_, search_->text().toStdString(), kind_);
  runScan(generation);
}

void SalesHistoryPage::runScan(uint64_t generation) {
  if (generation != queryGeneration_ || !scan_) return;
  // The first slice runs at once, so a short range is shown without waiting a turn. A range of two
  // and a half slices takes three turns.
  if (scan_->step(kScanPerTurn)) {
    // An answer from one period's index, or from a list replaced since, is shown but not taken as
    // final.
    querying_ = indexedPeriod_.has_value() || indexedList_ != services_.sales.value();
    apply(scan_->take());
    scan_.reset();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  services_.scheduler.post([this, alive, generation] {
    if (!alive.expired()) runScan(generation);
  });
}

// Copies the counts and the net total to shown_ and hands the bills themselves to the model. The
// number of bills is read before the move, and the empty state is chosen after it, because it asks
// the model for its rows.
void SalesHistoryPage::apply(SalesHistoryTally tally) {
  shown_.counts = tally.counts;
  shown_.netSatang = tally.netSatang;
  for (HistoryKind kind : kHistoryKinds) {
    const size_t at = static_cast<size_t>(kind);
    chips_[at]->label()->setText(qs(historyKindLabel(kind)) + " " + QString::number(tally.counts[at]));
    // The strip scrolls sideways; a chip never wraps its label.
    chips_[at]->setMinimumWidth(chips_[at]->sizeHint().width());
  }
  count_->setText(QString::number(tally.shown.size()) + " บิล");
  net_->setText("฿" + historyMoney(satangToBaht(tally.netSatang)));
  model_->setSales(std::move(tally.shown));
  updateEmptyState();
}

void SalesHistoryPage::refreshVisibleRows() {
  if (!list_ || model_->rowCount() == 0) return;
  // The rows on screen, never more than the shortest tiles fill: a view
  // still laying out a year of bills finds no row at its bottom.
  const int height = list_->viewport()->height();
  // No row at the top gives row 0 as the start.
  const QModelIndex first = list_->indexAt(QPoint(1, 1));
  const int from = first.isValid() ? first.row() : 0;
  // In a view 640 high starting at row 20, tiles of at least 64 reach no further than row 20 + 10
  // + 1 = 31. The model clamps this to its last row.
  const int fill = from + height / SaleTileDelegate::kShortestTile + 1;
  const QModelIndex last = list_->indexAt(QPoint(1, height - 2));
  MemorySaleQueue& queue = services_.saleQueue;
  model_->refreshRows(from, last.isValid() ? std::min(last.row(), fill) : fill,
                      [&queue](const Sale& sale) { return queue.get(sale.id, sale.storeId); });
}

// period_ is set before the selector is told, so a change it reports back is equal and ends at the
// first line instead of going round again.
void SalesHistoryPage::setPeriod(const ReportPeriod& period) {
  if (period == period_) return;
  period_ = period;
  if (selector_) selector_->setPeriod(period_);
  updateFilters();
  requery();
}

// Steps from the period's first day and always lands on a single day; a period without a start
// stays as it is.
void SalesHistoryPage::changeDay(int days) {
  if (!period_.start()) return;
  const CivilDate day = shiftedShopDay(*period_.start(), days);
  setPeriod(ReportPeriod(day, day, "day"));
}

// Runs even for the kind already chosen: a click toggles a checkable chip by itself, and
// updateFilters then checks the chosen one again and unchecks the others.
void SalesHistoryPage::setKind(HistoryKind kind) {
  kind_ = kind;
  updateFilters();
  requery();
}

// Called before the filter card is built and again before the chips are, hence the two tests. The
// day buttons show for a single day, with the next one disabled from today on.
void SalesHistoryPage::updateFilters() {
  if (!selector_) return;
  const bool oneDay = singleDay(period_);
  previousDay_->setVisible(oneDay);
  nextDay_->setVisible(oneDay);
  if (oneDay) {
    previousDay_->setEnabled(*period_.start() > kFirstHistoryDay);
    nextDay_->setEnabled(*period_.start() < today());
  }
  // Hidden just when today alone is shown; a month that includes today still offers it.
  todayButton_->setVisible(!(oneDay && *period_.start() == today()));
  if (search_) {
    for (HistoryKind kind : kHistoryKinds) chips_[static_cast<size_t>(kind)]->setChecked(kind == kind_);
  }
  updateStatus();
}

void SalesHistoryPage::updateStatus() {
  const bool busy = loading();
  sync_->setEnabled(!busy);
  sync_->setIcon(busy ? QIcon() : materialIcon("sync_alt", QColor::fromRgba(pos_colors::kWhite), 22));
  sync_->setText(busy ? "…" : QString());
  if (!progress_) return;
  progress_->setVisible(busy);
  const auto& cloudMessage = services_.cloudState.value().message;
  // The cloud's own message goes before the one kept from this page's last pull.
  const std::optional<std::string> message = cloudMessage ? cloudMessage : message_;
  // The offline row is made for the first message and afterwards shown or hidden. It stays hidden
  // while loading, when the progress bar speaks for the state.
  if (message && !offline_) {
    offline_ = buildOffline();
    topLayout_->addWidget(offline_);
  }
  if (!offline_) return;
  offline_->setVisible(message.has_value() && !busy);
  offline_->setToolTip(message ? qs(*message) : QString());
}

// Chooses between the list and the empty state, and words the latter. Loading comes first, then a
// search text, then a kind, then the bare period. Apart from loading, resetFilter tests in this
// same order, and the two must stay in step or the button would do something other than its label
// says.
void SalesHistoryPage::updateEmptyState() {
  if (!listStack_) return;
  const bool empty = model_->rowCount() == 0;
  if (!empty && !list_) return;  // shown once the list is made
  listStack_->setCurrentWidget(empty ? emptyState_ : list_);
  if (!empty) return;
  const QString selection = qs(period_.selectionLabel());
  if (loading()) {
    emptyTitle_->setText("กำลังโหลดประวัติ…");
    emptyText_->hide();
    emptyButton_->hide();
    return;
  }
  emptyText_->show();
  emptyButton_->show();
  if (!search_->text().isEmpty()) {
    emptyTitle_->setText("ไม่พบรายการที่ค้นหา");
    emptyText_->setText("ลองค้นหาด้วยเลขบิล ชื่อสมาชิก หรือสินค้า");
    emptyButton_->setText("ล้างการค้นหา");
  } else if (kind_ != HistoryKind::all) {
    emptyTitle_->setText("ไม่พบบิลประเภทนี้");
    emptyText_->setText(selection);
    emptyButton_->setText("ดูบิลทั้งหมด");
  } else {
    emptyTitle_->setText("ยังไม่มีรายการขาย");
    emptyText_->setText(selection);
    emptyButton_->setText("ดูเดือนนี้");
  }
}

// Undoes one filter a press. With a search text and the voided kind set, the first press clears
// the text, the second shows all kinds and the third opens the current month. Clearing the text
// starts a query through textChanged, the others through their setters.
void SalesHistoryPage::resetFilter() {
  if (!search_->text().isEmpty()) {
    search_->clear();
  } else if (kind_ != HistoryKind::all) {
    setKind(HistoryKind::all);
  } else {
    setPeriod(ReportPeriod::month(today()));
  }
}

// Does nothing without a session, during a pull of its own or without the permission to view the
// history, so the button and the first show may both call it freely.
void SalesHistoryPage::pullShopSales() {
  if (!services_.shared.sessionProvider.value() || pulling_ ||
      !services_.staffPermissions.value().contains(StaffPermission::viewHistory)) {
    return;
  }
  // Set before the refresh is called, so a second request arriving meanwhile is turned away.
  pulling_ = true;
  message_.reset();
  updateStatus();
  updateEmptyState();
  std::weak_ptr<bool> alive = alive_;
  // Without a refresh callback a finished future stands in, and the same completion code ends the
  // loading state.
  Future<void> pull = services_.refresh ? services_.refresh() : Future<void>::done();
  pull.onComplete([this, alive](const Future<void>& done) {
    if (alive.expired()) return;
    std::optional<std::string> failure = services_.cloudState.value().message;
    // An error of the pull itself replaces the cloud state's message. The page shows the fixed
    // kPullFailed text, and the detail goes to the debug log.
    if (done.hasError()) failure = errorText(done.exception());
    if (failure) {
      message_ = kPullFailed;
      services_.logger.debug("sales history pull failed: " + *failure);
    }
    // Cleared before the two updates, as loading() reads it and they would still show the page as
    // busy.
    pulling_ = false;
    updateStatus();
    updateEmptyState();
  });
}

void SalesHistoryPage::openDetail(const SaleRow& sale) {
  const std::string storeId = sessionStoreId();
  // Shop codes are compared as normalised phone numbers here, so two spellings of one number
  // match, while the index asks for equal text.
  if (!sale || storeId.empty() || normalizePhone(storeId) != normalizePhone(sale->storeId)) return;
  // The detail page is given the bill's id and shop, not the bill, so the bill is put in the queue
  // beforehand.
  services_.saleQueue.cacheHistoryReceipt(*sale);
  // The session is read again after the queue has run; if the shop has changed, nothing opens.
  if (sessionStoreId() != storeId) return;
  std::weak_ptr<bool> alive = alive_;
  const std::string saleId = sale->id;
  const std::string saleStore = sale->storeId;
  pushPosPage<bool>(this, [services = services_, saleId, saleStore] {
    return new SaleDetailPage(services, saleId, saleStore);
  }).onComplete([this, alive](const auto&) {
    // A bill voided or edited on the detail page shows its new state as soon as that page closes.
    if (!alive.expired()) refreshVisibleRows();
  });
}

// With a router the returned future is finished at once and says nothing about the page closing.
// Without one it follows the pushed page, and the page's result is dropped.
Future<void> showSalesHistorySheet(QWidget* context, std::function<void(const std::string&)> routerPush,
                                   std::function<QWidget*()> page) {
  if (routerPush) {
    routerPush("/till/history");
    return Future<void>::done();
  }
  return pushPosPage<bool>(context, std::move(page)).then([](const std::optional<bool>&) {});
}

}  // namespace tamberlo
