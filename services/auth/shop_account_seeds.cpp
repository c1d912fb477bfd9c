/*
 * Builds the demo and partner accounts from constants and build settings. The caller supplies
 * createdAt, and nothing is stored here.
 */
#include "services/auth/shop_account_seeds.hpp"

#include "core/demo_shop.hpp"
#include "domain/models/common/build_settings.hpp"
#include "services/auth/shop_secret.hpp"

namespace tamberlo {

ShopAuthAccount ShopAccountSeeds::demoAccount(const DateTime& createdAt) {
  // Hashed once, so the account and its staff roster carry the identical hash.
  const std::string pinHash = hashShopSecret(buildSettings().demoOwnerPin);
  ShopAuthAccount a;
  a.storeId = std::string(DemoShop::kShopCode);
  // The demo shop has no phone number of its own; its shop code fills both phone fields.
  a.phone = a.storeId;
  a.passwordHash = pinHash;
  a.shopName = std::string(DemoShop::kStoreName);
  a.ownerName = "เจ้าของร้านเดโม่";
  a.email = kDemoEmail;
  a.address = "ที่อยู่ตัวอย่างสำหรับสาธิตระบบ";
  a.shopPhone = a.storeId;
  a.taxCompanyName = std::string(DemoShop::kStoreName);
  a.branchName = "สาขาสาธิต";
  a.staffRoster = DemoShop::staffRoster(pinHash);
  a.createdAt = createdAt;
  return a;
}

std::string ShopAccountSeeds::partnerShopCode() { return buildSettings().partnerShopCode; }

ShopAuthAccount ShopAccountSeeds::partnerAccount(const DateTime& createdAt) {
  // Fields not set below, such as the address and staff roster, keep the defaults of
  // ShopAuthAccount.
  ShopAuthAccount a;
  a.storeId = partnerShopCode();
  a.phone = a.storeId;
  a.passwordHash = hashShopSecret(buildSettings().demoOwnerPin);
  a.shopName = kPartnerShopName;
  a.ownerName = std::string("เจ้าของร้าน") + kPartnerShopName;
  a.email = kPartnerEmail;
  a.createdAt = createdAt;
  return a;
}

}  // namespace tamberlo
