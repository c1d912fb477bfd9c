#pragma once

#include <QString>
#include <array>
#include <functional>

#include "domain/models/shop/shop_notification.hpp"
#include "ui/controls/pos_card.hpp"

namespace tamberlo {

// One notification as six label–value rows; an unread one has a light red
// border, bold values and a red dot after its title. Painted by hand, with
// no widget inside: a new notification shifts every card on screen, and the
// cards are made again each time.
class NotificationCard : public PosCard {
 public:
  static constexpr int kHeight = 176;
  static constexpr int kRows = 6;

  NotificationCard(const ShopNotification& notification, std::function<void()> onTap, QWidget* parent = nullptr);

  // "—" for an empty text or no amount; amounts as "#,##0.##" บาท.
  static QString valueText(const std::string& text);
  static QString amountText(const std::optional<double>& amount);
  static QString timeText(const DateTime& at);

  bool unread() const { return unread_; }
  // A row's value as the card shows it before eliding.
  QString value(int row) const { return values_.at(static_cast<size_t>(row)); }

  QSize sizeHint() const override { return {240, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  bool unread_;
  std::array<QString, kRows> values_;
};

}  // namespace tamberlo
