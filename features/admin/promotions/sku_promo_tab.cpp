/*
 * Shows the per-product promo prices as a list, with a count of those switched on and buttons that
 * switch them all. Catalogue revisions drive it: a revision the tab foresaw from its own switch
 * only moves the count, while any other one walks the catalogue and, if ids or names differ from
 * those last sorted, starts a new sort. Names are copied in slices on the scheduler, sorted in the
 * background and then given to the model. `sorting_` lets one sort run at a time, and `alive_`
 * stops callbacks that outlast the tab.
 */
#include "features/admin/promotions/sku_promo_tab.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "features/admin/members/member_page_texts.hpp"
#include "features/admin/promotions/sku_promo_list_model.hpp"
#include "features/admin/promotions/sku_promo_price_page.hpp"
#include "platform/async/background.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/catalog/sku_promo_price_service.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
SkuPromoTab::SkuPromoTab(TillSharedState& shared, SkuPromoPriceService prices, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      shared_(shared),
      prices_(prices),
      scheduler_(scheduler),
      model_(new SkuPromoListModel(shared.catalog.catalogIndexProvider(), this)),
      list_(new QListView),
      header_(new PosWrappedLabel),
      allOn_(makePosButton(PosButtonKind::text, "เปิดทั้งหมด")),
      allOff_(makePosButton(PosButtonKind::text, "ปิดทั้งหมด")),
      headerGrid_(new QGridLayout) {
  setObjectName("sku_promo_tab");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 0);
  layout->setSpacing(6);
  header_->setObjectName("sku_promo_header");
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 15, 700).applyTo(header_);
  allOn_->setObjectName("sku_promo_all_on");
  allOff_->setObjectName("sku_promo_all_off");
  allOn_->setIcon(materialIcon(MaterialIcon("toggle_on"), pos_colors::color(pos_colors::kBrand), 22));
  allOff_->setIcon(materialIcon(MaterialIcon("toggle_off"), pos_colors::color(pos_colors::kBrand), 22));
  headerGrid_->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(headerGrid_);
  placeHeader(true);
  layout->addWidget(posWrappedLabel("ใช้เมื่อต้องการตั้งราคาโปรต่อชิ้นโดยตรง (เช่น ลดเหลือ 25 บาท) — แยกจากกฎโปรโมชั่นด้านบน", 12,
                                    pos_colors::kSlate));
  list_->setObjectName("sku_promo_list");
  list_->setModel(model_);
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFrameShape(QFrame::NoFrame);
  // A view does not own its delegate, so the list is made its parent.
  list_->setItemDelegate(
      new SkuPromoRowDelegate([this](int row) { toggleRow(row); }, [this](int row) { openRow(row); }, list_));
  layout->addWidget(list_, 1);

  connect(allOn_, &QPushButton::clicked, this, [this] { bulkToggle(true); });
  connect(allOff_, &QPushButton::clicked, this, [this] { bulkToggle(false); });
  bindToLifetime(this, shared_.catalog.catalogRevisionProvider.listen([this](int64_t r) { onCatalogChanged(r); }));
  // The first walk of the catalogue gets a turn of its own, after the page's.
  sorting_ = true;
  scheduler_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.expired() || !*alive.lock()) return;
    sorting_ = false;
    onCatalogChanged(shared_.catalog.catalogRevisionProvider.value());
  });
}

// Posted turns and the sort's completion hold a weak pointer to this flag and check it before they
// touch the tab.
SkuPromoTab::~SkuPromoTab() { *alive_ = false; }

