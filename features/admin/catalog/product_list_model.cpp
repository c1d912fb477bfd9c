/*
 * Shows the product list as rows of equal height, with thumbnails that are fetched and decoded in
 * the background. The model maps row numbers to entries of a shared catalogue; the view works out
 * which rows are in sight and has the delegate paint them from the model's roles. Painting a row
 * with an image asks ProductThumbs for it, which answers with a null image until its load is done
 * and then calls ready. Since positions are computed from kRowHeight alone, the view needs no
 * layout pass, but no row may differ in height.
 */
#include "features/admin/catalog/product_list_model.hpp"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "core/format/display_money.hpp"
#include "core/format/slip_money.hpp"
#include "platform/async/background.hpp"
#include "platform/http/http_client.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {

namespace {

// Held thumbnails are matched by this hash, so the source text, possibly a whole inline image,
// need not be kept beside them.
size_t sourceKey(const std::string& source) { return std::hash<std::string>()(source); }

// What a row draws of its entry.
bool drawsTheSame(const ProductListEntry& a, const ProductListEntry& b) {
  // A field that paint or subtitleOf starts to draw must be compared here too, or continues would
  // leave rows on screen with the old value. The id counts because the thumbnail is looked up by
  // it.
  return a.id == b.id && a.name == b.name && a.price == b.price && a.cost == b.cost && a.stock == b.stock &&
         a.categoryLabel == b.categoryLabel && a.unit == b.unit && a.barcodes == b.barcodes && a.hasVat == b.hasVat &&
         a.hasImage == b.hasImage;
}

}  // namespace

ProductThumbs::ProductThumbs(Scheduler& scheduler, HttpClient* http, ImageOf imageOf)
    : scheduler_(scheduler), http_(http), imageOf_(std::move(imageOf)) {}

ProductThumbs::~ProductThumbs() { *alive_ = false; }

// Scales the image until it covers the square, then cuts out the middle. A picture twice as wide
// as high becomes 2 * kSide by kSide and loses kSide / 2 on the left and on the right. Unreadable
// bytes give a null image, which load treats as a failure.
QImage ProductThumbs::decode(const QByteArray& bytes) {
  QImage image;
  if (!image.loadFromData(bytes)) return {};
  const QSize cover = image.size().scaled(kSide, kSide, Qt::KeepAspectRatioByExpanding);
  QImage scaled = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return scaled.copy((scaled.width() - kSide) / 2, (scaled.height() - kSide) / 2, kSide, kSide);
}

// Does not wait: a null image means no source, still loading, or failed. A failure is held under
// its source key like a success, so repaints do not retry it until the source changes or the entry
// is dropped. loading_ allows one load per product at a time; if the source changes meanwhile, the
// finished entry has the old key and the next call loads again.
QImage ProductThumbs::get(const std::string& productId) {
  const std::string source = imageOf_(productId);
  if (source.empty()) return {};
  const size_t key = sourceKey(source);
  if (auto held = held_.find(productId); held != held_.end() && held->second.source == key) return held->second.image;
  if (loading_.insert(productId).second) load(productId, source, key);
  return {};
}

