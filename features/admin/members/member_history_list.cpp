/*
 * Draws a list of cards and handles the taps on their buttons in a single widget. layOut is the
 * base of everything: it wraps the texts for a given width and fills tops_, which painting, hit
 * testing and the height answer then read. Because a parent may ask for the height at one width
 * and paint at another, those paths call layOut again before they use tops_. The buttons are
 * drawings that take their look and size from one hidden button, so a press, a tooltip and the
 * cursor are matched to a row by position.
 */
#include "features/admin/members/member_history_list.hpp"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using namespace pos_colors;

// The record card's measures: its margin, padding, mark and gaps.
constexpr QMargins kHistoryMargin(8, 5, 8, 5);
constexpr QMargins kHistoryPadding(16, 8, 16, 8);
constexpr int kHistoryMark = 36;
constexpr int kHistoryMarkGap = 14;
constexpr int kHistoryActionGap = 16;
constexpr int kHistoryTextGap = 2;
constexpr int kHistoryRowGap = 8;
constexpr double kHistoryRadius = 14;

// Lays a text out as a word-wrapped label does; answers its height.
int wrapHistoryText(QTextLayout& layout, int width) {
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // Margins, mark and button can use up more than a narrow list has, so the width passed in may
    // be negative; a line gets at least 1.
    line.setLineWidth(std::max(1, width));
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  // Rounded up, so a text 33.2 high gets 34 pixels and its last line is not cut.
  return static_cast<int>(std::ceil(y));
}

// The row's card, without the gap under it.
QRect historyCardOf(int top, int bottom, int width, bool last) {
  // The gap belongs to the row above it: a row from 0 to 73 that is not the last has 65 pixels for
  // its card, and the vertical margins leave 55 to paint.
  return QRect(0, top, width, bottom - top - (last ? 0 : kHistoryRowGap)).marginsRemoved(kHistoryMargin);
}

void paintHistoryMark(QPainter& painter, const QRect& rect, bool down) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color(down ? 0xFFFEE2E2 : 0xFFDCFCE7));
  painter.drawEllipse(QRectF(rect));
  // The arrow is inset by a fifth on each side, so a mark of 36 holds an icon of 21.6.
  paintMaterialIcon(
      painter, down ? MaterialIcon("arrow_downward") : MaterialIcon("arrow_upward"),
      QRectF(rect).adjusted(rect.width() * 0.2, rect.height() * 0.2, -rect.width() * 0.2, -rect.height() * 0.2),
      color(down ? 0xFFB42318 : 0xFF027A48));
}

}  // namespace

// A row's texts shaped once and laid out at the list's width.
struct MemberHistoryList::Laid {
  // The heights below hold only for the width in laidWidth_; the texts and fonts stay valid when
  // the width changes.
  QTextLayout title;
  QTextLayout subtitle;
  int titleHeight = 0;
  int subtitleHeight = 0;
};

MemberHistoryList::MemberHistoryList(std::optional<Action> action, QWidget* parent)
    : QWidget(parent), action_(std::move(action)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Wrapping makes the height depend on the width, and this flag tells the parent's layout to ask
  // for it.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  if (action_) {
    // One hidden button gives the painted ones the theme's look and size.
    buttonLook_ = makePosButton(PosButtonKind::filled, action_->text, this);
    buttonLook_->hide();
    // Without tracking, move events come only while a mouse button is held, and the cursor would
    // not change on hover.
    setMouseTracking(true);
  }
}

// Defined here because destroying laid_ needs the full Laid type, which the header only declares.
MemberHistoryList::~MemberHistoryList() = default;

// Drops everything tied to the old rows. laid_ must be cleared along with the width, since layOut
// shapes texts only for rows that have no entry yet, and pressed_ is an index that could now point
// at another row. busy_ is kept, as it names a row by id.
void MemberHistoryList::setRows(std::vector<Row> rows) {
  rows_ = std::move(rows);
  laid_.clear();
  laidWidth_ = -1;
  pressed_ = -1;
  updateGeometry();
  update();
}

void MemberHistoryList::setActionsEnabled(bool enabled) {
  if (actionsEnabled_ == enabled) return;
  actionsEnabled_ = enabled;
  // A press begun before the buttons were disabled is forgotten, so its release does not count as
  // a tap.
  if (!enabled) pressed_ = -1;
  update();
}

