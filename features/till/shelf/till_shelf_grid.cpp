/*
 * Shows a long product list with few widgets by keeping cards just for the rows near the viewport.
 * Changes of list, form, lead or size go through relayout(), which sets the scroll range and then
 * calls placeCells(); scrolling calls placeCells() directly. placeCells() reuses cards that left
 * the range, positions the live ones and binds those whose content is out of date. A generation
 * number, raised whenever the content may have changed, tells which cards those are.
 */
#include "features/till/shelf/till_shelf_grid.hpp"

#include <QEvent>
#include <QScrollBar>
#include <cmath>

namespace tamberlo {

// Cards made by takeCard() refer to this actions_ member and not to a copy of their own, so it has
// to stay in place while they can be tapped.
TillShelfGrid::TillShelfGrid(TillCardActions actions, std::function<bool(const Product&)> canEdit, QWidget* parent)
    : QAbstractScrollArea(parent), actions_(std::move(actions)), canEdit_(std::move(canEdit)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setSingleStep(40);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF9));
  viewport()->setPalette(palette);
  viewport()->setAutoFillBackground(true);
}

// The list is shared, not copied, and must not be null. The generation rises because the same
// index may now hold another product, or the same product with new data.
void TillShelfGrid::setProducts(std::shared_ptr<const std::vector<Product>> products) {
  products_ = std::move(products);
  ++generation_;
  relayout();
}

// Setting an equal form costs nothing: no card is bound again. A new field of Form has to join
// this comparison, or a change of it alone would go unnoticed.
void TillShelfGrid::setForm(const Form& form) {
  const bool changed = form.compact != form_.compact || form.arranging != form_.arranging ||
                       form.wholesale != form_.wholesale || form.level != form_.level ||
                       form.windowWidth != form_.windowWidth || form.textScale != form_.textScale;
  form_ = form;
  if (!changed) return;
  ++generation_;
  relayout();
}

// For changes that neither the list nor the form shows, such as a different answer from canEdit_.
// Sizes stay the same, so the scroll range is left alone.
void TillShelfGrid::refreshBindings() {
  ++generation_;
  placeCells();
}

// The early return matters for ownership: passing the current lead again would otherwise delete
// the widget just handed in. A null lead removes the old one.
void TillShelfGrid::setLead(QWidget* lead) {
  if (lead_ == lead) return;
  delete lead_;
  lead_ = lead;
  if (lead_) {
    lead_->setParent(viewport());
    // setParent() leaves a widget hidden, so it has to be shown explicitly.
    lead_->show();
  }
  relayout();
}

void TillShelfGrid::setEmptyView(QWidget* empty) {
  if (empty_ == empty) return;
  delete empty_;
  empty_ = empty;
  if (empty_) empty_->setParent(viewport());
  relayout();
}

// A lead whose text wraps gets taller as the viewport narrows, so its height is asked for at the
// current width where it supports that.
double TillShelfGrid::leadHeight() const {
  if (!lead_) return 0;
  const int w = viewport()->width();
  return lead_->hasHeightForWidth() ? lead_->heightForWidth(w) : lead_->sizeHint().height();
}

ShelfGridMetrics TillShelfGrid::metrics() const {
  const double w = viewport()->width();
  if (form_.compact) return ShelfGridMetrics::compact(w, form_.level, form_.textScale);
  return ShelfGridMetrics::normal(w, viewport()->height(), form_.windowWidth, form_.level, form_.arranging,
                                  form_.textScale);
}

void TillShelfGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

void TillShelfGrid::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // A render of the window (the pay sheet's fade draws through one) delivers
  // a hidden grid's pending resize with the viewport's updates held off, and
  // cards made in that resize keep them off: they would never paint.
  if (!viewport()->updatesEnabled()) return;
  for (const auto& [index, card] : cards_) {
    if (!card->updatesEnabled()) card->setUpdatesEnabled(true);
  }
}

bool TillShelfGrid::viewportEvent(QEvent* event) {
  // Qt posts this event to the parent when a child's layout changes its size needs. The lead is a
  // child of the viewport, so its growth moves the cards and the scroll range here.
  if (event->type() == QEvent::LayoutRequest) relayout();
  return QAbstractScrollArea::viewportEvent(event);
}

// The deltas are not needed, since placeCells() computes positions from the scroll bar's absolute
// value.
void TillShelfGrid::scrollContentsBy(int, int) { placeCells(); }

