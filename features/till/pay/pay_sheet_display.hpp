#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/sale/cart_state.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/codec/bytes.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

namespace tamberlo {

struct PaySheetServices;

// The customer-display views the pay sheet pushes, each finished with the
// shop's money fields for its amount.
namespace pay_display {

// None for a cart without any member data; 0 for a member not in the list.
std::optional<int64_t> resolvedMemberPoints(const CartState& cart, const std::vector<Member>& members);

CustomerDisplaySnapshot idle(const ShopSettings& settings);
CustomerDisplaySnapshot cart(const CartState& cart, double due, const std::vector<Member>& members,
                             const ShopSettings& settings);

// The phone-entry screen while a member is picked.
CustomerDisplaySnapshot memberPhone(const CartState& cart, double due, const std::vector<Member>& members,
                                    const ShopSettings& settings);
// The shop's member sign-up QR, `png` being the link's picture.
CustomerDisplaySnapshot memberJoin(const CartState& cart, double due, const std::vector<Member>& members,
                                   const ShopSettings& settings, const std::string& link, const Bytes& png);

struct QrView {
  std::string storeId;
  double amount = 0;
  Bytes png;
};
CustomerDisplaySnapshot promptPay(const CartState& cart, const std::vector<Member>& members,
                                  const ShopSettings& settings, const QrView& qr, const std::string& payload);
CustomerDisplaySnapshot merchant(const CartState& cart, const ShopSettings& settings, const QrView& qr,
                                 const std::string& channelId, const std::string& channelName,
                                 const std::string& payload);
CustomerDisplaySnapshot picture(const CartState& cart, const std::vector<Member>& members, const ShopSettings& settings,
                                const QrView& qr, const std::string& channelId, const std::string& channelName);

// Shows the cart view of the bill; needs no page.
void showBill(const PaySheetServices& services);

}  // namespace pay_display
}  // namespace tamberlo
