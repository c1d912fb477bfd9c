#pragma once

#include <QWidget>
#include <optional>

#include "domain/models/shop/shop_settings.hpp"
#include "features/customer_display/customer_display_services.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/state/subscription.hpp"
#include "services/bridge/customer_display_snapshot.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"

namespace tamberlo {

class CartSidebar;
class HeaderBar;
class MemberJoinQrCard;
class StatusPanel;

// The screen facing the customer: header, status panel and cart sidebar
// drawn from the bridge's last snapshot and the shop settings, and the
// member sign-up card over them while the till shows it. It owns no sale
// data; the only thing it sends is the cart snapshot of the card's close.
class CustomerDisplayPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kMemberJoinChannel = "member_join";

  CustomerDisplayPage(LocalCustomerDisplayBridge& bridge, StateHolder<ShopSettings>& settings,
                      CustomerDisplayServices services, QWidget* parent = nullptr);

  // The view values of one build.
  static std::string shopNameOf(const CustomerDisplaySnapshot& snapshot, const ShopSettings& settings);
  static std::optional<ShopSettings::Bytes> logoOf(const CustomerDisplaySnapshot& snapshot,
                                                   const ShopSettings& settings);

  const CustomerDisplaySnapshot& snapshot() const { return snapshot_; }
  HeaderBar* header() const { return header_; }
  StatusPanel* statusPanel() const { return status_; }
  CartSidebar* sidebar() const { return sidebar_; }
  // The sign-up layer, or null while it is not shown.
  QWidget* overlay() const { return overlay_; }
  MemberJoinQrCard* memberJoinCard() const { return card_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void redraw();
  void showOverlay(bool shown);
  void closeMemberJoin();
  void fitOverlay();

  LocalCustomerDisplayBridge& bridge_;
  StateHolder<ShopSettings>& settings_;
  CustomerDisplayServices services_;
  CustomerDisplaySnapshot snapshot_;
  Subscription snapshotWatch_;
  Subscription settingsWatch_;
  HeaderBar* header_;
  StatusPanel* status_;
  CartSidebar* sidebar_;
  QWidget* overlay_ = nullptr;
  MemberJoinQrCard* card_ = nullptr;
  std::string cardLink_;
};

}  // namespace tamberlo
