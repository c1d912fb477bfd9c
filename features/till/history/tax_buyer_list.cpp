/*
 * Shows tax buyers as hand-painted rows and hands the tapped one to a callback. The model owns the
 * vector of buyers, while the delegate and the tap handler read it straight from buyers() by row
 * instead of through data(). A view with this delegate therefore needs the model set directly, as
 * a proxy model in between would leave the rows blank. The model must outlive any tap, because the
 * handler keeps a plain pointer to it.
 */
#include "features/till/history/tax_buyer_list.hpp"

#include <QPainter>
#include <QTextBoundaryFinder>

#include "domain/models/common/record_text.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

int TaxBuyerListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is itself a row, and rows of a flat list have no children.
  return parent.isValid() ? 0 : static_cast<int>(buyers_.size());
}

QVariant TaxBuyerListModel::data(const QModelIndex& index, int role) const {
  if (index.row() < 0 || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return qs(buyers_[index.row()].name);
  return {};
}

void TaxBuyerListModel::setBuyers(std::vector<TaxBuyer> buyers) {
  // The reset brackets the swap so that views drop their old indexes. References taken earlier
  // from buyers() are dead after it.
  beginResetModel();
  buyers_ = std::move(buyers);
  endResetModel();
}

QString taxBuyerSubtitle(const TaxBuyer& buyer) {
  QStringList parts;
  // A blank branch or phone trims to empty and leaves no stray separator: "0105", "  " and "081"
  // give "0105 · 081".
  for (const std::string& part : {buyer.taxId, trimWhitespace(buyer.branch), trimWhitespace(buyer.phone)}) {
    if (!part.empty()) parts << qs(part);
  }
  return parts.join(" · ");
}

QString taxBuyerBadge(const TaxBuyer& buyer) {
  const QString name = qs(buyer.name);
  if (name.isEmpty()) return "?";
  // Cutting by grapheme keeps Thai vowel and tone marks on their consonant: "ที่ดิน" gives "ที่",
  // which is three UTF-16 units.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = graphemes.toNextBoundary();
  return name.left(end > 0 ? end : 1);
}

// Only the height matters here, since paint() widens the row to the viewport itself.
QSize TaxBuyerRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {1, kRowHeight}; }

void TaxBuyerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const TaxBuyerListModel*>(index.model());
  if (!model || index.row() >= model->rowCount()) return;
  const TaxBuyer& buyer = model->buyers()[static_cast<size_t>(index.row())];
  QPainter& p = *painter;
  // The painter is shared with the other rows, so its pen, brush and font are put back at the end.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QRect row = option.rect;
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) row.setWidth(view->viewport()->width());
  if (option.state & QStyle::State_MouseOver) p.fillRect(row, QColor::fromRgba(pos_colors::kTableHeading));
  const QRectF badge(row.left() + 8, row.center().y() - 18, 36, 36);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(pos_colors::kBrandPale));
  p.drawEllipse(badge);
  p.setPen(QColor::fromRgba(pos_colors::kBrand));
  p.setFont(PosTheme::thai(std::nullopt, 16, 700).font());
  p.drawText(badge, Qt::AlignCenter, taxBuyerBadge(buyer));
  const qreal left = badge.right() + 12;
  // Stops the text 8 pixels short of the chevron. With a right edge of 399 the text runs from 56
  // to 359 and the chevron starts at 367.
  const qreal width = row.right() - 40 - left;
  const QFont title = PosTheme::thai(std::nullopt, 15, 600).font();
  p.setFont(title);
  p.setPen(QColor::fromRgba(pos_colors::kInk));
  p.drawText(QRectF(left, row.top() + 8, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(title).elidedText(qs(buyer.name), Qt::ElideRight, int(width)));
  const QFont small = PosTheme::thai(std::nullopt, 13, 400).font();
  p.setFont(small);
  p.setPen(QColor::fromRgba(pos_colors::kSlate));
  p.drawText(QRectF(left, row.top() + 32, width, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(small).elidedText(taxBuyerSubtitle(buyer), Qt::ElideRight, int(width)));
  paintMaterialIcon(p, "chevron_right", QRectF(row.right() - 32, row.center().y() - 10, 20, 20),
                    QColor::fromRgba(pos_colors::kSlate));
  p.restore();
}

QListView* makeTaxBuyerList(TaxBuyerListModel* model, std::function<void(const TaxBuyer&)> onTap, QWidget* parent) {
  auto* list = new QListView(parent);
  list->setModel(model);
  // The view does not take ownership of a delegate, so making the list its parent is what frees
  // it.
  list->setItemDelegate(new TaxBuyerRowDelegate(list));
  // Sound only while sizeHint() gives the same size for every row.
  list->setUniformItemSizes(true);
  list->setFrameShape(QFrame::NoFrame);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setResizeMode(QListView::Adjust);
  list->setMouseTracking(true);
  QObject::connect(list, &QListView::clicked, list, [model, onTap = std::move(onTap)](const QModelIndex& index) {
    // `onTap` must hold a callable. It gets a reference into the model's vector, so it has to copy
    // the buyer before anything calls setBuyers().
    if (index.row() < model->rowCount()) onTap(model->buyers()[static_cast<size_t>(index.row())]);
  });
  return list;
}

}  // namespace tamberlo
