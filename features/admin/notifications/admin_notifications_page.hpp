/*
 * Declares the notification log page, its services and its cached state. The page keeps one
 * computed view, which its chips, unread line and cards all read, so a new input should end in
 * rebuild() and a mere change of columns in showCards().
 */
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "domain/models/shop/shop_notification.hpp"
#include "features/admin/notifications/notification_log_view.hpp"
#include "platform/state/subscription.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tamberlo {

class CardRowList;
class NotificationStore;
struct TillSharedState;

// Holds references to the shared state and the store, so both must outlive the page.
struct AdminNotificationsPageServices {
  TillSharedState& shared;
  NotificationStore& notifications;
  std::function<void()> back;
};

// "ประวัติแจ้งเตือน": the shop's notification log newest first, filtered by
// type, with unread counts; cards are marked read by a tap.
class AdminNotificationsPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr int kTwoColumnWidth = 720;

  explicit AdminNotificationsPage(AdminNotificationsPageServices services, QWidget* parent = nullptr);

  void select(std::optional<ShopNotificationType> type);
  void confirmClear();
  int columns() const { return columns_; }
  const NotificationLogView& view() const { return view_; }
  CardRowList* list() const { return list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void showCards();
  void updateChips();
  QWidget* cardRow(int row);
  std::string shopId() const;

  AdminNotificationsPageServices s_;
  // Empty means every type.
  std::optional<ShopNotificationType> selected_;
  NotificationLogView view_;
  // Must stay at least 1, as showCards() divides by it.
  int columns_ = 1;
  QLabel* titlePill_ = nullptr;
  QPushButton* readAll_ = nullptr;
  QWidget* clear_ = nullptr;
  // chips_, chipPills_ and chipShown_ run in parallel: entry 0 is for every type, entry t + 1 for
  // type t.
  std::vector<QPushButton*> chips_;
  std::vector<QLabel*> chipPills_;
  std::vector<int> chipShown_;  // each chip's count and selection as last measured
  QLabel* unreadLine_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  CardRowList* list_ = nullptr;
  std::vector<Subscription> watches_;
};

}  // namespace tamberlo
