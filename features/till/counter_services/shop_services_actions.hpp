#pragma once

#include <string>
#include <vector>

#include "domain/models/counter_services/service_request_record.hpp"
#include "domain/models/counter_services/shop_service_kind.hpp"
#include "domain/models/sale/cart_line.hpp"
#include "features/till/counter_services/shop_services_context.hpp"

class QWidget;
class QString;

namespace tamberlo {

// Takes the focus from whatever holds it and covers the till with the
// counter services.
void openShopServicesSheet(StateHolder<bool>& overlayOpen);

// What a form hands to the add step.
struct ServiceCartInput {
  ShopServiceKind kind = ShopServiceKind::topup;
  std::string customerName;
  std::string phone;
  std::string mainText;
  double amount = 0;
  // As the form worked it out, before the fee VAT rule.
  double fee = 0;
  std::string accountName;
  std::string accountNo;
  std::string bankName;
  std::string billRef;
};

// Puts the service's two lines into the cart and records its request. A
// cashier without the sell right sees the till's refusal and nothing is
// recorded. True when both were taken.
bool commitServiceToCart(ShopServicesContext& services, const std::vector<CartLine>& lines,
                         const ServiceRequestRecord& request);

// The add step of the top-up and bill forms: the lines and the request,
// then the services close and, after the frame, the confirmation shows.
// Without a session only its notice shows. A failure while building is
// thrown after the services were left.
void addServiceToCart(QWidget* context, ShopServicesContext& services, const ServiceCartInput& input);

// Closes the counter services back to the till, the display restored.
void leaveServicesToTill(ShopServicesContext& services, QWidget* context);

// After the next frame, `text` for `ms` on the messenger of `context` as it
// is now; nothing when it has none.
void noticeAfterFrame(ShopServicesContext& services, const QWidget* context, const QString& text, int ms);

}  // namespace tamberlo
