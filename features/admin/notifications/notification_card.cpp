/*
 * Draws a notification as a hand-painted card and passes on taps. The constructor turns the
 * notification into six finished strings, and paintEvent() only pairs them with the labels by row
 * number, eliding to the width at hand. The read state is fixed at construction, so a changed
 * notification needs a new card.
 */
#include "features/admin/notifications/notification_card.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

#include "core/format/display_money.hpp"
#include "services/reports/report_shop_time.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kUnreadCardBorder = 0xFFE8C4C0;
constexpr QRgb kUnreadDotRed = 0xFFDC2626;
constexpr int kPadX = 14;
constexpr int kPadY = 10;
constexpr int kLabelWidth = 92;
constexpr int kColumnGap = 8;
constexpr int kRowGap = 4;
constexpr int kDot = 8;

// Must keep the order in which the constructor fills values_; nothing but the row number ties a
// label to its value.
const char* const kNotificationRowLabels[NotificationCard::kRows] = {"หัวข้อ",   "เวลา", "เนื้อหา",
                                                                     "ยอดเงิน", "โดย",  "เลขที่ใบเสร็จ"};

// The fonts are made once: a card is made for every row that scrolls in.
const QFont& notificationLabelFont() {
  static const QFont font = PosTheme::thai(std::nullopt, 13, 600).font();
  return font;
}
const QFont& notificationValueFont(bool unread) {
  static const QFont bold = PosTheme::thai(std::nullopt, 13, 800).font();
  static const QFont plain = PosTheme::thai(std::nullopt, 13, 500).font();
  return unread ? bold : plain;
}

}  // namespace

QString NotificationCard::valueText(const std::string& text) { return text.empty() ? QString("—") : qs(text); }

QString NotificationCard::amountText(const std::optional<double>& amount) {
  return amount ? qs(formatDisplayMoney(*amount)) + " บาท" : QString("—");
}

// Converts to the shop's time before formatting, with zero padding: 5 March 2024, 9:07:02 in shop
// time reads 05/03/2024 09:07:02.
QString NotificationCard::timeText(const DateTime& at) {
  const DateTime shop = reportShopTime(at);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", shop.day(), shop.month(), shop.year(), shop.hour(),
                shop.minute(), shop.second());
  return QString::fromLatin1(text) + " น.";
}

// A read card gets a white border on its white fill, so no outline stands out.
NotificationCard::NotificationCard(const ShopNotification& n, std::function<void()> onTap, QWidget* parent)
    : PosCard(pos_colors::kWhite, n.read ? pos_colors::kWhite : kUnreadCardBorder, 14, parent),
      onTap_(std::move(onTap)),
      unread_(!n.read),
      values_{valueText(n.title),   timeText(n.createdAt), valueText(n.body),
              amountText(n.amount), valueText(n.actor),    valueText(n.receiptNo)} {
  setObjectName(qs("notification_card_" + n.id));
  setAccessibleName(values_[0]);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NotificationCard::paintEvent(QPaintEvent* event) {
  PosCard::paintEvent(event);
  QPainter painter(this);
  const QRect content = rect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
  const int valueLeft = content.left() + kLabelWidth + kColumnGap;
  // The dot keeps its column at the right of an unread card's rows.
  const int valueRight = unread_ ? content.right() - kDot - kColumnGap : content.right();
  // The height of one row without its gap. At 176 px the content is 156 px high, so (156 - 20) / 6
  // is about 22.67; keeping the fraction stops rounding errors from adding up over the rows.
  const double pitch = (content.height() - (kRows - 1) * kRowGap) / static_cast<double>(kRows);
  const QFontMetrics valueMetrics(notificationValueFont(unread_));
  for (int row = 0; row < kRows; ++row) {
    const int top = content.top() + static_cast<int>(row * (pitch + kRowGap));
    const QRect label(content.left(), top, kLabelWidth, static_cast<int>(pitch));
    // QRect's right edge is inclusive, hence the + 1; the lower bound of 0 covers a card too
    // narrow for any value.
    const QRect value(valueLeft, top, std::max(0, valueRight - valueLeft + 1), static_cast<int>(pitch));
    painter.setFont(notificationLabelFont());
    painter.setPen(pos_colors::color(pos_colors::kSlate));
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, kNotificationRowLabels[row]);
    painter.setFont(notificationValueFont(unread_));
    painter.setPen(pos_colors::color(pos_colors::kInk));
    painter.drawText(value, Qt::AlignLeft | Qt::AlignVCenter,
                     valueMetrics.elidedText(values_[static_cast<size_t>(row)], Qt::ElideRight, value.width()));
    if (unread_ && row == 0) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromRgba(kUnreadDotRed));
      // The + 1 again allows for the inclusive edge, so the dot fills the last 8 px of the
      // content.
      painter.drawEllipse(QRectF(content.right() - kDot + 1, label.center().y() - kDot / 2.0 + 0.5, kDot, kDot));
      painter.setRenderHint(QPainter::Antialiasing, false);
    }
  }
}

void NotificationCard::mouseReleaseEvent(QMouseEvent* event) {
  PosCard::mouseReleaseEvent(event);
  // A release outside the card cancels the tap, and an empty callback is skipped. Keep the call
  // last: the page's callback marks the notification read, which can lead to the cards being made
  // again.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

}  // namespace tamberlo
