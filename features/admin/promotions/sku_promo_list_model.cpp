/*
 * Supplies and paints the rows of the promo-price list. The model keeps a shared, ordered list of
 * product ids and looks the product up in the catalogue index whenever a role is read, so a plain
 * repaint picks up new prices and flags. The delegate draws name, price line and switch from those
 * roles, and turns a left-button release into one of two callbacks that carry the row number.
 */
#include "features/admin/promotions/sku_promo_list_model.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/format/slip_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/shop_rules/utf16_order.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

SkuPromoListModel::SkuPromoListModel(const CatalogIndex& index, QObject* parent)
    : QAbstractListModel(parent), index_(index), ids_(std::make_shared<const std::vector<std::string>>()) {}

// The reset makes the view drop its indexes and count the rows afresh. `ids` must not be null,
// since rowCount() and idAt() dereference it; the constructor starts from an empty list for that
// reason.
void SkuPromoListModel::setIds(std::shared_ptr<const std::vector<std::string>> ids) {
  beginResetModel();
  ids_ = std::move(ids);
  endResetModel();
}

int SkuPromoListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ids_->size());
}

QString SkuPromoListModel::priceLine(double price, bool promoOn, double promoPrice) {
  QString line = "ปกติ " + qs(formatSlipMoney(price)) + " บาท";
  if (promoOn) line += " · โปร " + qs(formatSlipMoney(promoPrice)) + " บาท";
  return line;
}

QVariant SkuPromoListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  // A product that has left the index keeps its row until the next setIds(), but yields empty
  // values, which paint as blank text and a switch that is off.
  const Product* product = index_.byId(idAt(index.row()));
  if (!product) return {};
  switch (role) {
    case kNameRole:
    case Qt::DisplayRole:
      return qs(product->name);
    case kPriceLineRole:
      return priceLine(product->price, product->enablePromo, product->promoPrice);
    case kPromoOnRole:
      return product->enablePromo;
    default:
      return {};
  }
}

std::vector<std::string> SkuPromoListModel::sortByName(std::vector<std::pair<std::string, std::string>> namesAndIds) {
  // The lowered names are sort keys only and are dropped afterwards. Equal names stay in the order
  // they came: ("Tea", a), ("Cola", b), ("tea", c) gives b, a, c.
  for (auto& [name, id] : namesAndIds) name = asciiLowerCase(name);
  std::stable_sort(namesAndIds.begin(), namesAndIds.end(),
                   [](const auto& a, const auto& b) { return utf16Less(a.first, b.first); });
  std::vector<std::string> ids;
  ids.reserve(namesAndIds.size());
  for (auto& [name, id] : namesAndIds) ids.push_back(std::move(id));
  return ids;
}

SkuPromoRowDelegate::SkuPromoRowDelegate(std::function<void(int)> onSwitch, std::function<void(int)> onOpen,
                                         QObject* parent)
    : QStyledItemDelegate(parent), onSwitch_(std::move(onSwitch)), onOpen_(std::move(onOpen)) {}

QRect SkuPromoRowDelegate::switchRect(const QRect& row) {
  // For a 400 by 64 row at the origin, right() is 399 and center().y() is 31, so the switch starts
  // at x 339, y 19. Painting and hit testing both take the place from here and so stay in step.
  return QRect(row.right() - 16 - 44, row.center().y() - 12, 44, 24);
}

void SkuPromoRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect;
  painter->fillRect(row, Qt::white);
  painter->setPen(QColor::fromRgba(pos_colors::kLine));
  painter->drawLine(row.bottomLeft(), row.bottomRight());

  const QRect toggle = switchRect(row);
  // Leaves 12 px before the switch: on a 400 px row the width is 339 - 28 = 311, starting at 16.
  // The name gets the upper half and the price line the lower.
  const QRect text(row.left() + 16, row.top() + 8, toggle.left() - row.left() - 28, row.height() - 16);
  QFont nameFont = PosTheme::thai(QColor::fromRgba(pos_colors::kInk), 15, 600).font();
  painter->setFont(nameFont);
  painter->setPen(QColor::fromRgba(pos_colors::kInk));
  const QFontMetrics nameMetrics(nameFont);
  painter->drawText(
      text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
      nameMetrics.elidedText(index.data(SkuPromoListModel::kNameRole).toString(), Qt::ElideRight, text.width()));
  QFont lineFont = PosTheme::thai(QColor::fromRgba(pos_colors::kSlate), 13).font();
  painter->setFont(lineFont);
  painter->setPen(QColor::fromRgba(pos_colors::kSlate));
  painter->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(lineFont).elidedText(index.data(SkuPromoListModel::kPriceLineRole).toString(),
                                                      Qt::ElideRight, text.width()));

  const bool on = index.data(SkuPromoListModel::kPromoOnRole).toBool();
  painter->setPen(Qt::NoPen);
  painter->setBrush(on ? QColor::fromRgba(pos_colors::kBrand) : QColor::fromRgba(pos_colors::kLine));
  painter->drawRoundedRect(toggle, 12, 12);
  painter->setBrush(Qt::white);
  const int knob = toggle.height() - 6;
  painter->drawEllipse(QRect(on ? toggle.right() - 3 - knob : toggle.left() + 3, toggle.top() + 3, knob, knob));
  painter->restore();
}

QSize SkuPromoRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), kRowHeight);
}

bool SkuPromoRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  // The row may go while a handler runs (a page opens over it).
  const int row = index.row();
  // The switch answers on 60 by 48 px, more than the 44 by 24 drawn, so a near miss does not open
  // the page.
  if (switchRect(option.rect).adjusted(-8, -12, 8, 12).contains(mouse->position().toPoint())) {
    onSwitch_(row);
  } else {
    onOpen_(row);
  }
  return true;
}

}  // namespace tamberlo