void TillShelfGrid::relayout() {
  const ShelfGridMetrics grid = metrics();
  const int count = static_cast<int>(products_->size());
  // Rounds up to count a partly filled last row: 7 products in 3 columns give (7 + 2) / 3 = 3
  // rows.
  const int rows = count ? (count + grid.columns - 1) / grid.columns : 0;
  const double lead = leadHeight();
  const double emptyHeight = count ? 0 : std::max(160.0, viewport()->height() - lead);
  const double content = lead + (rows ? rows * grid.rowHeight + (rows - 1) * ShelfGridMetrics::kGap : emptyHeight) +
                         ShelfGridMetrics::kMargin;
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(viewport()->height());
  bar->setRange(0, std::max(0, int(std::ceil(content)) - viewport()->height()));
  // Needed even when the new range leaves the scroll value alone, because then no scroll event
  // would place the cards.
  placeCells();
}

// A reused card still shows its former product; placeCells() marks it as unbound before use.
TillShelfCard* TillShelfGrid::takeCard(std::vector<TillShelfCard*>& spare) {
  if (!spare.empty()) {
    TillShelfCard* card = spare.back();
    spare.pop_back();
    return card;
  }
  auto* card = new TillShelfCard(actions_, viewport());
  return card;
}

void TillShelfGrid::placeCells() {
  const ShelfGridMetrics grid = metrics();
  const int offset = verticalScrollBar()->value();
  const double lead = leadHeight();
  const int width = viewport()->width();
  const int height = viewport()->height();
  if (lead_) lead_->setGeometry(0, -offset, width, int(std::ceil(lead)));
  const int count = static_cast<int>(products_->size());
  if (empty_) {
    empty_->setVisible(count == 0);
    if (count == 0) empty_->setGeometry(0, int(lead) - offset, width, std::max(160, height - int(lead)));
  }
  const double pitch = grid.rowHeight + ShelfGridMetrics::kGap;
  const int rows = count ? (count + grid.columns - 1) / grid.columns : 0;
  // Rows on screen, and one more each side.
  const double top = offset - lead;
  // With pitch 210, lead 80, offset 500 and height 600, top is 420: rows 2 to 4 are on screen, so
  // rows 1 to 5 get cards. While the lead fills the top, top is negative and the row is held at 0.
  const int firstRow = std::max(0, int(std::floor(top / pitch)) - 1);
  const int lastRow = std::min(rows - 1, int(std::floor((top + height) / pitch)) + 1);
  const int first = firstRow * grid.columns;
  const int last = rows ? std::min(count, (lastRow + 1) * grid.columns) : 0;

  // Cards that left the range are collected before new ones are needed, so scrolling mostly moves
  // widgets instead of creating them.
  std::vector<TillShelfCard*> spare;
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (it->first < first || it->first >= last) {
      spare.push_back(it->second);
      it = cards_.erase(it);
    } else {
      ++it;
    }
  }
  const TillCardForm form = form_.compact     ? TillCardForm::compact
                            : form_.arranging ? TillCardForm::arrange
                                              : TillCardForm::reference;
  for (int i = first; i < last; ++i) {
    TillShelfCard*& card = cards_[i];
    if (!card) {
      card = takeCard(spare);
      // The generation starts at 0 and counts up, so -1 matches none and forces a bind.
      boundGeneration_[card] = -1;
    }
    const int row = i / grid.columns;
    const int column = i % grid.columns;
    const double x = ShelfGridMetrics::kMargin + column * (grid.cellWidth + ShelfGridMetrics::kGap);
    const double y = lead + row * pitch - offset;
    card->setGeometry(int(std::round(x)), int(std::round(y)), int(std::floor(grid.cellWidth)), int(grid.rowHeight));
    // A card that keeps its index and generation is merely moved, which keeps scrolling cheap.
    if (boundGeneration_[card] != generation_ || card->binding().index != i) {
      const Product& product = (*products_)[static_cast<size_t>(i)];
      card->bind({.product = product,
                  .form = form,
                  .arranging = form_.arranging,
                  .wholesale = form_.wholesale,
                  .canEdit = canEdit_ ? canEdit_(product) : false,
                  .index = i,
                  .length = count,
                  .wideWindow = form_.windowWidth >= 900});
      boundGeneration_[card] = generation_;
    }
    card->show();
  }
  // Leftovers go when the range shrinks or the list empties. deleteLater() waits for the event
  // loop, because a card's own click handler may be what led here.
  for (TillShelfCard* card : spare) {
    boundGeneration_.erase(card);
    card->deleteLater();
  }
}

}  // namespace tamberlo
