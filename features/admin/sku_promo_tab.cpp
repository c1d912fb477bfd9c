/*
 * Lists the products by name and switches their own promo flag, one row at a time or for the whole
 * list. Both ways write to the catalog index first and touch the catalog afterwards. The tab
 * listens to the catalog revision, and on a change it recounts the header, refreshes the model
 * and, if ids or names differ from the last sort, sorts again in the background. Results that
 * arrive after the tab has closed are dropped.
 */
#include "features/admin/sku_promo_tab.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "features/admin/member_page_texts.hpp"
#include "features/admin/sku_promo_list_model.hpp"
#include "features/admin/sku_promo_price_page.hpp"
#include "features/till/till_providers.hpp"
#include "platform/async/background.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/pos_buttons.hpp"
#include "ui/pos_colors.hpp"
#include "ui/pos_theme.hpp"
#include "ui/pos_wrapped_label.hpp"

namespace tamberlo {
namespace {

// A large catalogue is switched a chunk per turn, so the loop stays free;
// the switch goes on to its end even when the tab closes on the way.
void switchAllPromo(TillProviders& hub, Scheduler& scheduler, std::shared_ptr<const std::vector<std::string>> ids,
                    size_t from, bool on, std::function<void()> done) {
  // Each turn handles one chunk and posts the next. With a chunk of 100, a list of 250 ids would
  // take three turns: 0 to 99, 100 to 199 and 200 to 249. The ids are a fixed snapshot, so the
  // index is asked again for each one.
  CatalogIndex& index = hub.catalog.catalogIndexProvider();
  const size_t to = std::min(ids->size(), from + SkuPromoTab::kBulkChunk);
  for (size_t i = from; i < to; ++i) {
    const Product* product = index.byId((*ids)[i]);
    // A product that is gone from the index is skipped, and one already in the wanted state is not
    // written again.
    if (product && product->enablePromo != on) index.upsert(product->copyWith({.enablePromo = on}));
  }
  if (to < ids->size()) {
    // The hub and scheduler are captured by reference and must outlive the posted turns; the tab
    // itself need not. The lambda is mutable so that `done` can be moved along from turn to turn.
    scheduler.post([&hub, &scheduler, ids, to, on, done = std::move(done)]() mutable {
      switchAllPromo(hub, scheduler, ids, to, on, std::move(done));
    });
    return;
  }
  // Touched once, after the last chunk, so the earlier chunks do not each set off the work that
  // follows a catalog change.
  touchCatalog(hub.catalog);
  done();
}

}  // namespace

SkuPromoTab::SkuPromoTab(TillProviders& hub, ShopProductPatchStore& patches, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      hub_(hub),
      patches_(patches),
      scheduler_(scheduler),
      model_(new SkuPromoListModel(hub.catalog.catalogIndexProvider(), this)),
      list_(new QListView),
      header_(new QLabel),
      allOn_(makePosButton(PosButtonKind::text, "⬤  เปิดทั้งหมด")),
      allOff_(makePosButton(PosButtonKind::text, "◯  ปิดทั้งหมด")),
      headerGrid_(new QGridLayout) {
  setObjectName("sku_promo_tab");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 0);
  layout->setSpacing(6);
  header_->setObjectName("sku_promo_header");
  header_->setWordWrap(true);
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 15, 700).applyTo(header_);
  allOn_->setObjectName("sku_promo_all_on");
  allOff_->setObjectName("sku_promo_all_off");
  headerGrid_->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(headerGrid_);
  // Only a starting layout: resizeEvent changes to two rows when the tab turns out narrower than
  // kWideHeader.
  placeHeader(true);
  layout->addWidget(posWrappedLabel("ใช้เมื่อต้องการตั้งราคาโปรต่อชิ้นโดยตรง (เช่น ลดเหลือ 25 บาท) — แยกจากกฎโปรโมชั่นด้านบน", 12,
                                    pos_colors::kSlate));
  list_->setObjectName("sku_promo_list");
  list_->setModel(model_);
  // Lets the view measure one row and use that size for the rest, which matters for a long
  // catalogue.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setItemDelegate(new SkuPromoRowDelegate([this](int row) { toggleRow(row); }, [this](int row) { openRow(row); },
                                                 list_));
  layout->addWidget(list_, 1);

  connect(allOn_, &QPushButton::clicked, this, [this] { bulkToggle(true); });
  connect(allOff_, &QPushButton::clicked, this, [this] { bulkToggle(false); });
  // The listener captures `this`, so it is tied to the lifetime of the tab.
  bindToLifetime(this, hub_.catalog.catalogRevisionProvider.listen([this](int64_t) { onCatalogChanged(); }));
  // Fills the header and starts the first sort without waiting for a catalog change.
  onCatalogChanged();
}

// A background sort can finish after this point; its callback reads the flag before it touches a
// member.
SkuPromoTab::~SkuPromoTab() { *alive_ = false; }

