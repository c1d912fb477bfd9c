/*
 * Shows expenses as a scrolling list of painted cards. The model owns the expenses and turns each
 * one into ready-made strings, one per role; the delegate fetches those strings and paints them,
 * so no widget exists per card. The list view ties both together and turns a mouse release into
 * one of two signals, depending on whether it fell on the painted delete button. Painting and hit
 * testing share the same two rectangle helpers, which is what keeps the button where the pointer
 * finds it.
 */
#include "features/admin/bookkeeping/expense_list.hpp"

#include <QMouseEvent>
#include <QPainter>

#include "core/format/slip_money.hpp"
#include "services/reports/report_period.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kExpenseAmountRed = 0xFF9F1239;

// The row is shrunk by 4 pixels above and below, which makes the 8-pixel gap between neighbouring
// cards. A row 104 high gives a card 96 high.
QRect expenseCardOf(const QRect& row) { return row.adjusted(0, 4, 0, -4); }

void paintPaymentsBadge(QPainter& painter, const QRectF& box) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(pos_colors::color(pos_colors::kBrandPale));
  painter.drawRoundedRect(box, 10, 10);
  painter.setPen(QPen(pos_colors::color(pos_colors::kBrand), 1.8));
  painter.setBrush(Qt::NoBrush);
  const QRectF note(box.center().x() - 11, box.center().y() - 7, 22, 14);
  painter.drawRoundedRect(note, 2, 2);
  painter.drawEllipse(note.center(), 3, 3);
}

}  // namespace

// Works on the two-decimal text, not on the number: 150 becomes "150.00" and loses three
// characters, 150.5 becomes "150.50" and loses one, 150.25 stays whole.
QString ExpenseListModel::money(double amount) {
  QString text = QString::number(amount, 'f', 2);
  if (text.endsWith(".00"))
    text.chop(3);
  else if (text.endsWith('0'))
    text.chop(1);
  // The sign and the decimals are set aside so that only whole digits reach the grouping. For
  // -1234.5 the text is "-1234.5", the grouped part is "1234", and the result is "-1,234.5".
  const bool negative = text.startsWith('-');
  if (negative) text.remove(0, 1);
  const qsizetype dot = text.indexOf('.');
  const QString whole = qs(groupThousands((dot < 0 ? text : text.left(dot)).toStdString()));
  return (negative ? "-" : "") + whole + (dot < 0 ? QString() : text.mid(dot));
}

QString ExpenseListModel::day(const DateTime& time) {
  // The conversion comes first because an expense near midnight can fall on another day in local
  // time.
  const DateTime local = time.toLocal();
  return QString("%1 %2 %3")
      .arg(local.day())
      .arg(qs(std::string(thaiMonthAbbreviation(local.month()))))
      .arg(local.year());
}

// The reset makes views drop the row indexes they hold. References handed out earlier by expenseAt
// are dead after this call.
void ExpenseListModel::setExpenses(std::vector<ShopExpense> expenses) {
  beginResetModel();
  expenses_ = std::move(expenses);
  endResetModel();
}

int ExpenseListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(expenses_.size());
}

QVariant ExpenseListModel::data(const QModelIndex& index, int role) const {
  // Answers a stale or foreign index with an empty value; expenseAt would throw on a row past the
  // end.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ShopExpense& expense = expenseAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return qs(expense.title);
    case detailsRole:
      return QString::fromUtf8(thaiLabel(expense.category)) + " · " + QString::fromUtf8(thaiLabel(expense.payMethod));
    case dayRole:
      return day(expense.spentAt) + (expense.actor.empty() ? QString() : " · โดย " + qs(expense.actor));
    case noteRole:
      return qs(expense.note).trimmed();
    case amountRole:
      return money(expense.amount);
    default:
      return {};
  }
}

// Takes the card, not the full row. Both paint and mouseReleaseEvent pass the result of
// expenseCardOf, and passing anything else would shift the clickable area away from the drawn bin.
QRect ExpenseCardDelegate::deleteButtonRect(const QRect& card) {
  return {card.right() - 44, card.bottom() - 44, 36, 36};
}

QSize ExpenseCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kCardHeight};
}

void ExpenseCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The view uses one painter for many rows, so pen, brush and font changes are undone at the end
  // of each card.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = expenseCardOf(option.rect);
  painter->setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
  painter->setBrush(Qt::white);
  // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
  // card.
  painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  paintPaymentsBadge(*painter, QRectF(card.left() + 12, card.top() + 12, 40, 40));
  const int trailing = 130;
  // Leaves 64 pixels for the badge on the left and 130 plus a 12 margin for the amount on the
  // right. A card 600 wide gives texts of 394, and the height of 96 gives four lines of 20.
  const QRect texts(card.left() + 64, card.top() + 8, card.width() - 64 - trailing - 12, card.height() - 16);
  const int line = texts.height() / 4;
  const auto drawLine = [&](int at, const QString& text, const QFont& font, const QColor& color) {
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(QRect(texts.left(), texts.top() + at * line, texts.width(), line),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, texts.width()));
  };
  drawLine(0, index.data().toString(), posFont(15, 700), pos_colors::color(pos_colors::kInk));
  drawLine(1, index.data(ExpenseListModel::detailsRole).toString(), posFont(13), pos_colors::color(pos_colors::kSlate));
  drawLine(2, index.data(ExpenseListModel::dayRole).toString(), posFont(13), pos_colors::color(pos_colors::kSlate));
  drawLine(3, index.data(ExpenseListModel::noteRole).toString(), posFont(12), pos_colors::color(pos_colors::kSlate));
  painter->setFont(posFont(17, 900));
  painter->setPen(QColor(kExpenseAmountRed));
  painter->drawText(QRect(card.right() - trailing - 12, card.top() + 10, trailing, 28),
                    Qt::AlignRight | Qt::AlignVCenter, index.data(ExpenseListModel::amountRole).toString() + " บาท");
  const QRect remove = deleteButtonRect(card);
  painter->setPen(QPen(pos_colors::color(pos_colors::kSlate), 1.8));
  const QRectF bin(remove.center().x() - 7, remove.center().y() - 6, 14, 15);
  painter->drawRoundedRect(bin, 2, 2);
  painter->drawLine(QPointF(bin.left() - 2, bin.top() - 2), QPointF(bin.right() + 2, bin.top() - 2));
  painter->restore();
}

ExpenseList::ExpenseList(ExpenseListModel* model, QWidget* parent) : QListView(parent) {
  setObjectName("expense-list");
  setModel(model);
  setItemDelegate(new ExpenseCardDelegate(this));
  // Holds because sizeHint returns the same height for every row; a delegate with varying heights
  // would need this turned off.
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setViewportMargins(0, 0, 0, 80);
  setPosScrollTransparent(this);
}

// The base class handles the release first, so its own selection logic is done before a signal can
// lead to the model being replaced. A release below the last card has no index and is ignored.
void ExpenseList::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return;
  if (ExpenseCardDelegate::deleteButtonRect(expenseCardOf(visualRect(index))).contains(event->position().toPoint())) {
    emit deleteAsked(index.row());
  } else {
    emit opened(index.row());
  }
}

}  // namespace tamberlo
