/*
 * Lays out a notice as a text column beside a close button and paints its rounded background by
 * hand. Values set on the notice override the look passed in by whoever shows it. The card never
 * removes itself: both buttons call the hide callback, and the owner takes the card down. The
 * owner also sizes it through heightForWidth and, for a frosted notice, supplies the image to
 * blur.
 */
#include "ui/notices/pos_notice_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/frosted_backdrop.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// For a frosted notice this radius wins over the notice's own cornerRadius as well as the look's.
constexpr double kFrostRadius = 10;
constexpr double kFrostSigma = 8;

}  // namespace

PosNoticeCard::Look PosNoticeCard::hostLook() { return {QColor::fromRgba(0xF220242A), 8, 14}; }

PosNoticeCard::PosNoticeCard(const SnackBar& snackBar, Look look, std::function<void()> hide, QWidget* parent)
    : QWidget(parent),
      snackBar_(snackBar),
      background_(snackBar.background.value_or(look.background)),
      radius_(snackBar.frosted ? kFrostRadius : snackBar.cornerRadius.value_or(look.radius)) {
  setObjectName("pos-notice-surface");
  const QMargins padding = snackBar.padding.value_or(QMargins(16, 8, 4, 8));

  content_ = new PosWrappedLabel(snackBar.text);
  content_->setObjectName("pos_notice_text");
  // Plain text keeps any markup in the message from being interpreted; it shows as typed.
  content_->setTextFormat(Qt::PlainText);
  PosTheme::thai(Qt::white, look.textSize, 500).applyTo(content_);
  content_->setContentsMargins(0, 10, 0, 10);
  scroll_ = new QScrollArea;
  scroll_->setWidget(content_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The selector reaches the viewport and the label inside it, so the background painted by the
  // card shows through.
  scroll_->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(scroll_, 1);
  if (snackBar.action) {
    // Whatever the caller named it, the one action reads "เลิกทำ".
    action_ = makePosButton(PosButtonKind::text, "เลิกทำ");
    action_->setObjectName("pos_notice_action");
    action_->setStyleSheet("QPushButton { color: #FFFFFF; }");
    // Copied because the click comes after the constructor has returned, when the caller's notice
    // may no longer exist.
    auto onPressed = snackBar.action->onPressed;
    connect(action_, &QPushButton::clicked, this, [hide, onPressed] {
      // Hiding comes first so that a notice shown by onPressed survives; in the other order, hide
      // would take down that new notice.
      hide();
      if (onPressed) onPressed();
    });
    column->addWidget(action_, 0, Qt::AlignRight);
  }

  close_ = new QToolButton;
  close_->setObjectName("pos_notice_close");
  close_->setIcon(materialIcon("close", snackBar.closeIconColor.value_or(Qt::white), 20));
  close_->setIconSize(QSize(20, 20));
  close_->setMinimumSize(48, 48);
  close_->setToolTip("ปิดแจ้งเตือน");
  close_->setAccessibleName("ปิดแจ้งเตือน");
  close_->setAutoRaise(true);
  close_->setStyleSheet(
      "QToolButton { background: transparent; border: none; border-radius: 24px; }"
      "QToolButton:hover { background: rgba(255, 255, 255, 30); }");
  connect(close_, &QToolButton::clicked, this, [hide] { hide(); });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(padding);
  row->setSpacing(0);
  row->addLayout(column, 1);
  row->addWidget(close_, 0, Qt::AlignTop);
  setAttribute(Qt::WA_TranslucentBackground);
}

void PosNoticeCard::setBackdrop(const QImage& behind) {
  // Blurred once here and kept, so repaints only draw the finished image.
  backdrop_ = blurredBackdrop(behind, kFrostSigma);
  update();
}

int PosNoticeCard::heightForWidth(int width) const {
  const QMargins m = layout()->contentsMargins();
  // With the default padding, a width of 560 leaves 560 - 16 - 4 - 48 = 492 for the text.
  const int textWidth = width - m.left() - m.right() - close_->minimumWidth();
  const int text = content_->heightForWidth(std::max(1, textWidth));
  const int action = action_ ? action_->sizeHint().height() : 0;
  // The close button sets the floor: with the default padding a card is at least 48 + 8 + 8 = 64
  // high, however short its text.
  return std::max(close_->minimumHeight(), text + action) + m.top() + m.bottom();
}

void PosNoticeCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  p.setClipPath(shape);
  // The blurred page goes under the fill, so it shows only as far as the background colour is
  // translucent. Without a backdrop the fill is painted alone.
  if (snackBar_.frosted && !backdrop_.isNull()) p.drawImage(rect(), backdrop_);
  p.fillPath(shape, background_);
  if (snackBar_.borderColor) {
    p.setPen(QPen(*snackBar_.borderColor, 1));
    p.drawPath(shape);
  }
}

}  // namespace tamberlo
