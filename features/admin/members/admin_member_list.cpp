/*
 * Shows the members as a searchable list of painted rows. The model keeps its own copy of the
 * members, a lower-cased search key for each at the same index, and rows_, the indices that passed
 * the last filter. setMembers() empties rows_, so filter() must follow it before anything is
 * listed. The delegate draws each row as a tile with a card button, and the view uses the same
 * rectangle to decide whether a click asks for the card or opens the member. Rows run from the
 * last member to the first.
 */
#include "features/admin/members/admin_member_list.hpp"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "core/format/display_money.hpp"
#include "features/admin/members/member_page_texts.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr int kCardButton = 40;
constexpr const char* kCardTip = "พิมพ์บัตร";

// Thai has no case: text of ASCII and Thai letters is lowered byte by byte,
// in place, anything else through Qt.
std::string lowerCased(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte >= 'A' && byte <= 'Z') text[i] = static_cast<char>(byte - 'A' + 'a');
      continue;
    }
    // Thai letters take three bytes in UTF-8, E0 followed by B8 or B9 and one more, as in E0 B8 81
    // for "ก". A sequence cut short by the end of the text does not count and goes to Qt.
    const bool thai =
        byte == 0xE0 && i + 2 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) == 0xB8 || static_cast<unsigned char>(text[i + 1]) == 0xB9);
    // Qt lowers the whole text again from the start; the ASCII letters already lowered are not
    // changed by that.
    if (!thai) return QString::fromStdString(text).toLower().toStdString();
    // Skips two bytes here and the third through the loop's own step.
    i += 2;
  }
  return text;
}

// Made for every member each time a page opens: built in one allocation.
std::string searchKeyOf(const Member& m) {
  const size_t nameSize = m.name ? m.name->size() : 0;
  std::string key;
  // The 2 is for the two line breaks. Name "Ann", phone "081" and barcode "X9" give
  // "ann\n081\nx9"; a member without a name has a key that starts with the break.
  key.reserve(nameSize + m.phone.size() + m.barcode.size() + 2);
  if (m.name) key += *m.name;
  key += '\n';
  key += m.phone;
  key += '\n';
  key += m.barcode;
  return lowerCased(std::move(key));
}

// A badge: a card with a stripe.
void paintCardBadge(QPainter& painter, const QRect& box, bool hovered) {
  const QColor brand = pos_colors::color(pos_colors::kBrand);
  painter.setPen(Qt::NoPen);
  painter.setBrush(hovered ? pos_colors::color(pos_colors::kBrandPale) : QColor(Qt::transparent));
  painter.drawEllipse(box);
  const QRectF card(box.center().x() - 11, box.center().y() - 7.5, 22, 15);
  painter.setPen(QPen(brand, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(card, 3, 3);
  painter.drawLine(QPointF(card.left() + 4, card.top() + 5), QPointF(card.left() + 11, card.top() + 5));
  painter.drawLine(QPointF(card.left() + 4, card.top() + 10), QPointF(card.right() - 4, card.top() + 10));
}

void paintAvatar(QPainter& painter, const QRectF& box) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(pos_colors::color(pos_colors::kBrandPale));
  painter.drawEllipse(box);
  painter.setBrush(pos_colors::color(pos_colors::kBrand));
  // The figure is drawn on a grid of 24 units. For a box 36 pixels wide a unit is 1.5 pixels, so
  // the head has a radius of 5.25 and its centre lies 13.5 below the top.
  const double u = box.width() / 24;
  painter.drawEllipse(QPointF(box.center().x(), box.top() + 9 * u), 3.5 * u, 3.5 * u);
  // Qt counts angles in sixteenths of a degree, so this is the upper half of the ellipse: the
  // shoulders.
  painter.drawChord(QRectF(box.left() + 6 * u, box.top() + 14 * u, 12 * u, 10 * u), 0, 180 * 16);
}

}  // namespace

// A change of a few members, as after a save, copies only those and makes
// only their keys again: a shop's whole list is too long to copy on a turn.
void AdminMemberListModel::setMembers(const std::vector<Member>& members) {
  beginResetModel();
  // With a different count the positions can no longer be compared one to one, so all members are
  // copied and all keys are made again.
  if (members.size() != members_.size()) {
    members_ = members;
    keys_.clear();
    keys_.reserve(members_.size());
    for (const Member& m : members_) keys_.push_back(searchKeyOf(m));
  } else {
    for (size_t i = 0; i < members.size(); ++i) {
      if (members_[i] == members[i]) continue;
      // Only the texts that go into the key matter here. A member whose points alone changed is
      // copied but keeps its key.
      const bool sameKey = members_[i].name == members[i].name && members_[i].phone == members[i].phone &&
                           members_[i].barcode == members[i].barcode;
      members_[i] = members[i];
      if (!sameKey) keys_[i] = searchKeyOf(members_[i]);
    }
  }
  // The old indices may point past the end of a shorter list, and the new texts may no longer
  // match the query. The model has no rows until filter() runs.
  rows_.clear();
  endResetModel();
}

