/*
 * Builds what the customer display shows for each stage of a bill: welcome, cart, phone entry,
 * joining and the payment QRs. Each builder fills a snapshot from the cart and settings passed in
 * and returns it through withShopMoney(), given the same amount as its totals. Payment QRs share
 * qrBase(), and member details are added by withMember(). Apart from showBill(), which reads the
 * live state and pushes the result, the functions have no side effects.
 */
#include "features/till/pay/pay_sheet_display.hpp"

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
#include "platform/codec/base64.hpp"

namespace tamberlo::pay_display {
namespace {

// Missing text and text of nothing but blanks count the same.
bool blank(const std::optional<std::string>& text) { return !text || isBlank(*text); }

std::vector<CustomerDisplayLine> linesOf(const CartState& cart) {
  std::vector<CustomerDisplayLine> lines;
  lines.reserve(cart.lines.size());
  for (const auto& line : cart.lines) lines.push_back(CustomerDisplayLine::fromCart(line));
  return lines;
}

// Both totals take the QR's own amount and not the bill's, so the figure on the display matches
// the code being scanned when a part is paid. The PNG is carried as base64 text.
CustomerDisplaySnapshot qrBase(const CartState& cart, const ShopSettings& settings, const QrView& qr,
                               CustomerDisplayMode mode, std::string channelId, std::string message) {
  return CustomerDisplaySnapshot{.mode = mode,
                                 .lines = linesOf(cart),
                                 .totalHint = qr.amount,
                                 .promoTotal = qr.amount,
                                 .qrChannelId = std::move(channelId),
                                 .qrStoreId = qr.storeId,
                                 .qrImageB64 = base64Encode(qr.png),
                                 .message = std::move(message),
                                 .shopName = settings.shopName};
}

void withMember(CustomerDisplaySnapshot& snapshot, const CartState& cart, const std::vector<Member>& members) {
  snapshot.memberName = cart.memberName;
  snapshot.memberPhone = cart.memberPhone;
  snapshot.memberPoints = resolvedMemberPoints(cart, members);
}

}  // namespace

// No value means no member at all, while zero means a member whose points are unknown or nil.
// Points already on the cart win over the list: a cart with 120 points gives 120 even if the list
// says 150. Otherwise the trimmed id is looked up.
std::optional<int64_t> resolvedMemberPoints(const CartState& cart, const std::vector<Member>& members) {
  if (blank(cart.memberName) && blank(cart.memberPhone) && blank(cart.memberId)) return std::nullopt;
  if (cart.memberPoints) return cart.memberPoints;
  const std::string id = cart.memberId ? trimWhitespace(*cart.memberId) : std::string();
  // A member known by name or phone alone cannot be looked up, so zero is returned.
  if (id.empty()) return 0;
  for (const auto& member : members) {
    if (member.id == id) return member.points;
  }
  return 0;
}

// Amounts are set to zero and no lines are given, so nothing of a previous bill remains in this
// snapshot.
CustomerDisplaySnapshot idle(const ShopSettings& settings) {
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::idle,
                                   .totalHint = 0,
                                   .promoTotal = 0.0,
                                   .message = std::string("ยินดีต้อนรับ"),
                                   .shopName = settings.shopName,
                                   .changeAmount = 0.0};
  return snapshot.withShopMoney(settings, 0);
}

CustomerDisplaySnapshot cart(const CartState& cart, double due, const std::vector<Member>& members,
                             const ShopSettings& settings) {
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::cart,
                                   .lines = linesOf(cart),
                                   .totalHint = due,
                                   .promoTotal = due,
                                   .shopName = settings.shopName};
  withMember(snapshot, cart, members);
  return snapshot.withShopMoney(settings, due);
}

// Keeps the cart's lines and total in view while the customer is asked for a phone number.
CustomerDisplaySnapshot memberPhone(const CartState& cart, double due, const std::vector<Member>& members,
                                    const ShopSettings& settings) {
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::memberPhone,
                                   .lines = linesOf(cart),
                                   .totalHint = due,
                                   .promoTotal = due,
                                   .message = std::string("พิมพ์เบอร์โทรศัพท์ของคุณ"),
                                   .shopName = settings.shopName};
  withMember(snapshot, cart, members);
  return snapshot.withShopMoney(settings, due);
}

// Uses the payment QR mode although the code holds a link for joining. The channel id tells it
// apart, and the totals remain the amount due because the scan pays nothing.
CustomerDisplaySnapshot memberJoin(const CartState& cart, double due, const std::vector<Member>& members,
                                   const ShopSettings& settings, const std::string& link, const Bytes& png) {
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::paymentQr,
                                   .lines = linesOf(cart),
                                   .totalHint = due,
                                   .promoTotal = due,
                                   .promptPayPayload = link,
                                   .qrChannelId = std::string("member_join"),
                                   .qrImageB64 = base64Encode(png),
                                   .message = std::string("สแกนสมัครสมาชิกร้าน"),
                                   .shopName = settings.shopName};
  withMember(snapshot, cart, members);
  return snapshot.withShopMoney(settings, due);
}

CustomerDisplaySnapshot promptPay(const CartState& cart, const std::vector<Member>& members,
                                  const ShopSettings& settings, const QrView& qr, const std::string& payload) {
  // The message repeats the QR's amount, so the customer can compare it with what the banking app
  // shows.
  auto snapshot = qrBase(cart, settings, qr, CustomerDisplayMode::promptPay, "promptpay",
                         "สแกน PromptPay · " + formatDisplayMoney(qr.amount));
  snapshot.promptPayPayload = payload;
  withMember(snapshot, cart, members);
  return snapshot.withShopMoney(settings, qr.amount);
}

CustomerDisplaySnapshot merchant(const CartState& cart, const ShopSettings& settings, const QrView& qr,
                                 const std::string& channelId, const std::string& channelName,
                                 const std::string& payload) {
  // The prefix keeps these ids distinct from the plain channel ids that picture() uses: a channel
  // "shop1" becomes "merchant_shop1".
  auto snapshot = qrBase(cart, settings, qr, CustomerDisplayMode::paymentQr, "merchant_" + channelId,
                         channelName + " · " + formatDisplayMoney(qr.amount));
  snapshot.promptPayPayload = payload;
  return snapshot.withShopMoney(settings, qr.amount);
}

// An uploaded picture has no payload to send, so that field stays unset and the message names the
// channel without an amount.
CustomerDisplaySnapshot picture(const CartState& cart, const std::vector<Member>& members, const ShopSettings& settings,
                                const QrView& qr, const std::string& channelId, const std::string& channelName) {
  auto snapshot = qrBase(cart, settings, qr, CustomerDisplayMode::paymentQr, channelId, "สแกน QR " + channelName);
  withMember(snapshot, cart, members);
  return snapshot.withShopMoney(settings, qr.amount);
}

void showBill(const PaySheetServices& services) {
  // Named bill because a local called cart would hide the builder called below.
  const CartState& bill = services.cart.state();
  TillSharedState& shared = services.shared;
  // The delivery fee is added here since it is held apart from the cart: a cart of 250.00 with a
  // fee of 30.00 is shown as 280.00.
  services.customerDisplay.pushLean(cart(bill, bill.displayTotal() + shared.deliveryFeeProvider.value(),
                                         shared.membersProvider.value(), shared.shopSettingsProvider.value()));
}

}  // namespace tamberlo::pay_display
