/*
 * Tests the service fee page at two levels: the pure tier editing function of the fee card, and
 * the mounted page on which tiers, the bill fee and the VAT switches are edited and saved. Edits
 * collect in the page's own fees() draft, and a save hands them to a persist callback that the
 * fixture supplies. The fixture records what arrives there and publishes it to the shop settings
 * provider only when the write is accepted. open() must come first in each page test, since it
 * builds the world and the page.
 */
#include "features/admin/settings/shop/settings_service_fees_page.hpp"
#include "app/hub_page_parts.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "features/admin/settings/shop/service_fees_card.hpp"
#include "tests/features/admin/members_page_world.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"

namespace tamberlo::testing {
namespace {

// Reduces a table to its limits in their present order, so one comparison checks both the contents
// and the sorting.
std::vector<double> upTos(const std::vector<ServiceFeeTier>& tiers) {
  std::vector<double> out;
  for (const ServiceFeeTier& tier : tiers) out.push_back(tier.upTo);
  return out;
}

TEST(ServiceFeeTierEdit, KeepsTheTableSortedAndIgnoresBadInput) {
  const std::vector<ServiceFeeTier> sample = ShopServiceFees::defaultTransferTiers();
  // No index means add, an index means replace that row, and no expected list means the input must
  // be refused. Replacing row 0 (1000) by 9000 drops the 1000 and puts the new tier between 7500
  // and 10000. Spaces around a number are accepted and a fee of 0 is valid, while a limit of 0, a
  // negative fee, and text or an empty field are not.
  const struct {
    const char* upTo;
    const char* fee;
    std::optional<size_t> index;
    std::optional<std::vector<double>> upTos;
  } cases[] = {
      {"5000", "45", std::nullopt, std::vector<double>{1000, 2000, 3000, 4000, 5000, 5000, 7500, 10000, 15000, 30000}},
      {"9000", "15", 0, std::vector<double>{2000, 3000, 4000, 5000, 7500, 9000, 10000, 15000, 30000}},
      {" 2000 ", "0", std::nullopt, std::vector<double>{1000, 2000, 2000, 3000, 4000, 5000, 7500, 10000, 15000, 30000}},
      {"0", "10", std::nullopt, std::nullopt},
      {"500", "-1", std::nullopt, std::nullopt},
      {"abc", "10", std::nullopt, std::nullopt},
      {"500", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto next = ServiceFeesCard::editedTiers(sample, c.upTo, c.fee, c.index);
    // The assertion ends the test on a mismatch, so the comparison below dereferences the expected
    // list only when there is one.
    ASSERT_EQ(next.has_value(), c.upTos.has_value()) << c.upTo << " → " << c.fee;
    if (next) EXPECT_EQ(upTos(*next), *c.upTos) << c.upTo;
  }
  // The new 5,000 tier follows the stored one of the same amount.
  const auto added = ServiceFeesCard::editedTiers(sample, "5000", "45", std::nullopt);
  // The limits alone cannot tell the two 5000 rows apart, so the fees do: the stored 40 stays at
  // index 4 and the added 45 lands at index 5.
  EXPECT_DOUBLE_EQ((*added)[4].fee, 40);
  EXPECT_DOUBLE_EQ((*added)[5].fee, 45);
}

class SettingsServiceFeesPageTest : public ::testing::Test {
 protected:
  // Builds a new world for the wanted window size, which is why the world is a pointer and not a
  // plain member. The page and its checks are made over that world's hub.
  SettingsServiceFeesPage* open(QSize size = {1280, 720}) {
    world = std::make_unique<MembersPageWorld>(size);
    world->hub.staffPermissionsProvider().set(permissions);
    page = world->harness.mount(new SettingsServiceFeesPage({.shared = world->hub,
                                                             .checks = settingChecksOver(world->hub),
                                                             .scheduler = world->harness.scheduler(),
                                                             .persistShopSettings =
                                                                 [this](ShopSettings next) {
                                                                   // Recorded before the answer is considered, so a
                                                                   // refused write is counted too.
                                                                   persisted.push_back(next.serviceFees);
                                                                   if (persistAnswer)
                                                                     world->hub.shopSettingsProvider.set(next);
                                                                   // The future is already complete, so a save does not
                                                                   // have to wait for the write.
                                                                   return Future<bool>::value(persistAnswer);
                                                                 },
                                                             .back = [] {}}));
    world->harness.settle();
    // Written again once the page has settled, so the set chosen by the test is the one in force
    // when it starts to act.
    world->hub.staffPermissionsProvider().set(permissions);
    return page;
  }
  // The table argument is the object name of an add button. The helper goes through the tier
  // dialog as a user would, so refused input shows up as an unchanged draft.
  void addTier(const char* table, const QString& upTo, const QString& fee) {
    world->tap(table);
    world->type("tier_up_to", upTo);
    world->type("tier_fee", fee);
    world->tap("tier_save");
  }

  std::unique_ptr<MembersPageWorld> world;
  SettingsServiceFeesPage* page = nullptr;
  std::set<StaffPermission> permissions{StaffPermission::serviceFees};
  std::vector<ShopServiceFees> persisted;
  bool persistAnswer = true;
};

TEST_F(SettingsServiceFeesPageTest, TierEditsShowSortedAndTheSavedTierCharges) {
  open();
  addTier("transfer_tier_add", "4500", "35");
  EXPECT_EQ(upTos(page->fees().transferTiers),
            (std::vector<double>{1000, 2000, 3000, 4000, 4500, 5000, 7500, 10000, 15000, 30000}));
  // Editing the first tier moves it down the table.
  world->tap("transfer_tier_0");
  EXPECT_EQ(world->visible<QLineEdit>("tier_up_to")->text(), "1000");
  world->type("tier_up_to", "9000");
  world->tap("tier_save");
  EXPECT_EQ(upTos(page->fees().transferTiers),
            (std::vector<double>{2000, 3000, 4000, 4500, 5000, 7500, 9000, 10000, 15000, 30000}));
  // A zero amount changes nothing.
  const auto before = page->fees();
  addTier("topup_tier_add", "0", "3");
  EXPECT_EQ(page->fees(), before);
  world->visible<QCheckBox>("service_fee_vat_transfer")->click();
  world->harness.settle();
  world->tap("service_fees_save");
  EXPECT_EQ(world->noticeText(), "บันทึกค่าบริการแล้ว");
  const ShopServiceFees& active = world->hub.shopSettingsProvider.value().serviceFees;
  // 4200 is above the 4000 tier and falls under the added 4500 tier, so the fee is 35 and not the
  // one of the 5000 row.
  EXPECT_DOUBLE_EQ(active.transferFee(4200), 35);
  const ServiceFeeCharge charge = active.charge(ShopServiceKind::transfer, active.transferFee(4200), 0.07);
  // The transfer VAT was switched on above and is added on top of the fee: 35 × 1.07 = 37.45.
  EXPECT_DOUBLE_EQ(charge.feeTotal, 37.45);
  world->harness.savePng("service_fees_1280x720");
}

TEST_F(SettingsServiceFeesPageTest, BillFeeFieldTakesNumbersOnly) {
  open();
  auto* field = world->visible<QLineEdit>("service_fee_bill");
  EXPECT_EQ(field->text(), "15");
  field->setFocus();
  // Real key events are used because the field filters what is typed. The two backspaces clear the
  // "15", then "12.5" goes in.
  QTest::keyClicks(field, "\b\b12.5");
  world->harness.settle();
  EXPECT_DOUBLE_EQ(page->fees().billPayFee, 12.5);
  QTest::keyClicks(field, "x");
  world->harness.settle();
  EXPECT_DOUBLE_EQ(page->fees().billPayFee, 12.5);
  // The next rebuild, away from the field, shows the stored fee.
  field->clearFocus();
  world->visible<QCheckBox>("service_fee_includes_vat")->click();
  world->harness.settle();
  // The stored fee is written back with two decimals because it is not a whole number, so 12.5 as
  // typed becomes 12.50.
  EXPECT_EQ(field->text(), "12.50");
}

TEST_F(SettingsServiceFeesPageTest, TheSampleResetKeepsTheVatSwitches) {
  open();
  for (const char* name : {"service_fee_vat_topup", "service_fee_includes_vat"}) {
    // Both switches start off, so one click turns each on. The transfer switch is left alone and
    // must still be off after the reset.
    world->visible<QCheckBox>(name)->click();
  }
  while (world->visible<QWidget>("transfer_tier_remove_0")) world->tap("transfer_tier_remove_0");
  EXPECT_TRUE(page->fees().transferTiers.empty());
  // With no tiers left there is no row to match, so a transfer costs nothing until the table is
  // filled again.
  EXPECT_DOUBLE_EQ(page->fees().transferFee(500), 0);
  // Stored empty, the table reads back as the sample.
  EXPECT_EQ(ShopServiceFees::fromJson(page->fees().toJson()).transferTiers, ShopServiceFees::defaultTransferTiers());
  world->tap("service_fee_reset");
  EXPECT_EQ(page->fees().transferTiers, ShopServiceFees::defaultTransferTiers());
  EXPECT_DOUBLE_EQ(page->fees().billPayFee, 15);
  EXPECT_TRUE(page->fees().topupVatEnabled);
  EXPECT_TRUE(page->fees().feesIncludeVat);
  EXPECT_FALSE(page->fees().transferVatEnabled);
}

TEST_F(SettingsServiceFeesPageTest, SaveNeedsTheRightAndReportsARefusedWrite) {
  // Must be set before open(), which copies this set into the hub.
  permissions = {};
  open();
  world->harness.click(world->visible<PosAppBarSaveButton>("service_fees_app_bar_save")->button());
  world->harness.settle();
  EXPECT_TRUE(persisted.empty());
  EXPECT_TRUE(world->noticeText().startsWith("ไม่มีสิทธิ์"));
  // The right is granted while the page stays mounted, so the next save shows that it is read at
  // the moment of saving and not once at opening.
  world->hub.staffPermissionsProvider().set({StaffPermission::serviceFees});
  persistAnswer = false;
  world->tap("service_fees_save");
  EXPECT_EQ(persisted.size(), 1u);
  EXPECT_EQ(world->noticeText(), "บันทึกไม่สำเร็จ — ลองใหม่");
}

// Has no expectations of its own; it opens the page at phone size and saves the picture for
// viewing.
TEST_F(SettingsServiceFeesPageTest, PhoneLayout) {
  open({390, 844});
  world->harness.savePng("service_fees_390x844");
}

}  // namespace
}  // namespace tamberlo::testing
