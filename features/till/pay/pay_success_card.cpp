/*
 * Builds the card shown once a sale is paid and places it over the page. The constructor lays out
 * one column on a painted face and hands that face to the scroll area, so content taller than its
 * room scrolls. Receipt number and change are optional, and a missing one leaves no gap. The
 * caller sets the geometry through place() and can move the keyboard focus to the button with
 * focusNext().
 */
#include "features/till/pay/pay_success_card.hpp"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {
namespace {

constexpr int kMargin = 12;

// Paints two rounded boxes: a translucent one down to the bottom edge, then a white one that stops
// 3 px above it, so the strip below reads as a shadow. The column's bottom margin of 27 is 24 plus
// these 3 px.
class CardFace : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 3, -1, 0), 20, 20);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -3), 20, 20);
  }
};

class CheckMark : public QWidget {
 public:
  explicit CheckMark(QWidget* parent) : QWidget(parent) { setFixedSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pos_colors::color(pos_colors::kBrand));
    painter.drawEllipse(rect());
    // An inset of 16 on each side of the 72 px circle leaves the icon 40 px.
    paintMaterialIcon(painter, "check", QRectF(rect()).adjusted(16, 16, -16, -16), Qt::white);
  }
};

QLabel* centred(const QString& text, QColor color, int px, int weight, QWidget* parent) {
  auto* label = new PosWrappedLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  PosTextStyle{.color = color, .pixelSize = px, .weight = weight}.applyTo(label);
  return label;
}

}  // namespace

PaySuccessCard::PaySuccessCard(const std::optional<std::string>& receiptNo, std::optional<double> change,
                               std::function<void()> onNext, QWidget* parent)
    : QScrollArea(parent) {
  setObjectName("payment_success_scroll");
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setPosScrollTransparent(this);
  viewport()->setAutoFillBackground(false);
  card_ = new CardFace;
  card_->setObjectName("payment_success_card");
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(24, 24, 24, 27);
  column->setSpacing(10);
  column->addWidget(new CheckMark(card_), 0, Qt::AlignHCenter);
  column->addWidget(centred("ชำระเงินสำเร็จ", pos_colors::color(pos_colors::kInk), 24, 800, card_));
  if (receiptNo) {
    auto* number = centred(QString::fromStdString("เลขที่ใบเสร็จ " + *receiptNo), pos_colors::color(pos_colors::kSlate),
                           15, 500, card_);
    number->setObjectName("payment_success_receipt");
    column->addWidget(number);
  }
  // The 1e-9 threshold hides a change of 0 and also a remainder left by floating-point arithmetic.
  if (change && *change > 1e-9) {
    auto* line = centred(QString::fromStdString("เงินทอน " + formatDisplayMoney(*change)),
                         pos_colors::color(pos_colors::kBrand), 34, 800, card_);
    line->setObjectName("payment_success_change");
    column->addWidget(line);
  }
  column->addSpacing(6);
  next_ = makePosButton(PosButtonKind::filled, "ลูกค้าถัดไป", card_);
  next_->setObjectName("next_customer_button");
  next_->setFixedHeight(52);
  // `onNext` is called unchecked, so it must hold a function.
  connect(next_, &QPushButton::clicked, this, [onNext = std::move(onNext)] { onNext(); });
  column->addWidget(next_);
  // The scroll area takes ownership of the card here and turns its background fill on, so the
  // reset must come after this call.
  setWidget(card_);
  // The scroll area fills its widget's background; the card's corners are
  // rounded and show the scrim behind.
  card_->setAutoFillBackground(false);
}

// On an area 1000 wide from x = 0 the inner width is 976, the card gets 420 and its left edge is
// 12 + (976 - 420) / 2 = 290. The height follows the content, cut to the area when that is lower.
void PaySuccessCard::place(const QRect& area) {
  const QRect inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const int w = std::min(inner.width(), kMaxWidth);
  const int h = std::min(inner.height(), card_->sizeHint().height());
  setGeometry(inner.left() + (inner.width() - w) / 2, inner.top() + (inner.height() - h) / 2, w, h);
}

void PaySuccessCard::focusNext() { next_->setFocus(); }

}  // namespace tamberlo