// A query never holds "\n", so no match spans two texts.
size_t AdminMemberListModel::filter(const std::string& query) {
  // Lowered by the same function as the keys, so " ANN" finds "ann". A query of only spaces
  // becomes empty and lets every member through.
  const std::string wanted = lowerCased(QString::fromStdString(query).trimmed().toStdString());
  beginResetModel();
  rows_.clear();
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (wanted.empty() || keys_[i].find(wanted) != std::string::npos) rows_.push_back(i);
  }
  endResetModel();
  return rows_.size();
}

const Member& AdminMemberListModel::memberAt(int row) const {
  // Turns the order round: with rows_ holding 0, 2 and 5, row 0 is member 5 and row 2 is member 0.
  // The row is not checked here, so it must lie between 0 and rowCount() - 1.
  return members_[rows_[rows_.size() - 1 - static_cast<size_t>(row)]];
}

int AdminMemberListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a member's row, which has no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant AdminMemberListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Member& member = memberAt(index.row());
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    // A missing name and an empty one both fall back to the phone, so the name is dereferenced
    // only when it holds text.
    return qs(member.name.value_or("").empty() ? member.phone : *member.name);
  }
  if (role == subtitleRole || role == Qt::AccessibleDescriptionRole) return subtitleOf(member);
  return {};
}

QString AdminMemberListModel::subtitleOf(const Member& member) {
  return qs(member.phone + " · แต้ม " + std::to_string(member.points) + " · เงินเซนต์ " +
            formatDisplayMoney(member.creditBalance));
}

QRect AdminMemberRowDelegate::cardButtonRect(const QRect& row) {
  // Expects the tile, meaning the row without its 4 pixel gaps, and painting, tooltip and click
  // must all pass the same one to agree on the button. For a tile from x 0 with a width of 400,
  // right() is 399 and the button starts at 347.
  return {row.right() - kCardButton - 12, row.top() + (row.height() - kCardButton) / 2, kCardButton, kCardButton};
}

QSize AdminMemberRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {240, kRowHeight};
}

void AdminMemberRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  // The view's painter is shared by the rows, so its pen, brush and font are put back at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // 4 pixels off the top and the bottom leave 8 between neighbouring tiles.
  const QRect tile = option.rect.adjusted(0, 4, 0, -4);
  const bool hovered = option.state & QStyle::State_MouseOver;
  painter->setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  painter->setBrush(hovered ? pos_colors::color(pos_colors::kTableHeading) : QColor(Qt::white));
  // Moved in by half a pixel so that the one pixel border falls on whole pixels.
  painter->drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  paintAvatar(*painter, QRectF(tile.left() + 12, tile.top() + (tile.height() - 36) / 2.0, 36, 36));
  const QRect card = cardButtonRect(tile);
  // The text starts after the avatar, 12 + 36 + 12 pixels in, and ends 8 before the card button.
  // The title takes the upper half, the subtitle the lower.
  const QRect text(tile.left() + 60, tile.top() + 8, card.left() - tile.left() - 68, tile.height() - 16);
  painter->setPen(pos_colors::color(pos_colors::kInk));
  // Set before eliding, which measures with the painter's current font.
  painter->setFont(posFont(15, 700));
  painter->drawText(
      text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
  painter->setPen(pos_colors::color(pos_colors::kSlate));
  painter->setFont(posFont(13, 400));
  painter->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(index.data(AdminMemberListModel::subtitleRole).toString(),
                                                      Qt::ElideRight, text.width()));
  // The option tells only that the mouse is over the row, so the pointer is read afresh to light
  // up the button alone. Without a widget, (-1, -1) stands for no pointer.
  const QPoint cursor = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
  paintCardBadge(*painter, card, hovered && card.contains(cursor));
  painter->restore();
}

bool AdminMemberRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && cardButtonRect(option.rect.adjusted(0, 4, 0, -4)).contains(event->pos())) {
    QToolTip::showText(event->globalPos(), kCardTip, view);
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

AdminMemberList::AdminMemberList(AdminMemberListModel* model, QWidget* parent) : QListView(parent) {
  setObjectName("admin_member_list");
  setModel(model);
  setItemDelegate(new AdminMemberRowDelegate(this));
  // All rows have one height, so the view need not ask for the size of each one in a long list.
  setUniformItemSizes(true);
  setMouseTracking(true);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setPosScrollTransparent(this);
}

void AdminMemberList::mouseReleaseEvent(QMouseEvent* event) {
  // The base class goes first, so that its own handling of the release is finished before a signal
  // lets the page act.
  QListView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  const QRect tile = visualRect(index).adjusted(0, 4, 0, -4);
  if (AdminMemberRowDelegate::cardButtonRect(tile).contains(event->position().toPoint())) {
    // Both signals carry the row as shown, not the position in the member list; memberAt()
    // translates it.
    emit cardAsked(index.row());
  } else {
    emit opened(index.row());
  }
}

void AdminMemberList::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    // The key ends here and is not passed on to the list's own handling. Only opening has a key;
    // the card button is reached by mouse.
    emit opened(currentIndex().row());
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace tamberlo
