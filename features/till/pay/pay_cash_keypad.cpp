/*
 * Draws the cash keypad and places its keys by hand instead of with Qt layouts. Clicks go straight
 * to the callbacks copied from PaySheetActions, and the keypad keeps no typed amount itself. State
 * comes back through show(), which hands it to the confirm bar. Sizes start in resizeEvent(),
 * which picks a geometry for the height and then calls placeKeys(). That method finds keys by
 * index, so it depends on the order in which the constructor adds them.
 */
#include "features/till/pay/pay_cash_keypad.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include "core/format/display_money.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kGap = CashKeypadGeometry::kGap;
constexpr QRgb kKeyFace = 0xFFFBFBFD;
constexpr QRgb kBarIdle = 0xFFE6EBF1;
constexpr QRgb kBarIdleText = 0xFF8A94A6;

// Scaled down until it fits the box.
void drawFitted(QPainter& painter, const QRectF& box, const QString& text, int pixelSize, int weight) {
  QFont font = PosTextStyle{.pixelSize = pixelSize, .weight = weight}.font();
  // Tries one pixel less at a time and stops at the first size that fits, leaving 8 pixels of
  // width spare. At 9 pixels the text is drawn even if it still does not fit.
  for (int px = pixelSize; px > 8; --px) {
    font.setPixelSize(px);
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= box.width() - 8 && metrics.height() <= box.height()) break;
  }
  painter.setFont(font);
  painter.drawText(box, Qt::AlignCenter, text);
}

QString keyName(const QString& label) {
  // The dot is spelled out in the object name; other labels are used as they are, so "00" gives
  // pay_key_00.
  if (label == ".") return "pay_key_dot";
  return "pay_key_" + label;
}

}  // namespace

PayKeyPadButton::PayKeyPadButton(const QString& label, Face face, bool filled, QWidget* parent)
    : QAbstractButton(parent), face_(face), filled_(filled) {
  setText(label);
  // Tapping a key leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

void PayKeyPadButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the one-pixel outline on the pixels and keeps it inside the
  // widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(filled_ ? Qt::NoPen : QPen(pos_colors::color(pos_colors::kLine), 1));
  QColor face = pos_colors::color(filled_ ? pos_colors::kBrand : kKeyFace);
  if (isDown()) face = face.darker(110);
  painter.setBrush(face);
  painter.drawRoundedRect(box, 14, 14);
  const QColor ink = filled_ ? Qt::white : pos_colors::color(pos_colors::kBrand);
  if (face_ == Face::backspace) {
    // The symbol takes 60 % of the shorter side, at most 28. A key of 60 × 40 gives about 23.4:
    // the tip lies half of that left of the centre, and the body reaches a third of it up and
    // down.
    const double s = std::min(28.0, std::min(box.width(), box.height()) * 0.6);
    const QPointF c = box.center();
    QPainterPath shape;
    shape.moveTo(c.x() - s / 2, c.y());
    shape.lineTo(c.x() - s / 5, c.y() - s / 3);
    shape.lineTo(c.x() + s / 2, c.y() - s / 3);
    shape.lineTo(c.x() + s / 2, c.y() + s / 3);
    shape.lineTo(c.x() - s / 5, c.y() + s / 3);
    shape.closeSubpath();
    painter.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.drawLine(QPointF(c.x(), c.y() - s / 7), QPointF(c.x() + s / 4, c.y() + s / 7));
    painter.drawLine(QPointF(c.x() + s / 4, c.y() - s / 7), QPointF(c.x(), c.y() + s / 7));
    return;
  }
  painter.setPen(ink);
  drawFitted(painter, box, text(), filled_ ? 22 : 32, filled_ ? 700 : 600);
}

PayConfirmBar::PayConfirmBar(QWidget* parent) : QAbstractButton(parent) {
  setObjectName("confirm_pay_button");
  setFocusPolicy(Qt::NoFocus);
}

