/*
 * Checks the shop settings record: its defaults, the derived answers taxDisplayName() and
 * hasShopLocation(), the copyWith() rules, and equality. copyWith() keeps fields that are not
 * named, and clear flags empty the optional ones. Equality looks at a chosen subset of the values,
 * and hash() has to agree with it so that the record can be kept in an unordered_set.
 */
#include "domain/models/shop/shop_settings.hpp"

#include <cmath>
#include <unordered_set>

#include <gtest/gtest.h>

#include "domain/models/common/record_hash.hpp"

namespace tamberlo {
namespace {

using Bytes = ShopSettings::Bytes;

TEST(ShopSettings, DefaultRecord) {
  const ShopSettings s;
  EXPECT_EQ(s.storeId, "store_demo");
  EXPECT_EQ(s.shopName, "TAMBERLO");
  EXPECT_EQ(s.branchName, "สำนักงานใหญ่");
  EXPECT_EQ(s.receiptFooter, "ขอบคุณที่อุดหนุนค่ะ");
  EXPECT_EQ(s.vatRate, 0.07);
  EXPECT_TRUE(s.pricesIncludeVat);
  EXPECT_EQ(s.approxCostPercent, 80);
  EXPECT_EQ(s.paymentChannels, PaymentChannel::builtins());
  EXPECT_EQ(s.serviceFees, ShopServiceFees{});
  EXPECT_EQ(s.slipPrinter.paperSize, SlipPaperSize::mm58);
  EXPECT_EQ(s.idCardReader.device.linkType, PrinterLinkType::usb);
  EXPECT_EQ(s.tillShiftIconId, "shift");
  EXPECT_EQ(s.tillServicesIconId, "services");
  EXPECT_FALSE(s.logoBytes);
  EXPECT_FALSE(s.hasShopLocation());
}

TEST(ShopSettings, TaxDisplayName) {
  struct Case {
    const char* company;
    const char* shopName;
    const char* shown;
  };
  // A blank company name gives way to the shop name, which is returned with its spaces intact,
  // while a real company name is trimmed.
  const Case cases[] = {{"   ", " ร้านดี ", " ร้านดี "}, {"  บริษัท ดี จำกัด ", "ร้านดี", "บริษัท ดี จำกัด"}, {"", "ร้านดี", "ร้านดี"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShopSettings{}.copyWith({.shopName = c.shopName, .taxCompanyName = c.company}).taxDisplayName(), c.shown);
  }
}

TEST(ShopSettings, HasShopLocationNeedsTwoFiniteCoordinates) {
  struct Case {
    std::optional<double> lat, lng;
    bool has;
  };
  // One coordinate alone is no location, and NaN or an infinity counts as missing even though the
  // optional holds a value.
  const Case cases[] = {{13.7, 100.5, true}, {13.7, std::nullopt, false}, {std::nullopt, 100.5, false},
                        {NAN, 100.5, false}, {13.7, INFINITY, false},     {-INFINITY, 100.5, false}};
  for (const auto& c : cases) {
    ShopSettings s;
    s.shopLat = c.lat;
    s.shopLng = c.lng;
    EXPECT_EQ(s.hasShopLocation(), c.has);
  }
}

TEST(ShopSettings, ClearFlagsWinOverGivenValues) {
  const auto full = ShopSettings{}.copyWith(
      {.logoBytes = Bytes{1, 2}, .customerDisplayImages = std::vector<Bytes>{{1}}, .shopLat = 13, .shopLng = 100});
  ASSERT_TRUE(full.hasShopLocation());

  // Each value given here competes with a clear flag. The location flag drops both coordinates, so
  // the new shopLat of 14 is lost and the old shopLng of 100 goes with it.
  const auto cleared = full.copyWith({.logoBytes = Bytes{3},
                                      .customerDisplayImages = std::vector<Bytes>{{2}},
                                      .shopLat = 14,
                                      .clearLogo = true,
                                      .clearCustomerDisplayImages = true,
                                      .clearShopLocation = true});
  EXPECT_FALSE(cleared.logoBytes);
  EXPECT_TRUE(cleared.customerDisplayImages.empty());
  EXPECT_FALSE(cleared.shopLat);
  EXPECT_FALSE(cleared.shopLng);

  const auto kept = full.copyWith({.shopName = "ใหม่"});
  EXPECT_EQ(kept.logoBytes, full.logoBytes);
  EXPECT_EQ(kept.shopLng, 100);
  EXPECT_EQ(kept.customerDisplayImages.size(), 1u);
}

TEST(ShopSettings, EqualityOverItsListedValues) {
  // The image {1, 2, 3} replaced by {9, 9, 9} compares equal, while {1, 2} below does not, so
  // image length counts and content doesn't. The receipt header, the drawer setting, the printer
  // host and the sticker dpi are left out of the comparison too.
  const ShopSettings base = ShopSettings{}.copyWith({.customerDisplayImages = std::vector<Bytes>{{1, 2, 3}}});
  auto sameLength = base.copyWith({.customerDisplayImages = std::vector<Bytes>{{9, 9, 9}}});
  auto header = base.copyWith({.receiptHeader = "ยินดีต้อนรับ"});
  auto printerHost = base.copyWith(
      {.slipPrinter = base.slipPrinter.copyWith(
           {.openDrawerOnPrint = true, .device = base.slipPrinter.device.copyWith({.host = "10.0.0.1"})})});
  auto stickerForm = base.copyWith({.stickerPrinter = base.stickerPrinter.copyWith({.dpi = 600})});
  for (const auto* same : {&sameLength, &header, &printerHost, &stickerForm}) {
    EXPECT_EQ(*same, base);
    EXPECT_EQ(same->hash(), base.hash());
  }

  // One compared value changes in each entry. The slip printer's fontScale counts though its host
  // doesn't, and for the card reader the device's macAddress counts.
  const ShopSettings different[] = {
      base.copyWith({.customerDisplayImages = std::vector<Bytes>{{1, 2}}}),
      base.copyWith({.logoBytes = Bytes{1}}),
      base.copyWith({.slipPrinter = base.slipPrinter.copyWith({.fontScale = SlipFontScale::large})}),
      base.copyWith({.stickerPrinter = base.stickerPrinter.copyWith({.labelSize = StickerLabelSize::custom})}),
      base.copyWith(
          {.idCardReader = base.idCardReader.copyWith(base.idCardReader.device.copyWith({.macAddress = "reader-2"}))}),
      base.copyWith({.paymentChannels = PaymentChannel::ensureBuiltins({})}),
      base.copyWith({.serviceFees = ShopServiceFees{}.copyWith({.billPayFee = 20})}),
      base.copyWith({.shopLat = 13}),
      base.copyWith({.sessionLockMinutes = 5}),
      base.copyWith({.lineChannelAccessToken = "token"}),
      base.copyWith({.tillServicesIconId = "store"}),
  };
  for (const auto& other : different) EXPECT_NE(other, base);

  // Three records that compare equal collapse into one entry, which needs hash() and operator== to
  // ignore the same fields.
  std::unordered_set<ShopSettings, RecordHash<ShopSettings>> set{base, sameLength, header};
  EXPECT_EQ(set.size(), 1u);
}

}  // namespace
}  // namespace tamberlo
