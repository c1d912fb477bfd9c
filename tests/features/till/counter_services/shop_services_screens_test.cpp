/*
 * Walks the counter services through the choice, the top-up and bill forms and the transfer
 * wizard, saving a picture at most stops. The order of calls is the wizard's own: each step's
 * fields are filled before moving on, because the next step's picture depends on it.
 */
#include <gtest/gtest.h>

#include "tests/features/till/shop_services_world.hpp"

namespace tamberlo {
namespace {

// The counter services on a phone and on a till screen, for review.
TEST(ShopServicesScreensTest, RendersTheChoiceTheFormsAndTheWizardSteps) {
  for (const QSize size : {QSize(390, 844), QSize(1280, 720)}) {
    // Keeps the two sizes' pictures apart, for example "_390x844" and "_1280x720".
    const QString suffix = QString("_%1x%2").arg(size.width()).arg(size.height());
    testing::ShopServicesWorld world(size);
    ShopServicesPage* page = world.open();
    ASSERT_NE(page, nullptr);
    // Both heights are above 600 pixels, so here the width alone decides: 390 fills the till, 1280
    // does not.
    EXPECT_EQ(world.page->shopServicesOverlay()->fillsTill(), size.width() < 600);
    world.harness.savePng("shop_services_choice" + suffix);
    auto* topup = world.choose<TopupPage>(ShopServiceKind::topup);
    topup->phoneField()->setText("0812345678");
    topup->amountField()->setText("100");
    world.harness.savePng("shop_services_topup" + suffix);
    // Goes back to the choice, from which the next service is picked.
    page->clearKind();
    auto* bill = world.choose<BillPage>(ShopServiceKind::billPay);
    bill->companyField()->setText("การไฟฟ้านครหลวง");
    bill->amountField()->setText("1,250");
    world.harness.savePng("shop_services_bill" + suffix);
    page->clearKind();
    auto* wizard = world.choose<TransferWizardPage>(ShopServiceKind::transfer);
    world.harness.savePng("shop_services_transfer_privacy" + suffix);
    wizard->onAccept();
    wizard->nameField()->setText("นายสมชาย ใจดี");
    wizard->nationalIdField()->setText("1101700123456");
    world.harness.savePng("shop_services_transfer_card" + suffix);
    wizard->onAccept();
    wizard->phoneField()->setText("0812345678");
    wizard->goNext();
    world.harness.savePng("shop_services_transfer_bank" + suffix);
    // The bank step is left with the bank it already shows; the test picks none.
    wizard->goNext();
    wizard->accountNoField()->setText("1234567890");
    wizard->goNext();
    wizard->accountNameField()->setText("สมชาย ใจดี");
    wizard->goNext();
    wizard->amountField()->setText("2500");
    world.harness.savePng("shop_services_transfer_amount" + suffix);
    wizard->goNext();
    world.harness.settle();
    EXPECT_EQ(wizard->step(), TransferStep::review);
    world.harness.savePng("shop_services_transfer_review" + suffix);
  }
}

}  // namespace
}  // namespace tamberlo