void SkuPromoTab::placeHeader(bool oneLine) {
  oneLine_ = oneLine;
  // The same three widgets move between cells, so they leave the grid first. removeWidget does not
  // delete them.
  headerGrid_->removeWidget(header_);
  headerGrid_->removeWidget(allOn_);
  headerGrid_->removeWidget(allOff_);
  if (oneLine) {
    headerGrid_->addWidget(header_, 0, 0);
    headerGrid_->addWidget(allOn_, 0, 1);
    headerGrid_->addWidget(allOff_, 0, 2);
    headerGrid_->setColumnStretch(0, 1);
  } else {
    // On a narrow tab the header spans all three columns and the buttons sit below it at the left,
    // with column 2 taking the spare width. Column 0 must give up the stretch it has in the
    // one-line layout, or it would push the second button away.
    headerGrid_->addWidget(header_, 0, 0, 1, 3);
    headerGrid_->addWidget(allOn_, 1, 0, Qt::AlignLeft);
    headerGrid_->addWidget(allOff_, 1, 1, Qt::AlignLeft);
    headerGrid_->setColumnStretch(0, 0);
    headerGrid_->setColumnStretch(2, 1);
  }
}

void SkuPromoTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool oneLine = event->size().width() >= kWideHeader;
  if (oneLine != oneLine_) placeHeader(oneLine);
}

void SkuPromoTab::onCatalogChanged() {
  const CatalogIndex& index = hub_.catalog.catalogIndexProvider();
  size_t on = 0;
  for (const Product& product : index.products()) on += product.enablePromo ? 1 : 0;
  header_->setText("ราคาโปรรายสินค้า (SKU) · เปิดอยู่ " + QString::number(on) + " รายการ");
  // A switched flag or new price changes no name, so it needs only the refresh below and not a new
  // sort.
  if (namesChanged()) sortOffLoop();
  model_->refresh();
}

bool SkuPromoTab::namesChanged() const {
  const CatalogIndex& index = hub_.catalog.catalogIndexProvider();
  // The equal length is also what keeps `seen` from running past the end in the loop. Pairs are
  // compared in index order, so a product that only changed position counts as a change too.
  if (index.length() != sortedFrom_.size()) return true;
  auto seen = sortedFrom_.begin();
  for (const Product& product : index.products()) {
    if (seen->first != product.id || seen->second != product.name) return true;
    ++seen;
  }
  return false;
}

void SkuPromoTab::sortOffLoop() {
  // One sort runs at a time. A request that comes meanwhile is only noted, and the completion
  // callback looks at it.
  if (sorting_) {
    resortAfter_ = true;
    return;
  }
  sorting_ = true;
  const CatalogIndex& index = hub_.catalog.catalogIndexProvider();
  std::vector<std::pair<std::string, std::string>> idsAndNames;
  idsAndNames.reserve(index.length());
  // Ids and names are copied here so that the background work never reads the live index.
  for (const Product& product : index.products()) idsAndNames.emplace_back(product.id, product.name);
  auto from = std::make_shared<std::vector<std::pair<std::string, std::string>>>(std::move(idsAndNames));
  std::weak_ptr<bool> alive = alive_;
  runInBackground(scheduler_, [from] {
    std::vector<std::pair<std::string, std::string>> namesAndIds;
    namesAndIds.reserve(from->size());
    // The pairs are turned round because sortByName takes the name first, while namesChanged
    // compares with the id first.
    for (const auto& [id, name] : *from) namesAndIds.emplace_back(name, id);
    return std::make_shared<const std::vector<std::string>>(SkuPromoListModel::sortByName(std::move(namesAndIds)));
  }).onComplete([this, alive, from](const Future<std::shared_ptr<const std::vector<std::string>>>& sorted) {
    if (alive.expired() || !*alive.lock()) return;
    sorting_ = false;
    if (!sorted.hasError()) {
      // Moving the snapshot out is possible only now that the background work has finished with
      // it. After an error the old snapshot stays, so the next catalog change can start a new
      // sort.
      sortedFrom_ = std::move(*from);
      model_->setIds(sorted.get());
    }
    // Names are compared again before another sort: a rename made and undone while this one ran
    // needs none.
    if (std::exchange(resortAfter_, false) && namesChanged()) sortOffLoop();
  });
}

void SkuPromoTab::toggleRow(int row) {
  CatalogIndex& index = hub_.catalog.catalogIndexProvider();
  // The row is turned into an id and looked up afresh, so a product removed since the list was
  // built is left alone.
  const Product* product = index.byId(model_->idAt(row));
  if (!product) return;
  index.upsert(product->copyWith({.enablePromo = !product->enablePromo}));
  touchCatalog(hub_.catalog);
}

void SkuPromoTab::openRow(int row) {
  const Product* product = hub_.catalog.catalogIndexProvider().byId(model_->idAt(row));
  if (product) editSkuPromo(this, hub_, patches_, *product);
}

void SkuPromoTab::bulkToggle(bool on) {
  if (bulkRunning_) return;
  bulkRunning_ = true;
  allOn_->setEnabled(false);
  allOff_->setEnabled(false);
  // The switch goes on after the tab closes, so its final callback must not rely on `this`.
  QPointer<SkuPromoTab> self(this);
  // The ids are copied from the model, so a sort that ends midway cannot shift the positions the
  // chunks count by.
  switchAllPromo(hub_, scheduler_, std::make_shared<const std::vector<std::string>>(model_->ids()), 0, on, [self, on] {
    if (!self) return;
    self->bulkRunning_ = false;
    self->allOn_->setEnabled(true);
    self->allOff_->setEnabled(true);
    if (self->isVisible()) memberPageNotice(self, on ? "เปิดโปรรายสินค้าทั้งหมดแล้ว" : "ปิดโปรรายสินค้าทั้งหมดแล้ว");
  });
}

}  // namespace tamberlo
