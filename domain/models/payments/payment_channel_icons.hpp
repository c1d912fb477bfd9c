#pragma once

#include <string_view>

namespace tamberlo {

// Glyphs of the Material Design icon set that payment channels show.
enum class PaymentChannelIcon {
  payments,  // banknotes, outlined
  qrCode,
  accountBalance,  // bank building, outlined
  creditCard,
  volunteerActivism,     // hand offering a heart, outlined
  accountBalanceWallet,  // wallet, outlined
  phoneAndroid,
  swapHoriz,
  cardGiftcard,  // outlined
  starOutline,
  localOffer,  // price tag, outlined
  loyalty,     // outlined
  qrCodeScanner,
  contactless,  // outlined
  attachMoney,
  storefront,  // outlined
};

// The Material icon name of a glyph ("payments", "qr_code", …).
const char* materialIconName(PaymentChannelIcon icon);

struct PaymentChannelIcons {
  // The icon of an icon key; any key outside the table gives the cash icon.
  static PaymentChannelIcon iconFor(std::string_view key);
};

}  // namespace tamberlo