void ProductThumbs::load(const std::string& productId, const std::string& source, size_t key) {
  // The callback may run after this object is gone. It checks the weak pointer before it touches
  // any member, and it has its own copy of the id.
  std::weak_ptr<bool> alive = alive_;
  auto finish = [this, alive, productId, key](const Future<QImage>& done) {
    if (!alive.lock()) return;
    loading_.erase(productId);
    Held held{.source = key};
    if (done.hasError() || done.get().isNull())
      held.failed = true;
    else
      held.image = done.get();
    keep(productId, std::move(held));
    if (ready) ready(productId);
  };
  if (source.starts_with("data:")) {
    runInBackground(scheduler_, [source] {
      // Base64 has no commas, so the last one ends the header. Without a comma npos + 1 wraps to 0
      // and the whole text is decoded.
      const size_t comma = source.rfind(',');
      return decode(QByteArray::fromBase64(QByteArray::fromStdString(source.substr(comma + 1))));
    }).onComplete(finish);
    return;
  }
  // With no client the failure is recorded at once, so later calls for this source stop at the
  // held entry. ready is not called, as there is no new picture to show.
  if (!http_) {
    keep(productId, Held{.source = key, .failed = true});
    loading_.erase(productId);
    return;
  }
  // Taken as a local so that the response handler does not capture this, which may be gone by
  // then. The scheduler itself has to outlive the request.
  Scheduler& scheduler = scheduler_;
  http_->send(HttpRequest{.url = source})
      .then([&scheduler](const HttpResponse& response) {
        // The throw turns a non-2xx answer into a failed future, which finish records as failed
        // without trying to decode the body.
        if (response.status < 200 || response.status >= 300) throw std::runtime_error("thumbnail status");
        return runInBackground(scheduler, [body = response.body] { return decode(QByteArray::fromStdString(body)); });
      })
      .onComplete(finish);
}

void ProductThumbs::keep(const std::string& productId, Held held) {
  // Only a newly inserted id joins order_, so an id is queued once however often its image is
  // replaced. Eviction goes by that first insertion, not by last use.
  if (held_.insert_or_assign(productId, std::move(held)).second) order_.push_back(productId);
  while (held_.size() > kKept && !order_.empty()) {
    held_.erase(order_.front());
    order_.pop_front();
  }
}

// Drops this reference on a background task. If it is the last one, freeing all the entries
// happens there and does not stall the calling thread.
void releaseOffLoop(Scheduler& scheduler, std::shared_ptr<const ProductListCatalog> catalog) {
  if (!catalog) return;
  runInBackground(scheduler, [catalog = std::move(catalog)]() mutable {
    catalog.reset();
    return true;
  });
}

ProductListModel::ProductListModel(Scheduler& scheduler, ProductThumbs& thumbs, QObject* parent)
    : QAbstractListModel(parent), scheduler_(scheduler), thumbs_(thumbs) {}

ProductListModel::~ProductListModel() { releaseOffLoop(scheduler_, std::move(catalog_)); }

// True when the new rows start with the ones on show, drawn alike: 50 rows followed by 80 whose
// first 50 match. An empty list goes the reset way, and kLongestContinued bounds the cost of
// comparing. The row numbers may differ, since only the entries behind them are compared.
bool ProductListModel::continues(const ProductListCatalog& catalog, const std::vector<uint32_t>& rows) const {
  if (!catalog_ || rows_.empty() || rows_.size() > kLongestContinued || rows.size() < rows_.size()) return false;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!drawsTheSame(catalog_->entries()[rows_[i]], catalog.entries()[rows[i]])) return false;
  }
  return true;
}

void ProductListModel::setRows(std::shared_ptr<const ProductListCatalog> catalog, std::vector<uint32_t> rows) {
  if (continues(*catalog, rows)) {
    // The rows shown stay as they are: only the new ones are announced, so
    // the rows in sight are not drawn again.
    const int first = rowCount();
    const int last = int(rows.size()) - 1;
    std::shared_ptr<const ProductListCatalog> before = std::exchange(catalog_, std::move(catalog));
    // Growing from 50 to 80 rows announces 50 to 79. At an equal count last is 49 and nothing is
    // announced, yet rows_ must still be swapped because its numbers refer to the new catalogue.
    if (last >= first) beginInsertRows({}, first, last);
    rows_.swap(rows);
    if (last >= first) endInsertRows();
    releaseOffLoop(scheduler_, std::move(before));
    return;
  }
  std::shared_ptr<const ProductListCatalog> before = std::move(catalog_);
  beginResetModel();
  catalog_ = std::move(catalog);
  rows_.swap(rows);
  endResetModel();
  // The old catalogue goes last, after the views have heard of the reset, because entryRole gives
  // out raw pointers into it.
  releaseOffLoop(scheduler_, std::move(before));
}

// No range check here: the caller must pass a row below rowCount.
const ProductListEntry& ProductListModel::entryAt(int row) const { return catalog_->entries()[rows_[size_t(row)]]; }

int ProductListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ProductListEntry& entry = entryAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return qs(entry.name);
    case entryRole:
      // The pointer is good only while the model keeps this catalogue, so a reader must use it at
      // once and not store it.
      return QVariant::fromValue(static_cast<const void*>(&entry));
    case thumbRole:
      // Asking for this role can start a load, so it should be read only for rows about to be
      // drawn.
      return entry.hasImage ? QVariant(thumbs_.get(entry.id)) : QVariant();
    default:
      return {};
  }
}

// Price and stock are always present, the rest only when set. An entry with cost 0, a unit, and no
// category, barcode or VAT gives three parts: price, unit, stock.
QString ProductListModel::subtitleOf(const ProductListEntry& entry) {
  std::vector<std::string> parts{formatDisplayMoney(entry.price)};
  if (entry.cost > 0) parts.push_back("ต้นทุน " + formatDisplayMoney(entry.cost));
  if (!entry.categoryLabel.empty()) parts.push_back(entry.categoryLabel);
  if (!entry.unit.empty()) parts.push_back(entry.unit);
  if (!entry.barcodes.empty()) parts.push_back(entry.barcodes.front());
  parts.push_back("สต็อก " + formatDisplayMoney(entry.stock));
  if (entry.hasVat) parts.push_back("VAT");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " · ") + part;
  return qs(text);
}

void ProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* entry =
      static_cast<const ProductListEntry*>(index.data(ProductListModel::entryRole).value<const void*>());
  if (!entry) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect tile = option.rect.adjusted(12, 4, -12, -4);
  const bool hovered = option.state & QStyle::State_MouseOver;
  painter->setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  painter->setBrush(hovered ? pos_colors::color(pos_colors::kTableHeading) : QColor(Qt::white));
  // The half-pixel inset centres the 1-pixel outline on the pixels, which keeps it sharp under
  // antialiasing.
  painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  const QRectF thumb(tile.left() + 12, tile.top() + (tile.height() - 44) / 2.0, 44, 44);
  QPainterPath clip;
  clip.addRoundedRect(thumb, 10, 10);
  painter->fillPath(clip, pos_colors::color(pos_colors::kPage));
  const QImage image = index.data(ProductListModel::thumbRole).value<QImage>();
  if (!image.isNull()) {
    // The inner save and restore keep the rounded clip from cutting off the texts drawn
    // afterwards.
    painter->save();
    painter->setClipPath(clip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(thumb, image);
    painter->restore();
  } else {
    paintMaterialIcon(
        *painter, "inventory_2",
        thumb.adjusted(thumb.width() * 0.25, thumb.height() * 0.25, -thumb.width() * 0.25, -thumb.height() * 0.25),
        pos_colors::color(pos_colors::kSlate));
  }
  painter->setFont(posFont(18, 800));
  const QString price = qs("฿" + formatSlipMoney(entry->price));
  const QString left = qs("คงเหลือ " + formatDisplayMoney(entry->stock));
  // The price is measured with the painter's font, so setFont must come first; the stock line uses
  // its own smaller font. The wider of the two sets the column.
  const int trailingWidth =
      std::max(painter->fontMetrics().horizontalAdvance(price), QFontMetrics(posFont(12)).horizontalAdvance(left)) + 4;
  const QRect trailing(tile.right() - 12 - trailingWidth, tile.top(), trailingWidth, tile.height());
  painter->setPen(pos_colors::color(pos_colors::kInk));
  painter->drawText(trailing.adjusted(0, 0, 0, -tile.height() / 2 + 6), Qt::AlignRight | Qt::AlignBottom, price);
  painter->setFont(posFont(12));
  painter->setPen(pos_colors::color(pos_colors::kSlate));
  painter->drawText(trailing.adjusted(0, tile.height() / 2 + 2, 0, 0), Qt::AlignRight | Qt::AlignTop, left);
  // Name and subtitle get what lies between thumbnail and price column, with 12 pixels free on
  // both sides. In a row 400 wide with a trailing width of 80, the thumbnail ends at 68 and the
  // column starts at 295, so the text starts at 80 and is 295 - 68 - 24 = 203 wide.
  const QRect text(int(thumb.right()) + 12, tile.top() + 8, trailing.left() - int(thumb.right()) - 24,
                   tile.height() - 16);
  painter->setPen(pos_colors::color(pos_colors::kInk));
  painter->setFont(posFont(15, 700));
  painter->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(qs(entry->name), Qt::ElideRight, text.width()));
  painter->setPen(pos_colors::color(pos_colors::kSlate));
  painter->setFont(posFont(13));
  painter->drawText(
      text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
      painter->fontMetrics().elidedText(ProductListModel::subtitleOf(*entry), Qt::ElideRight, text.width()));
  painter->restore();
}