// Only a repaint is needed: the button's size comes from its normal text, so the busy text moves
// nothing.
void MemberHistoryList::setBusy(std::optional<std::string> id) {
  busy_ = std::move(id);
  update();
}

// Fills the mutable caches for one width and returns at once when they already match. With no rows
// tops_ is just {0}, so the list is 0 high.
void MemberHistoryList::layOut(int width) const {
  if (width == laidWidth_) return;
  laidWidth_ = width;
  const int actionWidth = buttonLook_ ? kHistoryActionGap + buttonLook_->sizeHint().width() : 0;
  const int actionHeight = buttonLook_ ? buttonLook_->sizeHint().height() : 0;
  // At a width of 400 without a button the texts get 400 - 16 - 32 - 36 - 14 = 302; a button 80
  // wide takes 96 more and leaves 206.
  const int textWidth = width - kHistoryMargin.left() - kHistoryMargin.right() - kHistoryPadding.left() -
                        kHistoryPadding.right() - kHistoryMark - kHistoryMarkGap - actionWidth;
  const QFont titleFont = PosTheme::listTileTitle().font(font());
  const QFont subtitleFont = PosTheme::listTileSubtitle().font(font());
  tops_.assign(1, 0);
  for (size_t i = 0; i < rows_.size(); ++i) {
    // Text and font are set once per row; a later width change only wraps them again.
    if (laid_.size() <= i) {
      auto laid = std::make_unique<Laid>();
      laid->title.setText(rows_[i].title);
      laid->title.setFont(titleFont);
      laid->subtitle.setText(rows_[i].subtitle);
      laid->subtitle.setFont(subtitleFont);
      laid_.push_back(std::move(laid));
    }
    Laid& laid = *laid_[i];
    laid.titleHeight = wrapHistoryText(laid.title, textWidth);
    laid.subtitleHeight = wrapHistoryText(laid.subtitle, textWidth);
    const int content =
        std::max({kHistoryMark, laid.titleHeight + kHistoryTextGap + laid.subtitleHeight, actionHeight});
    const int height =
        kHistoryMargin.top() + kHistoryPadding.top() + content + kHistoryPadding.bottom() + kHistoryMargin.bottom();
    // Two rows with 39 of content are 65 high each, so tops_ becomes 0, 73, 138: the last row has
    // no gap after it.
    tops_.push_back(tops_.back() + height + (i + 1 < rows_.size() ? kHistoryRowGap : 0));
  }
}

int MemberHistoryList::heightForWidth(int width) const {
  layOut(width);
  return tops_.back();
}

// The 320 gives a usable height estimate while the widget is still narrower than that.
QSize MemberHistoryList::sizeHint() const {
  const int width = std::max(this->width(), 320);
  return {width, heightForWidth(width)};
}

QSize MemberHistoryList::minimumSizeHint() const { return {0, 0}; }

void MemberHistoryList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut(width());
}

QRect MemberHistoryList::actionRect(size_t row) const {
  if (!buttonLook_) return {};
  layOut(width());
  const QRect card =
      historyCardOf(tops_[row], tops_[row + 1], width(), row + 1 == rows_.size()).marginsRemoved(kHistoryPadding);
  const QSize size = buttonLook_->sizeHint();
  // QRect::right() is the last pixel inside, hence the + 1. In a list 400 wide the content ends at
  // pixel 375, so a button 80 wide starts at 296.
  return QRect(card.right() + 1 - size.width(), card.center().y() - size.height() / 2, size.width(), size.height());
}

int MemberHistoryList::actionAt(const QPoint& point) const {
  if (!buttonLook_) return -1;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (actionRect(i).contains(point)) return static_cast<int>(i);
  }
  return -1;
}

// Finds the row by its full key, prefix included, and gives none for an unknown key or a list
// without an action.
std::optional<MemberHistoryList::ActionState> MemberHistoryList::action(const QString& key) const {
  if (!action_) return std::nullopt;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (QString::fromStdString(action_->keyPrefix + rows_[i].id) != key) continue;
    return ActionState{actionRect(i), busy_ == rows_[i].id ? action_->busyText : action_->text, actionsEnabled_};
  }
  return std::nullopt;
}

