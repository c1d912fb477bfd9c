#pragma once

#include <QWidget>
#include <optional>

#include "domain/models/shop/shop_settings.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

namespace tamberlo {

class AssetBundle;

// The status panel's bodies that keep no state, drawn anew per snapshot.
QWidget* shoppingBody(const AssetBundle& assets, const std::optional<ShopSettings::Bytes>& logo);
QWidget* promptPayBody(const CustomerDisplaySnapshot& snapshot);
QWidget* lineFriendBody(const CustomerDisplaySnapshot& snapshot);
QWidget* coPaymentBody(const CustomerDisplaySnapshot& snapshot);
QWidget* calculatorBody(const CustomerDisplaySnapshot& snapshot);
QWidget* serviceBody(const CustomerDisplaySnapshot& snapshot);
QWidget* transferWaitBody();

}  // namespace tamberlo
