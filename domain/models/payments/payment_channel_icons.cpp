/*
 * Turns a channel's icon key into a glyph and a glyph into its Material icon name. The two lookups
 * use separate tables joined by PaymentChannelIcon: "qr" gives qrCode, which gives "qr_code". Both
 * scan from the front and fall back to the payments glyph, so neither reports an unknown value.
 */
#include "domain/models/payments/payment_channel_icons.hpp"

#include <utility>

namespace tamberlo {
namespace {

// The texts are the values channels carry in iconKey, so renaming one would turn the channels that
// use it to the cash icon. The key "transfer" is not tied to the channel of that id, which uses
// "bank".
constexpr std::pair<const char*, PaymentChannelIcon> kIconKeys[] = {
    {"cash", PaymentChannelIcon::payments},           {"qr", PaymentChannelIcon::qrCode},
    {"bank", PaymentChannelIcon::accountBalance},     {"card", PaymentChannelIcon::creditCard},
    {"heart", PaymentChannelIcon::volunteerActivism}, {"wallet", PaymentChannelIcon::accountBalanceWallet},
    {"phone", PaymentChannelIcon::phoneAndroid},      {"transfer", PaymentChannelIcon::swapHoriz},
    {"gift", PaymentChannelIcon::cardGiftcard},       {"star", PaymentChannelIcon::starOutline},
    {"coupon", PaymentChannelIcon::localOffer},       {"points", PaymentChannelIcon::loyalty},
    {"scan", PaymentChannelIcon::qrCodeScanner},      {"contactless", PaymentChannelIcon::contactless},
    {"money", PaymentChannelIcon::attachMoney},       {"store", PaymentChannelIcon::storefront},
};

// Each enumerator needs a row here: an icon added without one would silently be named "payments".
constexpr std::pair<PaymentChannelIcon, const char*> kMaterialNames[] = {
    {PaymentChannelIcon::payments, "payments"},
    {PaymentChannelIcon::qrCode, "qr_code"},
    {PaymentChannelIcon::accountBalance, "account_balance"},
    {PaymentChannelIcon::creditCard, "credit_card"},
    {PaymentChannelIcon::volunteerActivism, "volunteer_activism"},
    {PaymentChannelIcon::accountBalanceWallet, "account_balance_wallet"},
    {PaymentChannelIcon::phoneAndroid, "phone_android"},
    {PaymentChannelIcon::swapHoriz, "swap_horiz"},
    {PaymentChannelIcon::cardGiftcard, "card_giftcard"},
    {PaymentChannelIcon::starOutline, "star_outline"},
    {PaymentChannelIcon::localOffer, "local_offer"},
    {PaymentChannelIcon::loyalty, "loyalty"},
    {PaymentChannelIcon::qrCodeScanner, "qr_code_scanner"},
    {PaymentChannelIcon::contactless, "contactless"},
    {PaymentChannelIcon::attachMoney, "attach_money"},
    {PaymentChannelIcon::storefront, "storefront"},
};

}  // namespace

const char* materialIconName(PaymentChannelIcon icon) {
  for (const auto& [value, name] : kMaterialNames) {
    if (value == icon) return name;
  }
  return "payments";
}

PaymentChannelIcon PaymentChannelIcons::iconFor(std::string_view key) {
  for (const auto& [text, icon] : kIconKeys) {
    // The string_view makes this a comparison of text, not of pointers. It is exact, so "QR" finds
    // no row.
    if (key == text) return icon;
  }
  return PaymentChannelIcon::payments;
}

}  // namespace tamberlo
