#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/io/text_files.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

class TillProviders;

// What the members pages reach beyond the hub.
struct MemberPagesServices {
  TillProviders& hub;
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
ShopSettings memberSlipSettings(TillProviders& hub);

}  // namespace tamberlo
