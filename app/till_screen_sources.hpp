#pragma once

#include "app/shop_services_composition.hpp"
#include "features/till/header/till_cash_drawer.hpp"
#include "features/till/header/till_header_services.hpp"
#include "features/till/members/member_picker.hpp"
#include "features/till/page/till_page_stores.hpp"
#include "features/till/parts/till_display_feed.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/storage/preferences.hpp"

namespace tamberlo {

// The hub's objects as the till's screens are given them. A reference is
// read when its builder runs (a page or form opening); a function when it
// is first called.

// The member form over the hub's members; built as the form opens, so the
// member store loads the shop's members then.
MemberPickerSources memberPickerSources(ShopServicesComposition& hub, Scheduler& scheduler);

// The customer display over the hub's cart and settings.
TillDisplayFeed tillDisplayFeed(ShopServicesComposition& hub);

// The till page's stores; the shelf's card sizes are kept in `preferences`.
TillPageStores tillPageStores(ShopServicesComposition& hub, Preferences& preferences, Scheduler& scheduler);

// The stores the header's manual sync refreshes.
TillSyncStores tillSyncStores(ShopServicesComposition& hub);

// The header's device checks over the hub's printers and card reader.
TillDeviceProbes tillDeviceProbes(ShopServicesComposition& hub);

// The drawer through the hub's printer queue; `isDemoScope` tells whether
// this device's shop scope is the demo shop.
OpenCashDrawer tillOpenCashDrawer(ShopServicesComposition& hub, std::function<bool()> isDemoScope);

}  // namespace tamberlo
