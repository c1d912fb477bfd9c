/*
 * Draws the picker's member rows and turns taps and keys into choices. The model keeps all members
 * plus a separate list of indexes, so a search swaps only the indexes while painting reads members
 * through them. The delegate paints each row from the model's roles, and the view compares taps
 * with the same button rectangle the delegate draws. The view itself only emits row numbers;
 * whoever listens maps them back to members.
 */
#include "features/till/members/member_picker_list.hpp"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

// Side of the square button in pixels, used for drawing, tooltip and taps alike.
constexpr int kPointsButton = 40;

void paintPerson(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  const double unit = box.width() / 24;
  painter.drawEllipse(QPointF(box.center().x(), box.top() + 8 * unit), 4 * unit, 4 * unit);
  QPainterPath body;
  body.addRoundedRect(QRectF(box.left() + 4 * unit, box.top() + 14 * unit, 16 * unit, 8 * unit), 4 * unit, 4 * unit);
  painter.drawPath(body);
}

// A star over a coin: the points and credit page.
void paintPointsButton(QPainter& painter, const QRect& box, bool hovered) {
  const QColor brand = pos_colors::color(pos_colors::kBrand);
  painter.setPen(Qt::NoPen);
  painter.setBrush(hovered ? pos_colors::color(pos_colors::kBrandPale) : QColor(Qt::transparent));
  painter.drawEllipse(box);
  QPolygonF star;
  const QPointF c = QRectF(box).center();
  // Ten corners, 36 degrees apart and starting straight up, alternate between radius 10 and 4.5,
  // which gives a star with five points.
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? 10.0 : 4.5;
    star << QPointF(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
  }
  painter.setBrush(brand);
  painter.drawPolygon(star);
}

}  // namespace

void MemberPickerListModel::setMembers(std::vector<Member> members) {
  beginResetModel();
  members_ = std::move(members);
  // The old indexes could point past the end of the new members, so they go in the same reset. The
  // list is empty until setRows() is called.
  rows_.clear();
  endResetModel();
}

// Each value must be a valid index into the current members, as memberAt() does not check it.
void MemberPickerListModel::setRows(std::vector<size_t> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int MemberPickerListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: an item has no children, so a valid parent has zero rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MemberPickerListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Member& member = memberAt(index.row());
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return titleOf(member);
  if (role == subtitleRole || role == Qt::AccessibleDescriptionRole) return subtitleOf(member);
  return {};
}

// A missing name and one of only whitespace both fall back to the phone.
QString MemberPickerListModel::titleOf(const Member& member) {
  const std::string name = trimWhitespace(member.name.value_or(""));
  return qs(name.empty() ? member.phone : name);
}

QString MemberPickerListModel::subtitleOf(const Member& member) {
  return qs(member.phone + " · แต้ม " + std::to_string(member.points) + " · เซนต์ " +
            formatDisplayMoney(member.creditBalance));
}

// QRect::right() is left + width - 1. For a row at 0, 0 of 300 by 64, right is 299, so the button
// starts at x 255 and y 12 and ends at x 294.
QRect MemberPickerRowDelegate::pointsButtonRect(const QRect& row) {
  return {row.right() - kPointsButton - 4, row.top() + (row.height() - kPointsButton) / 2, kPointsButton,
          kPointsButton};
}

// The height is the same for every row, which setUniformItemSizes() in the list depends on.
QSize MemberPickerRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {240, kRowHeight};
}

void MemberPickerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect;
  const bool hovered = option.state & QStyle::State_MouseOver;
  if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus) || hovered) {
    painter->fillRect(row, pos_colors::color(pos_colors::kTableHeading));
  }
  const QColor slate = pos_colors::color(pos_colors::kSlate);
  paintPerson(*painter, QRectF(row.left() + 8, row.top() + (row.height() - 28) / 2.0, 28, 28), slate);
  const QRect points = pointsButtonRect(row);
  // Starts 48 in, past the person symbol, and stops 8 pixels before the button. In a row 300 wide
  // the button starts at 255, so the text is 199 wide and covers 48 to 246.
  const QRect text(row.left() + 48, row.top() + 10, points.left() - row.left() - 56, row.height() - 20);
  painter->setPen(pos_colors::color(pos_colors::kInk));
  painter->setFont(posFont(15, 700));
  const QString title = index.data(Qt::DisplayRole).toString();
  // The title takes the upper half and the subtitle the lower. A row of 64 leaves 44 for text, so
  // each gets 22.
  painter->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
  painter->setPen(slate);
  painter->setFont(posFont(12, 400));
  const QString subtitle = index.data(MemberPickerListModel::subtitleRole).toString();
  painter->drawText(text.adjusted(0, text.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    painter->fontMetrics().elidedText(subtitle, Qt::ElideRight, text.width()));
  // The hover state covers the whole row, so the cursor's own position decides whether the button
  // is lit. Without a widget the point lies outside the button.
  const QPoint cursor = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
  paintPointsButton(*painter, points, hovered && points.contains(cursor));
  painter->setPen(pos_colors::color(pos_colors::kLine));
  painter->drawLine(row.left() + 48, row.bottom(), row.right(), row.bottom());
  painter->restore();
}

// Only the button has its own tip; other events and places go to the base class.
bool MemberPickerRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
  if (event->type() == QEvent::ToolTip && pointsButtonRect(option.rect).contains(event->pos())) {
    QToolTip::showText(event->globalPos(), kPointsTip, view);
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

MemberPickerList::MemberPickerList(MemberPickerListModel* model, QWidget* parent) : QListView(parent) {
  setObjectName("member_picker_list");
  setModel(model);
  setItemDelegate(new MemberPickerRowDelegate(this));
  setUniformItemSizes(true);
  // Sends mouse moves without a pressed button too, which hover painting needs.
  setMouseTracking(true);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setPosScrollTransparent(this);
}

// The place of release decides, not the place of the press. Other buttons and the empty area below
// the rows choose nothing. The base class handles the event first, since a listener may close the
// picker.
void MemberPickerList::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  if (MemberPickerRowDelegate::pointsButtonRect(visualRect(index)).contains(event->position().toPoint())) {
    emit pointsAsked(index.row());
  } else {
    emit chosen(index.row());
  }
}

void MemberPickerList::keyPressEvent(QKeyEvent* event) {
  // Key_Return is the main key and Key_Enter the keypad's. With no current row the key goes on to
  // the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    emit chosen(currentIndex().row());
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace tamberlo
