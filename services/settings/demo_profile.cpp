/*
 * Replaces the identity, payment and messaging fields of a demo shop's settings with fixed values,
 * and builds default settings that already carry them. The check on the shop id sits in
 * protectDemoProfile alone; demoDefaultSettings sets the name first and then passes through it.
 */
#include "services/settings/demo_profile.hpp"

#include "core/demo_shop.hpp"
#include "services/settings/default_shop_profile.hpp"

namespace tamberlo {
namespace {

// The built-in channels with only cash switched on.
std::vector<PaymentChannel> demoChannels() {
  std::vector<PaymentChannel> channels;
  for (const PaymentChannel& channel : PaymentChannel::builtins()) {
    // Starts from the built-in list and not from the shop's own, so channels held in the settings
    // do not carry over into the demo profile.
    channels.push_back(channel.copyWith({.enabled = channel.kind == PaymentChannelKind::cash}));
  }
  return channels;
}

}  // namespace

ShopSettings protectDemoProfile(const ShopSettings& settings) {
  if (!DemoShop::isDemo(settings.storeId)) return settings;
  const std::string name(DemoShop::kStoreName);
  return settings.copyWith({
      .shopName = name,
      .address = "ที่อยู่ตัวอย่างสำหรับสาธิตระบบ",
      .phone = std::string(DemoShop::kShopCode),
      .taxId = "",
      .branchName = "สาขาสาธิต",
      .promptPayId = "",
      .promptPayName = "",
      .receiptHeader = "ใบเสร็จตัวอย่าง · ไม่มีการรับเงินจริง",
      .receiptFooter = "ร้านเดโม่ TAMBERLO · สำหรับทดลองใช้งานเท่านั้น",
      .taxCompanyName = name,
      .printPromptPayOnSlip = false,
      .slipPrinter = settings.slipPrinter.copyWith({.openDrawerOnPrint = false}),
      .paymentChannels = demoChannels(),
      .onlineOrdersEnabled = false,
      .lineId = "",
      .liffId = "",
      .lineChannelAccessToken = "",
      .clearLogo = true,
      .clearCustomerDisplayImages = true,
      .clearShopLocation = true,
  });
}

ShopSettings demoDefaultSettings(const std::string& storeId) {
  // The storeId inside the default profile, not the argument itself, decides whether the fixed
  // fields are applied.
  return protectDemoProfile(defaultShopProfile(storeId).copyWith({.shopName = std::string(DemoShop::kStoreName)}));
}

}  // namespace tamberlo
