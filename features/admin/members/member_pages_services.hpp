#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/io/text_files.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "features/admin/parts/staff_access.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"
#include "services/members/member_import.hpp"
#include "services/notifications/shop_notification_log.hpp"

class QWidget;

namespace tamberlo {

// What the members, points and credit pages reach.
struct MemberPagesServices {
  // The session, the shop's settings, the members and their histories.
  TillSharedState& shared;
  StaffAccess access;
  // The members' writes, and the cart whose member follows them.
  TillStateAccess till;
  // A member file into the shop's members.
  MemberImport import;
  // Where a credit change is logged.
  ShopNotificationLog& log;
  Scheduler& scheduler;
  Clock& clock;
  // True once the points slip has been sent.
  std::function<Future<bool>(const MemberPointsEvent&, const Member&, const ShopSettings&)> printPointsSlip;
  std::function<Future<void>(const Member&, const ShopSettings&)> printCardSlip;
  // The card PDF in the system print dialog.
  std::function<Future<void>(std::vector<Member>, const ShopSettings&)> previewCardPdf;
  // The shop's public member sign-up link; throws for a shop kept on this device.
  std::function<std::string(std::string storeId)> joinUrl;
  TextFiles files;
  // Puts a route over the members page.
  std::function<void(const std::string& location)> push;
  std::function<void()> back;
};

// The settings the member slips print with: the shop name as customers see it.
ShopSettings memberSlipSettings(const TillSharedState& shared);

}  // namespace tamberlo