// This sets the state and repaints; it does not make the widget visible. It also hides
// QWidget::show() for calls made through this class.
void PayConfirmBar::show(bool covered, bool busy, double paidTotal) {
  covered_ = covered;
  busy_ = busy;
  paidTotal_ = paidTotal;
  setCursor(covered && !busy ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void PayConfirmBar::mouseReleaseEvent(QMouseEvent* event) {
  // Inert unless the bill is covered and no confirmation runs.
  if (!covered_ || busy_) {
    // Skipping the base handler means no clicked() is emitted. The press has already put the
    // button down, so it must be raised by hand or it would stay pressed.
    setDown(false);
    event->accept();
    return;
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void PayConfirmBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A running confirmation keeps the brand colour although taps are ignored.
  const bool live = covered_ || busy_;
  painter.setPen(Qt::NoPen);
  painter.setBrush(pos_colors::color(live ? pos_colors::kBrand : kBarIdle));
  painter.drawRoundedRect(rect(), 16, 16);
  if (busy_) {
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).center();
    // Qt counts angles in sixteenths of a degree, and negative spans run clockwise: the arc starts
    // at the top and covers three quarters of the circle.
    painter.drawArc(QRectF(c.x() - 11, c.y() - 11, 22, 22), 90 * 16, -270 * 16);
    return;
  }
  const QColor ink = covered_ ? QColor(Qt::white) : pos_colors::color(kBarIdleText);
  painter.setPen(ink);
  const int title = height() >= 64 ? 24 : 20;
  const QFont big = PosTextStyle{.pixelSize = title, .weight = 800}.font();
  const QFont small = PosTextStyle{.pixelSize = 12, .weight = 500}.font();
  const double titleH = QFontMetricsF(big).height();
  const double subH = QFontMetricsF(small).height();
  // The two lines are centred as one block: in a bar 60 high, lines of 28 and 16 start at 8.
  const double top = (height() - titleH - subH) / 2;
  painter.setFont(big);
  painter.drawText(QRectF(0, top, width(), titleH), Qt::AlignCenter, "ยืนยัน");
  painter.setFont(small);
  painter.drawText(QRectF(0, top + titleH, width(), subH), Qt::AlignCenter,
                   QString::fromStdString("รับเงิน " + formatDisplayMoney(paidTotal_)));
}

PayCashKeypad::PayCashKeypad(const PaySheetActions& actions, QWidget* parent) : QWidget(parent) {
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // resizeEvent() sizes the keys itself, so that the block can be taller than the visible area and
  // scroll.
  scroll_->setWidgetResizable(false);
  setPosScrollTransparent(scroll_);
  keys_ = new QWidget;
  keys_->setObjectName("pay_keys");
  scroll_->setWidget(keys_);
  scroll_->viewport()->setAutoFillBackground(false);
  keys_->setAutoFillBackground(false);

  for (double amount : kQuickAmounts) {
    auto* key = new PayKeyPadButton(QString::fromStdString(formatDisplayMoney(amount)), PayKeyPadButton::Face::label,
                                    false, keys_);
    key->setObjectName(QString("pay_key_quick_%1").arg(static_cast<int>(amount)));
    // The callback and amount are copied into the handler, so the actions object need not outlive
    // the constructor.
    connect(key, &QAbstractButton::clicked, this, [quick = actions.quick, amount] { quick(amount); });
    quick_.push_back(key);
  }
  // Listed row by row in threes, the order placeKeys() relies on. The handlers keep the label
  // pointer, which stays valid because string literals live as long as the program.
  for (const char* label : {"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "00"}) {
    auto* key = new PayKeyPadButton(label, PayKeyPadButton::Face::label, false, keys_);
    key->setObjectName(keyName(label));
    connect(key, &QAbstractButton::clicked, this, [press = actions.key, label] { press(label); });
    digits_.push_back(key);
  }
  auto* back = new PayKeyPadButton("", PayKeyPadButton::Face::backspace, true, keys_);
  back->setObjectName("pay_key_backspace");
  connect(back, &QAbstractButton::clicked, this, [f = actions.backspace] { f(); });
  auto* clear = new PayKeyPadButton("ล้าง", PayKeyPadButton::Face::label, true, keys_);
  clear->setObjectName("pay_key_clear");
  connect(clear, &QAbstractButton::clicked, this, [f = actions.clear] { f(); });
  auto* exact = new PayKeyPadButton("พอดี", PayKeyPadButton::Face::label, true, keys_);
  exact->setObjectName("pay_key_exact");
  connect(exact, &QAbstractButton::clicked, this, [f = actions.exact] { f(); });
  // placeKeys() uses these positions: backspace on top, clear below it, and exact in the tall
  // place at the bottom.
  actionKeys_ = {back, clear, exact};

  bar_ = new PayConfirmBar(this);
  connect(bar_, &QAbstractButton::clicked, this, [f = actions.confirm] { f(); });
}

void PayCashKeypad::show(bool covered, bool busy, double paidTotal) { bar_->show(covered, busy, paidTotal); }

void PayCashKeypad::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  geometry_ = CashKeypadGeometry::of(height());
  scroll_->setGeometry(0, 0, width(), geometry_.keysHeight);
  const int blockHeight = geometry_.fixedBlock ? CashKeypadGeometry::kFixedBlock : geometry_.keysHeight;
  // Only a block taller than the view needs the vertical bar. Its width is taken off first, or the
  // right-hand column would be cut off with no way to scroll sideways.
  const int blockWidth = width() - (geometry_.fixedBlock && blockHeight > geometry_.keysHeight
                                        ? scroll_->verticalScrollBar()->sizeHint().width()
                                        : 0);
  keys_->resize(blockWidth, blockHeight);
  placeKeys(blockWidth, blockHeight);
  bar_->setGeometry(0, geometry_.keysHeight + kGap, width(), geometry_.barHeight);
}

// Places three independent groups over the same height: five quick amounts, four rows of digits
// and the action column. Their rows therefore do not line up. At a height of 178 a quick key is
// 30.8 high and a digit cell is 40.
void PayCashKeypad::placeKeys(int width, int height) {
  // Columns at 1 : 4 : 1 with gaps of 6.
  const double unit = std::max(0.0, (width - 2.0 * kGap) / 6.0);
  // For a width of 312 the unit is 50, so the digits start at 56 and the actions at 262, ending
  // exactly at 312.
  const double digitsX = unit + kGap;
  const double actionsX = digitsX + 4 * unit + kGap;
  const double quickH = (height - 4.0 * kGap) / 5.0;
  for (size_t i = 0; i < quick_.size(); ++i) {
    quick_[i]->setGeometry(QRectF(0, i * (quickH + kGap), unit, quickH).toRect());
  }
  const double cell = (height - 3.0 * kGap) / 4.0;
  const double digitW = (4 * unit - 2.0 * kGap) / 3.0;
  for (size_t i = 0; i < digits_.size(); ++i) {
    // The remainder gives the column and the whole division the row: index 10, the "0", lands in
    // the middle of the last row.
    const double x = digitsX + (i % 3) * (digitW + kGap);
    const double y = (i / 3) * (cell + kGap);
    digits_[i]->setGeometry(QRectF(x, y, digitW, cell).toRect());
  }
  actionKeys_[0]->setGeometry(QRectF(actionsX, 0, unit, cell).toRect());
  actionKeys_[1]->setGeometry(QRectF(actionsX, cell + kGap, unit, cell).toRect());
  // The exact key covers two cells and the gap between them: with cells of 40 it runs from 92 to
  // 178.
  actionKeys_[2]->setGeometry(QRectF(actionsX, 2 * (cell + kGap), unit, 2 * cell + kGap).toRect());
}

}  // namespace tamberlo