void SkuPromoTab::placeHeader(bool oneLine) {
  oneLine_ = oneLine;
  // removeWidget() only takes a widget out of the grid; it stays a visible child, ready to be
  // added at its new cell.
  headerGrid_->removeWidget(header_);
  headerGrid_->removeWidget(allOn_);
  headerGrid_->removeWidget(allOff_);
  if (oneLine) {
    headerGrid_->addWidget(header_, 0, 0);
    headerGrid_->addWidget(allOn_, 0, 1);
    headerGrid_->addWidget(allOff_, 0, 2);
    headerGrid_->setColumnStretch(0, 1);
  } else {
    headerGrid_->addWidget(header_, 0, 0, 1, 3);
    headerGrid_->addWidget(allOn_, 1, 0, Qt::AlignLeft);
    headerGrid_->addWidget(allOff_, 1, 1, Qt::AlignLeft);
    // The header spans all three columns here, and the empty third one takes the spare width,
    // which keeps both buttons together at the left.
    headerGrid_->setColumnStretch(0, 0);
    headerGrid_->setColumnStretch(2, 1);
  }
}

void SkuPromoTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool oneLine = event->size().width() >= kWideHeader;
  // The grid is laid out again only when the width crosses `kWideHeader`, not at every resize
  // step.
  if (oneLine != oneLine_) placeHeader(oneLine);
}

void SkuPromoTab::onCatalogChanged(int64_t revision) {
  // With 12 on and a foreseen delta of -1, the header goes to 11 without a walk. The forecast is
  // dropped below whether it matched or not, so it can never be applied to a later change.
  if (known_ && known_->revision == revision) {
    // The tab's own switch: names stay, the count moves by what it switched.
    promoCount_ += known_->promoDelta;
  } else {
    rescan();
  }
  known_.reset();
  header_->setText("ราคาโปรรายสินค้า (SKU) · เปิดอยู่ " + QString::number(promoCount_) + " รายการ");
  // Rows read their product when painted: repainting the shown ones is all.
  list_->viewport()->update();
}

// Must run before the revision moves, as it foresees the current one plus one: at revision 41 it
// waits for 42. If another revision arrives instead, onCatalogChanged() walks the catalogue.
void SkuPromoTab::expectOwnChange(int64_t promoDelta) {
  known_ = KnownChange{shared_.catalog.catalogRevisionProvider.value() + 1, promoDelta};
}

// One walk: the count, and whether the names still are those sorted.
void SkuPromoTab::rescan() {
  ++scans_;
  const CatalogIndex& index = shared_.catalog.catalogIndexProvider();
  int64_t on = 0;
  // Equal lengths keep `seen` within `sortedFrom_` during the walk. The comparison goes by
  // position, so a reordered catalogue counts as different, while a change of price or flag alone
  // does not.
  bool same = index.length() == sortedFrom_.size();
  auto seen = sortedFrom_.begin();
  for (const Product& product : index.products()) {
    on += product.enablePromo ? 1 : 0;
    if (same) {
      same = seen->first == product.id && seen->second == product.name;
      ++seen;
    }
  }
  promoCount_ = on;
  if (same) return;
  if (sorting_) {
    // The running sort may be working from older names; its completion calls rescan() again to
    // find out.
    resortAfter_ = true;
    return;
  }
  sorting_ = true;
  // Its own turn: the names are copied for the worker.
  scheduler_.post([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired() && *alive.lock()) sortOffLoop();
  });
}

void SkuPromoTab::sortOffLoop() {
  auto copy = std::make_shared<NameCopy>();
  copy->revision = shared_.catalog.catalogRevisionProvider.value();
  const CatalogIndex& index = shared_.catalog.catalogIndexProvider();
  copy->products.reserve(index.length());
  // Only pointers are gathered in this turn. They are good for the recorded revision alone, which
  // is why copyNames() compares revisions before following any of them.
  for (const Product& product : index.products()) copy->products.push_back(&product);
  copy->idsAndNames.reserve(copy->products.size());
  copyNames(std::move(copy));
}

