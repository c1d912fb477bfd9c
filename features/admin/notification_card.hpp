#pragma once

#include <functional>

#include "domain/models/shop_notification.hpp"
#include "ui/pos_card.hpp"

class QLabel;

namespace tamberlo {

// One notification as six label–value rows; an unread one has a light red
// border, bold values and a red dot after its title.
class NotificationCard : public PosCard {
 public:
  static constexpr int kHeight = 176;

  NotificationCard(const ShopNotification& notification, std::function<void()> onTap, QWidget* parent = nullptr);

  // "—" for an empty text or no amount; amounts as "#,##0.##" บาท.
  static QString valueText(const std::string& text);
  static QString amountText(const std::optional<double>& amount);
  static QString timeText(const DateTime& at);

  QLabel* unreadDot() const { return dot_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  QLabel* dot_ = nullptr;
};

}  // namespace tamberlo