// Must agree with kRowHeight, which the view uses directly in its own arithmetic.
QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kRowHeight};
}

ProductListView::ProductListView(ProductListModel* model, QWidget* parent) : QAbstractItemView(parent) {
  setObjectName("product_list");
  setModel(model);
  setItemDelegate(new ProductRowDelegate(this));
  setMouseTracking(true);
  // Makes the viewport receive the hover events that viewportEvent turns into the highlighted row.
  viewport()->setAttribute(Qt::WA_Hover);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setPosScrollTransparent(this);
}

// Adds blank scroll space below the last row; the range has to be recomputed for it to take
// effect.
void ProductListView::setEndRoom(int pixels) {
  endRoom_ = pixels;
  updateGeometries();
}

int ProductListView::rowCount() const { return model()->rowCount(); }

int ProductListView::verticalOffset() const { return verticalScrollBar()->value(); }

// Takes a viewport y and gives -1 outside the rows, end room included. The negative case is caught
// before the division, which truncates toward zero and would turn -1 into row 0.
int ProductListView::rowAt(int y) const {
  const int content = y + verticalOffset();
  if (content < 0) return -1;
  const int row = content / ProductRowDelegate::kRowHeight;
  return row < rowCount() ? row : -1;
}

QRect ProductListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model()) return {};
  const int height = ProductRowDelegate::kRowHeight;
  return {0, index.row() * height - verticalOffset(), viewport()->width(), height};
}

QModelIndex ProductListView::indexAt(const QPoint& point) const {
  if (point.x() < 0 || point.x() >= viewport()->width()) return {};
  const int row = rowAt(point.y());
  return row < 0 ? QModelIndex() : model()->index(row, 0);
}

// Targets are in content pixels and may fall outside the range, since the scroll bar clamps them.
// EnsureVisible moves only when a row is cut off, and then just far enough to show it whole.
void ProductListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const QRect rect = visualRect(index);
  if (!rect.isValid()) return;
  QScrollBar* bar = verticalScrollBar();
  const int height = ProductRowDelegate::kRowHeight;
  const int top = index.row() * height;
  const int shown = viewport()->height();
  switch (hint) {
    case PositionAtTop:
      bar->setValue(top);
      break;
    case PositionAtBottom:
      bar->setValue(top + height - shown);
      break;
    case PositionAtCenter:
      bar->setValue(top - (shown - height) / 2);
      break;
    case EnsureVisible:
      if (rect.top() < 0)
        bar->setValue(top);
      else if (rect.bottom() >= shown)
        bar->setValue(top + height - shown);
      break;
  }
}

// Without a current row the start is -1, so Down goes to row 0 and Up is clamped to 0 as well.
// Moves stop at both ends instead of wrapping, and a page is at least one row even in a very low
// viewport.
QModelIndex ProductListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int count = rowCount();
  if (count == 0) return {};
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  const int page = std::max(1, viewport()->height() / ProductRowDelegate::kRowHeight);
  int row = current;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      row = current - 1;
      break;
    case MoveDown:
    case MoveNext:
      row = current + 1;
      break;
    case MovePageUp:
      row = current - page;
      break;
    case MovePageDown:
      row = current + page;
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = count - 1;
      break;
    default:
      return currentIndex();
  }
  return model()->index(std::clamp(row, 0, count - 1), 0);
}

void ProductListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  const QRect area = rect.normalized();
  const int first = rowAt(std::max(area.top(), 0));
  const int last = rowAt(std::min(area.bottom(), viewport()->height() - 1));
  // If either end lies past the last row, an empty selection is passed on; the flags still apply,
  // so one that clears removes the old selection.
  if (first < 0 || last < 0) {
    selectionModel()->select(QItemSelection(), flags);
    return;
  }
  selectionModel()->select(QItemSelection(model()->index(first, 0), model()->index(last, 0)), flags);
}

QRegion ProductListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  for (const QItemSelectionRange& range : selection) {
    // Rows in a range are adjacent, so uniting the first and last rectangle covers those between.
    region += visualRect(model()->index(range.top(), 0))
                  .united(visualRect(model()->index(range.bottom(), 0)))
                  .intersected(viewport()->rect());
  }
  return region;
}

// The maximum is the content height plus end room, less the viewport height. It stays 0 when
// everything fits, and must be recomputed whenever one of the three changes.
void ProductListView::updateGeometries() {
  QScrollBar* bar = verticalScrollBar();
  const int shown = viewport()->height();
  bar->setRange(0, std::max(0, rowCount() * ProductRowDelegate::kRowHeight + endRoom_ - shown));
  bar->setPageStep(shown);
  bar->setSingleStep(ProductRowDelegate::kRowHeight / 4);
  QAbstractItemView::updateGeometries();
}

void ProductListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  updateGeometries();
  // Rows put after those in sight leave the picture as it is.
  const int top = start * ProductRowDelegate::kRowHeight - verticalOffset();
  if (top < viewport()->height())
    viewport()->update(QRect(0, std::max(0, top), viewport()->width(), viewport()->height()));
}

void ProductListView::scrollContentsBy(int dx, int dy) {
  // Scrolling puts another row under a pointer that has not moved, so the highlight is dropped
  // until the next hover event.
  setHovered(-1);
  QAbstractItemView::scrollContentsBy(dx, dy);
}

bool ProductListView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
      setHovered(rowAt(static_cast<QHoverEvent*>(event)->position().toPoint().y()));
      break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
      setHovered(-1);
      break;
    default:
      break;
  }
  return QAbstractItemView::viewportEvent(event);
}

// Repaints just the row left and the row entered. A row number that no longer exists after a reset
// gives an invalid index and an empty rectangle, which is harmless.
void ProductListView::setHovered(int row) {
  if (row == hovered_) return;
  const int before = std::exchange(hovered_, row);
  for (int changed : {before, row}) {
    if (changed >= 0) viewport()->update(visualRect(model()->index(changed, 0)));
  }
}

void ProductListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const int height = ProductRowDelegate::kRowHeight;
  const QRect area = event->rect();
  // Only rows touching the exposed area are drawn, which also limits thumbnail loads to them. With
  // no rows last is -1 and the loop does not run.
  const int first = std::max(0, (area.top() + verticalOffset()) / height);
  const int last = std::min(rowCount() - 1, (area.bottom() + verticalOffset()) / height);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QStyle::State plain = option.state;
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, 0);
    option.rect = visualRect(index);
    // Starts again from the plain state, so that one row's selection or hover does not carry over
    // to the next.
    option.state = plain;
    if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
    if (row == hovered_) option.state |= QStyle::State_MouseOver;
    itemDelegate()->paint(&painter, option, index);
  }
}

void ProductListView::mouseReleaseEvent(QMouseEvent* event) {
  QAbstractItemView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // Goes by where the button is released; a release in the blank space below the rows opens
  // nothing.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) emit opened(index.row());
}

void ProductListView::keyPressEvent(QKeyEvent* event) {
  // Handled before the base class, which has its own response to Return. Without a current row the
  // key goes on to it.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    emit opened(currentIndex().row());
    return;
  }
  QAbstractItemView::keyPressEvent(event);
}

}  // namespace tamberlo