// The names are copied a slice per turn; a change of the catalogue on the
// way starts the copy again.
void SkuPromoTab::copyNames(std::shared_ptr<NameCopy> copy) {
  if (copy->revision != shared_.catalog.catalogRevisionProvider.value()) return sortOffLoop();
  const auto sliceEnd = std::chrono::steady_clock::now() + kNameCopySlice;
  size_t i = copy->idsAndNames.size();
  while (i < copy->products.size()) {
    copy->idsAndNames.emplace_back(copy->products[i]->id, copy->products[i]->name);
    // The clock is read once per 256 names to keep its cost low: with 1000 products, after 256,
    // 512 and 768. The next turn resumes at the number of names already copied.
    if (++i % 256 == 0 && std::chrono::steady_clock::now() >= sliceEnd) break;
  }
  if (i < copy->products.size()) {
    scheduler_.post([this, alive = std::weak_ptr<bool>(alive_), copy] {
      if (!alive.expired() && *alive.lock()) copyNames(copy);
    });
    return;
  }
  auto from = std::make_shared<std::vector<std::pair<std::string, std::string>>>(std::move(copy->idsAndNames));
  std::weak_ptr<bool> alive = alive_;
  // The worker sees only copied strings, never the catalogue. `from` keeps the pairs in catalogue
  // order, because rescan() later compares them with the index position by position; the worker
  // builds its own swapped pairs for sorting.
  runInBackground(scheduler_, [from] {
    std::vector<std::pair<std::string, std::string>> namesAndIds;
    namesAndIds.reserve(from->size());
    for (const auto& [id, name] : *from) namesAndIds.emplace_back(name, id);
    return std::make_shared<const std::vector<std::string>>(SkuPromoListModel::sortByName(std::move(namesAndIds)));
  }).onComplete([this, alive, from](const Future<std::shared_ptr<const std::vector<std::string>>>& sorted) {
    if (alive.expired() || !*alive.lock()) return;
    sorting_ = false;
    // After a failed sort the shown list and `sortedFrom_` both stay as they were, so they still
    // describe the same names.
    if (!sorted.hasError()) {
      sortedFrom_ = std::move(*from);
      model_->setIds(sorted.get());
    }
    // The flag is cleared before the walk, which may set it anew. The walk compares with the names
    // just stored, so a change the sort already took in does not start another.
    if (std::exchange(resortAfter_, false)) rescan();
  });
}

void SkuPromoTab::toggleRow(int row) {
  const Product* product = shared_.catalog.catalogIndexProvider().byId(model_->idAt(row));
  if (!product) return;
  const bool on = !product->enablePromo;
  // Comes before the switch, because the new revision may be announced while switchPromo() is
  // still running. When that returns false the forecast is withdrawn, or someone else's next
  // change would be taken for this one.
  expectOwnChange(on ? 1 : -1);
  if (!prices_.switchPromo(product->id, on)) known_.reset();
}

void SkuPromoTab::openRow(int row) {
  const Product* product = shared_.catalog.catalogIndexProvider().byId(model_->idAt(row));
  if (product) editSkuPromo(this, shared_, prices_, *product);
}

void SkuPromoTab::bulkToggle(bool on) {
  if (bulkRunning_) return;
  bulkRunning_ = true;
  allOn_->setEnabled(false);
  allOff_->setEnabled(false);
  QPointer<SkuPromoTab> self(this);
  const uint64_t scansBefore = scans_;
  // The id list is shared and immutable: a sort that finishes meanwhile gives the model another
  // list and leaves this one intact.
  prices_.switchAllPromo(
      scheduler_, model_->sharedIds(), on,
      [self, on, scansBefore](int64_t switched) {
        // Without a walk of the catalogue in between, the count
        // moves by what was switched.
        if (self && self->scans_ == scansBefore) self->expectOwnChange(on ? switched : -switched);
      },
      [self, on] {
        if (!self) return;
        self->bulkRunning_ = false;
        self->allOn_->setEnabled(true);
        self->allOff_->setEnabled(true);
        if (self->isVisible()) {
          memberPageNotice(self, on ? "เปิดโปรรายสินค้าทั้งหมดแล้ว" : "ปิดโปรรายสินค้าทั้งหมดแล้ว");
        }
      });
}

}  // namespace tamberlo
