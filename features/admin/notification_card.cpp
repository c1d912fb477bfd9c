/*
 * Shows one shop notification as a card of six label and value rows, with a dash for missing
 * values. The constructor formats the fields through the static text helpers and takes the read
 * state from the notification: an unread one gets a tinted border, heavier values and a red dot. A
 * left click released on the card runs the callback given at construction.
 */
#include "features/admin/notification_card.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <cstdio>

#include "core/format/display_money.hpp"
#include "services/reports/report_shop_time.hpp"
#include "ui/elided_label.hpp"
#include "ui/pos_theme.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kUnreadCardBorder = 0xFFE8C4C0;
constexpr QRgb kUnreadDotRed = 0xFFDC2626;

QWidget* notificationRowLabel(const QString& text) {
  auto* label = new QLabel(text);
  // Plain text keeps QLabel from interpreting markup, and the fixed width lines the values up in
  // one column.
  label->setTextFormat(Qt::PlainText);
  label->setFixedWidth(92);
  PosTheme::thai(pos_colors::color(pos_colors::kSlate), 13, 600).applyTo(label);
  return label;
}

ElidedLabel* notificationRowValue(const QString& text, bool unread) {
  auto* value = new ElidedLabel(text, 1);
  PosTheme::thai(pos_colors::color(pos_colors::kInk), 13, unread ? 800 : 500).applyTo(value);
  return value;
}

}  // namespace

QString NotificationCard::valueText(const std::string& text) { return text.empty() ? QString("—") : qs(text); }

// Only an absent amount becomes a dash; an amount of 0 is still formatted as money.
QString NotificationCard::amountText(const std::optional<double>& amount) {
  return amount ? qs(formatDisplayMoney(*amount)) + " บาท" : QString("—");
}

// Converts to shop time first, then pads each part: 5 March 2024, 9:07:02 reads "05/03/2024
// 09:07:02 น.". The Thai suffix is added afterwards because the buffer is decoded as Latin-1.
QString NotificationCard::timeText(const DateTime& at) {
  const DateTime shop = reportShopTime(at);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", shop.day(), shop.month(), shop.year(), shop.hour(),
                shop.minute(), shop.second());
  return QString::fromLatin1(text) + " น.";
}

NotificationCard::NotificationCard(const ShopNotification& n, std::function<void()> onTap, QWidget* parent)
    : PosCard(pos_colors::kWhite, n.read ? pos_colors::kWhite : kUnreadCardBorder, 14, parent),
      onTap_(std::move(onTap)) {
  setObjectName(qs("notification_card_" + n.id));
  setCursor(Qt::PointingHandCursor);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(14, 10, 14, 10);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  // The order here sets both the grid row and the number in the object name, so the title is
  // notification_value_0 and the receipt number notification_value_5.
  const std::pair<const char*, QString> rows[] = {
      {"หัวข้อ", valueText(n.title)},        {"เวลา", timeText(n.createdAt)},
      {"เนื้อหา", valueText(n.body)},        {"ยอดเงิน", amountText(n.amount)},
      {"โดย", valueText(n.actor)},           {"เลขที่ใบเสร็จ", valueText(n.receiptNo)},
  };
  int row = 0;
  for (const auto& [label, value] : rows) {
    grid->addWidget(notificationRowLabel(label), row, 0);
    auto* shown = notificationRowValue(value, !n.read);
    shown->setObjectName(QString("notification_value_%1").arg(row));
    grid->addWidget(shown, row, 1);
    ++row;
  }
  if (!n.read) {
    dot_ = new QLabel;
    dot_->setObjectName("notification_unread_dot");
    dot_->setFixedSize(8, 8);
    dot_->setStyleSheet(QString("background: %1; border-radius: 4px;").arg(QColor::fromRgba(kUnreadDotRed).name()));
    grid->addWidget(dot_, 0, 2, Qt::AlignVCenter);
  }
  grid->setColumnStretch(1, 1);
}

// Releasing outside the card cancels the tap. The callback runs last, so nothing here touches the
// card after it.
void NotificationCard::mouseReleaseEvent(QMouseEvent* event) {
  PosCard::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

}  // namespace tamberlo
