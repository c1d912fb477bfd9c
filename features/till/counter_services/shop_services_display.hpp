#pragma once

#include <string>

#include "domain/models/counter_services/shop_service_kind.hpp"
#include "features/till/parts/till_display_feed.hpp"

namespace tamberlo {

struct ServiceDisplayOptions {
  double amount = 0;
  std::string amountLabel = "ยอด";
  double fee = 0;
  ShopServiceKind kind = ShopServiceKind::transfer;
  // Shows the amount and fee rows even at 0.
  bool showBreakdown = false;
};

// Puts a counter service on the customer display: its amount, fee and fee
// VAT as lines, the title with the detail below it.
void pushServiceCustomerDisplay(const TillDisplayFeed& display, const std::string& detail, const std::string& title,
                                const ServiceDisplayOptions& options = {});
// The display after the services: the idle welcome for an empty cart, else
// the cart, with the fee VAT of its service lines when it holds any.
void restoreCustomerDisplayAfterServices(const TillDisplayFeed& display);

}  // namespace tamberlo