void MemberHistoryList::paintEvent(QPaintEvent* event) {
  layOut(width());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect exposed = event->rect();
  for (size_t i = 0; i < rows_.size(); ++i) {
    // A row ends one pixel before the next top, while exposed.bottom() is still inside the area;
    // this is why one test uses <= and the other >.
    if (tops_[i + 1] <= exposed.top() || tops_[i] > exposed.bottom()) continue;
    paintRow(painter, i);
  }
}

void MemberHistoryList::paintRow(QPainter& painter, size_t row) const {
  const QRect card = historyCardOf(tops_[row], tops_[row + 1], width(), row + 1 == rows_.size());
  QPainterPath path;
  // The half pixel puts the 1-pixel outline on whole pixels instead of across two.
  path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kHistoryRadius, kHistoryRadius);
  painter.fillPath(path, color(kWhite));
  painter.setPen(QPen(color(kLine), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);

  const QRect content = card.marginsRemoved(kHistoryPadding);
  paintHistoryMark(painter, QRect(content.left(), content.center().y() - kHistoryMark / 2, kHistoryMark, kHistoryMark),
                   rows_[row].down);

  // The spare height is shared around the two texts as a tile's two labels share it.
  const Laid& laid = *laid_[row];
  const int textLeft = content.left() + kHistoryMark + kHistoryMarkGap;
  const int textsHeight = laid.titleHeight + kHistoryTextGap + laid.subtitleHeight;
  // With 20 to spare, 5 goes above the title, 10 between the texts and 5 stays below.
  const int spare = content.height() - textsHeight;
  const int titleTop = content.top() + spare / 4;
  painter.setPen(color(kInk));
  laid.title.draw(&painter, QPointF(textLeft, titleTop));
  painter.setPen(color(kSlate));
  const int subtitleTop = titleTop + laid.titleHeight + kHistoryTextGap + spare / 2;
  laid.subtitle.draw(&painter, QPointF(textLeft, subtitleTop));

  if (!buttonLook_) return;
  QStyleOptionButton option;
  option.initFrom(buttonLook_);
  option.rect = actionRect(row);
  option.text = busy_ == rows_[row].id ? action_->busyText : action_->text;
  // Set afresh, because initFrom has copied the hidden button's own state, which says nothing
  // about this row.
  option.state = QStyle::State_Raised;
  if (actionsEnabled_) option.state |= QStyle::State_Enabled;
  if (pressed_ == static_cast<int>(row)) option.state |= QStyle::State_Sunken;
  option.palette.setCurrentColorGroup(actionsEnabled_ ? QPalette::Active : QPalette::Disabled);
  // The hidden button is passed as the widget too, so the style finds the theme rules that apply
  // to it.
  buttonLook_->style()->drawControl(QStyle::CE_PushButton, &option, &painter, buttonLook_);
}

bool MemberHistoryList::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && action_) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = actionAt(help->pos());
    if (row < 0) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // The rectangle makes the tip go away once the cursor leaves this row's button.
      QToolTip::showText(help->globalPos(), action_->tooltip, this, actionRect(row));
    }
    return true;
  }
  return QWidget::event(event);
}

void MemberHistoryList::mousePressEvent(QMouseEvent* event) {
  // Any other mouse button, or disabled actions, clears the press rather than leaving an old one.
  pressed_ = event->button() == Qt::LeftButton && actionsEnabled_ ? actionAt(event->position().toPoint()) : -1;
  if (pressed_ >= 0) update(actionRect(pressed_));
  QWidget::mousePressEvent(event);
}

void MemberHistoryList::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared before the tap is reported, so a callback that repaints or replaces the rows finds no
  // press left over.
  const int pressed = std::exchange(pressed_, -1);
  if (pressed < 0) return QWidget::mouseReleaseEvent(event);
  update(actionRect(pressed));
  // A tap counts only when the release is still on the button that was pressed; sliding off
  // cancels it.
  if (event->button() == Qt::LeftButton && actionsEnabled_ &&
      actionRect(pressed).contains(event->position().toPoint())) {
    // The tap may change the rows: the id is copied first.
    const std::string id = rows_[pressed].id;
    action_->onTap(id);
  }
}

void MemberHistoryList::mouseMoveEvent(QMouseEvent* event) {
  if (action_) setCursor(actionAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

}  // namespace tamberlo
