/*
 * Covers the counter services from the parsing of a typed amount to the lines, request record and
 * notice that a finished form leaves behind. The page tests build a ShopServicesWorld, open the
 * overlay, choose a service and fill its fields. They then call addToCart and read the cart, the
 * hub's providers and the customer display. The world has to settle before a notice is read, while
 * field texts and the display can be read at once.
 */
#include <gtest/gtest.h>

#include "features/till/counter_services/fee_box.hpp"
#include "features/till/counter_services/shop_service_cart.hpp"
#include "tests/features/till/shop_services_world.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

using testing::ShopServicesWorld;

// The whole text must be a number once commas and outer spaces are gone. "12a" therefore gives 0
// rather than 12, and 0 also stands for empty or unreadable text, which the forms then refuse as a
// missing amount.
TEST(ShopServiceCartTest, ReadsTypedAmountsWithSeparatorsAndNothingElse) {
  const std::vector<std::pair<std::string, double>> cases{
      {"1,500", 1500}, {"1500", 1500}, {" 12.75 ", 12.75}, {"", 0}, {"abc", 0}, {"12a", 0}, {"1,000,000.5", 1000000.5}};
  for (const auto& [text, amount] : cases) EXPECT_DOUBLE_EQ(parseServiceAmount(text), amount) << text;
}

TEST(ShopServiceCartTest, BothLinesComeFromOneInstant) {
  // Both product ids end in these microseconds, which is what ties a fee to its service.
  const DateTime now = DateTime::fromMicrosecondsSinceEpoch(1772679600123456, true);
  const auto lines = serviceCartLines(ShopServiceKind::billPay, "ชำระบิล การไฟฟ้า 123", 500,
                                      {.feeBeforeVat = 14.02, .feeVat = 0.98, .feeTotal = 15}, false, now);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].productId, "svc_billPay_1772679600123456");
  EXPECT_EQ(lines[1].productId, "svc_fee_billPay_1772679600123456");
  // The shared instant must not make the line ids equal, or the cart could not tell the two lines
  // apart.
  EXPECT_NE(lines[0].lineId, lines[1].lineId);
  EXPECT_TRUE(lines[0].vatExempt);
  EXPECT_FALSE(lines[1].vatExempt);
  EXPECT_EQ(lines[1].name, "ค่าบริการชำระบิล");
  EXPECT_DOUBLE_EQ(lines[1].unitPrice, 15);
  // Only the fee line carries a VAT amount. The 500 passes through the till exempt from VAT, while
  // the fee's price of 15 is 14.02 plus 0.98.
  EXPECT_EQ(lines[1].serviceVatAmount, std::optional<double>(0.98));
  EXPECT_EQ(lines[0].unit, "รายการ");
  EXPECT_FALSE(lines[0].serviceVatAmount.has_value());
}

// With VAT off, the fee of 15 is one row. When fees include VAT, 15 / 1.07 gives 14.02 before VAT
// and 0.98 of VAT, so the customer still pays 115. When they do not, 15 * 0.07 = 1.05 is added and
// the customer pays 116.05.
TEST(ShopFeeBoxTest, ShowsTheFeeByTheKindsVatRule) {
  struct Case {
    bool vatOn;
    bool included;
    QStringList rows;
  };
  const std::vector<Case> cases{
      {false, false, {"ยอดบิล|100", "ค่าบริการ (ไม่คิด VAT)|15", "รวมรับจากลูกค้า|115"}},
      {true, true, {"ยอดบิล|100", "ค่าบริการก่อน VAT|14.02", "VAT ค่าบริการ|0.98", "รวมรับจากลูกค้า|115"}},
      {true, false, {"ยอดบิล|100", "ค่าบริการก่อน VAT|15", "VAT ค่าบริการ|1.05", "รวมรับจากลูกค้า|116.05"}},
  };
  testing::WidgetHarness harness{{600, 400}};
  for (const Case& c : cases) {
    ShopSettings shop;
    shop.vatRate = 0.07;
    shop.serviceFees = shop.serviceFees.copyWith({.billPayVatEnabled = c.vatOn, .feesIncludeVat = c.included});
    StateHolder<ShopSettings> settings{shop};
    auto* box = harness.mount(new FeeBox(settings, "ยอดบิล", ShopServiceKind::billPay));
    box->setMoney(100, 15);
    EXPECT_EQ(box->rowTexts(), c.rows) << c.vatOn << c.included;
    // It follows the shop's settings.
    settings.set(shop.copyWith({.vatRate = 0.0}));
    // At a rate of 0 the separate VAT row goes away even where the fee's VAT is switched on,
    // leaving the bill, the fee and the sum.
    EXPECT_EQ(box->rowTexts().size(), 3) << c.vatOn << c.included;
  }
}

TEST(ShopServicesOverlayTest, FillsTheTillBelow600PixelsEitherWay) {
  // One side below 600 is enough to fill the till, and exactly 600 on both sides is not: 599 by
  // 800 fills it, 600 by 600 keeps the frame.
  const std::vector<std::pair<QSize, bool>> cases{
      {{599, 800}, true}, {{800, 599}, true}, {{600, 600}, false}, {{1280, 720}, false}};
  for (const auto& [size, fills] : cases) {
    ShopServicesWorld world(size);
    world.open();
    ASSERT_NE(world.page->shopServicesOverlay(), nullptr);
    EXPECT_EQ(world.page->shopServicesOverlay()->fillsTill(), fills) << size.width() << "x" << size.height();
    const QRect frame = world.page->shopServicesOverlay()->findChild<QWidget*>("shop_services_frame")->geometry();
    // The till outside the frame is dimmed.
    const QColor corner = world.harness.grab().pixelColor(2, size.height() - 3);
    // The sampled pixel is near the bottom left corner. A framed overlay leaves it outside the
    // frame and darkened, below a lightness of 200; an overlay that fills the till covers it with
    // the light page.
    EXPECT_EQ(corner.lightness() < 200, !fills) << corner.name().toStdString();
    if (!fills) {
      EXPECT_LE(frame.width(), 1000);
      // The frame takes nine tenths of the height: 540 of 600, or 648 of 720.
      EXPECT_EQ(frame.height(), int(size.height() * 0.9));
    }
  }
}

TEST(ShopServicesPageTest, BackGoesToTheChoiceThenClosesAndEveryOpeningStartsAnew) {
  ShopServicesWorld world;
  ShopServicesPage* page = world.open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(world.shown().mode, CustomerDisplayMode::service);
  EXPECT_EQ(world.shown().message, std::optional<std::string>("บริการหน้าร้าน\nโอนเงิน · เติมเงิน · ชำระบิล"));
  auto* topup = world.choose<TopupPage>(ShopServiceKind::topup);
  ASSERT_NE(topup, nullptr);
  EXPECT_EQ(page->appBar()->titleLabel()->text(), "เติมเงินมือถือ");
  topup->phoneField()->setText("0812345678");
  // The first step back only drops the chosen service and keeps the overlay open. The second, made
  // from the choice, closes it.
  page->handleBack();
  world.harness.settle();
  EXPECT_FALSE(page->kind().has_value());
  EXPECT_TRUE(world.overlayOpen());
  page->handleBack();
  world.harness.settle();
  EXPECT_FALSE(world.overlayOpen());
  // The overlay is gone from the page, not just hidden, which is why the next opening finds no
  // earlier choice or text.
  EXPECT_EQ(world.page->shopServicesOverlay(), nullptr);
  // The cart is empty here, so the display returns to its welcome; with lines in the cart it
  // returns to the cart instead.
  EXPECT_EQ(world.shown().mode, CustomerDisplayMode::idle);
  EXPECT_EQ(world.shown().message, std::optional<std::string>("ยินดีต้อนรับ"));

  world.open();
  EXPECT_FALSE(world.servicesPage()->kind().has_value());
  EXPECT_EQ(world.choose<TopupPage>(ShopServiceKind::topup)->phoneField()->text(), "");
  world.harness.savePng("shop_services_topup_1280x720");
}

TEST(ShopServicesTopupTest, AddsTwoLinesThenClosesAndConfirmsAfterTheFrame) {
  ShopServicesWorld world;
  world.stock({testing::tillProduct("p1", "ชาเขียว", 25, {"8850001"})});
  world.mount();
  world.cart().addProduct(testing::tillProduct("p1", "ชาเขียว", 25, {"8850001"}));
  world.open();
  auto* topup = world.choose<TopupPage>(ShopServiceKind::topup);
  topup->chooseNetwork("DTAC");
  // Nine digits are accepted. The refusal test below uses eight.
  topup->phoneField()->setText("081234567");
  topup->amountField()->setText("100");
  EXPECT_EQ(topup->feeBox()->rowTexts().last(), "รวมรับจากลูกค้า|105");
  topup->addToCart();
  // The overlay closes within the call, before the loop settles; the notice is read only
  // afterwards.
  EXPECT_FALSE(world.overlayOpen());
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "เพิ่มเติมเงินมือถือ 100 + ค่าบริการ 5");
  EXPECT_EQ(world.lineNames(), (std::vector<std::string>{"ชาเขียว", "เติมเงิน DTAC 081234567", "ค่าบริการเติมเงิน"}));
  const auto& lines = world.cart().state().lines;
  // With their different prefixes cut off, both ids must end in the same instant.
  EXPECT_EQ(lines[1].productId.substr(std::string("svc_topup_").size()),
            lines[2].productId.substr(std::string("svc_fee_topup_").size()));
  EXPECT_DOUBLE_EQ(lines[2].unitPrice, 5);
  const auto& requests = world.hub.serviceRequestsProvider.value();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].bankName, "DTAC");
  EXPECT_EQ(requests[0].accountNo, "081234567");
  EXPECT_EQ(requests[0].phone, "081234567");
  EXPECT_EQ(requests[0].id.size(), 13u);
  EXPECT_EQ(world.shown().mode, CustomerDisplayMode::cart);

  world.open();
  EXPECT_FALSE(world.servicesPage()->kind().has_value());
  auto* again = world.choose<TopupPage>(ShopServiceKind::topup);
  EXPECT_EQ(again->phoneField()->text(), "");
  EXPECT_EQ(again->amountField()->text(), "");
  // The network chosen last time is forgotten too, and the form starts on AIS again.
  EXPECT_EQ(again->network(), "AIS");
}

TEST(ShopServicesTopupTest, RefusesAShortPhoneOrNoAmount) {
  // An amount that cannot be read and a typed 0 lead to the same notice, since both parse to 0.
  // The phone is valid in those two cases, so only the amount can be the cause.
  const std::vector<std::tuple<std::string, std::string, QString>> cases{
      {"08123456", "100", "ใส่เบอร์ที่ต้องการเติม"}, {"0812345678", "abc", "ใส่ยอดเติม"}, {"0812345678", "0", "ใส่ยอดเติม"}};
  for (const auto& [phone, amount, notice] : cases) {
    ShopServicesWorld world;
    world.open();
    auto* topup = world.choose<TopupPage>(ShopServiceKind::topup);
    topup->phoneField()->setText(phone);
    topup->amountField()->setText(amount);
    topup->addToCart();
    world.harness.settle();
    EXPECT_EQ(world.noticeText(), notice) << phone << " " << amount;
    EXPECT_TRUE(world.overlayOpen());
    EXPECT_TRUE(world.cart().state().lines.empty());
  }
}

TEST(ShopServicesTopupTest, TakesTheCustomersOrderOnceWithItsNotice) {
  ShopServicesWorld world;
  world.open();
  auto* topup = world.choose<TopupPage>(ShopServiceKind::topup);
  // The reply arrives while the form is open and fills the network, phone and amount together.
  world.hub.customerDisplayBridgeProvider().submitTopupReply("True", "0898765432", 300);
  world.harness.settle();
  EXPECT_EQ(topup->network(), "True");
  EXPECT_EQ(topup->phoneField()->text(), "0898765432");
  EXPECT_EQ(topup->amountField()->text(), "300");
  EXPECT_EQ(world.noticeText(), "ลูกค้ากรอกจากจอ 2 แล้ว · True · 0898765432 · 300 บาท");
  world.harness.notices().currentCard()->hide();
  // Typing over the reply's 300 gives the cashier's own value, which must survive the following
  // 900 ms; a reply applied twice would bring 300 back.
  topup->amountField()->setText("50");
  world.advance(450);
  world.advance(450);
  EXPECT_EQ(topup->amountField()->text(), "50") << "a reply is applied once";
  EXPECT_EQ(world.shown().mode, CustomerDisplayMode::serviceTopup);
}

// The first field that fails decides the notice. The third case lacks both the customer and the
// amount, yet only the customer is asked for. A company of one space counts as empty.
TEST(ShopServicesBillTest, ChecksItsFieldsInOrder) {
  struct Case {
    std::array<std::string, 5> fields;  // reference, company, customer, phone, amount
    QString notice;
  };
  const std::vector<Case> cases{
      {{"", "", "", "", ""}, "ใส่เลขบิลจากบาร์โค้ด"},
      {{"B1", " ", "ก", "0812345678", "10"}, "ใส่ชื่อบริษัทที่จ่าย"},
      {{"B1", "การไฟฟ้า", "", "0812345678", ""}, "ใส่ชื่อลูกค้า"},
      {{"B1", "การไฟฟ้า", "สมชาย", "08123456", "10"}, "ใส่เบอร์ติดต่อ"},
      {{"B1", "การไฟฟ้า", "สมชาย", "0812345678", "x"}, "ใส่ยอดบิล"},
  };
  for (const Case& c : cases) {
    ShopServicesWorld world;
    world.open();
    auto* bill = world.choose<BillPage>(ShopServiceKind::billPay);
    const std::array<ServiceField*, 5> fields{bill->billRefField(), bill->companyField(), bill->customerField(),
                                              bill->phoneField(), bill->amountField()};
    // The array of fields follows the order of the texts in Case, so index i must mean the same
    // field in both.
    for (size_t i = 0; i < fields.size(); ++i) fields[i]->setText(c.fields[i]);
    bill->addToCart();
    world.harness.settle();
    EXPECT_EQ(world.noticeText(), c.notice);
    EXPECT_TRUE(world.overlayOpen());
  }
}

TEST(ShopServicesBillTest, ShowsTheBreakdownAtZeroAndAddsTheBill) {
  ShopServicesWorld world;
  world.open();
  auto* bill = world.choose<BillPage>(ShopServiceKind::billPay);
  EXPECT_EQ(world.shown().message, std::optional<std::string>("ชำระบิล\nกรอกเลขบิล / บริษัท / ยอด"));
  ASSERT_EQ(world.shown().lines.size(), 2u);
  EXPECT_EQ(world.shown().lines[0].name, "ยอดบิล");
  EXPECT_EQ(world.shown().lines[1].name, "ค่าบริการ");
  // The fee of 15 is shown before an amount is typed, so the customer sees it from the start.
  EXPECT_DOUBLE_EQ(world.shown().lines[1].listPrice, 15);
  bill->billRefField()->setText("B77");
  bill->companyField()->setText("การประปา");
  bill->customerField()->setText(" สมศรี ");
  bill->phoneField()->setText("0812345678");
  bill->amountField()->setText("1,250.50");
  // The display follows the typing, and shows the company and bill number before anything is added
  // to the cart.
  EXPECT_EQ(world.shown().message, std::optional<std::string>("ชำระบิล\nการประปา · B77"));
  world.harness.savePng("shop_services_bill_1280x720");
  bill->addToCart();
  world.harness.settle();
  EXPECT_EQ(world.lineNames(), (std::vector<std::string>{"ชำระบิล การประปา B77", "ค่าบริการชำระบิล"}));
  const auto& request = world.hub.serviceRequestsProvider.value().at(0);
  EXPECT_EQ(request.customerName, "สมศรี");
  EXPECT_EQ(request.accountName, "การประปา");
  EXPECT_EQ(request.billRef, "B77");
  // The comma is dropped and the satang are kept: "1,250.50" is recorded as 1250.5, which the
  // notice writes as 1,250.5.
  EXPECT_DOUBLE_EQ(request.amount, 1250.5);
  EXPECT_EQ(world.noticeText(), "เพิ่มชำระบิล 1,250.5 + ค่าบริการ 15");
}

TEST(ShopServicesRightsTest, WithoutTheSellRightNothingIsRecordedOrConfirmed) {
  ShopServicesWorld world;
  // The empty permission set takes away the right to sell. The form is filled in correctly below,
  // so only that missing right can stop the lines.
  world.hub.sessionProvider.set(StoreSession{.storeId = ShopServicesWorld::kShop,
                                             .storeName = "ร้านป้าแดง",
                                             .staffId = "st_2",
                                             .staffName = "ต้น",
                                             .staffRole = StaffRole::cashier,
                                             .permissions = StaffPermissionSet{}});
  world.open();
  auto* topup = world.choose<TopupPage>(ShopServiceKind::topup);
  topup->phoneField()->setText("0812345678");
  topup->amountField()->setText("100");
  topup->addToCart();
  world.harness.settle();
  // The overlay closes even though the sale is refused. The request record depends on the lines
  // being accepted, so neither is left behind, and the notice gives the refusal in place of a
  // confirmation.
  EXPECT_FALSE(world.overlayOpen());
  EXPECT_TRUE(world.cart().state().lines.empty());
  EXPECT_TRUE(world.hub.serviceRequestsProvider.value().empty());
  EXPECT_EQ(world.noticeText(), "ไม่มีสิทธิ์ขายสินค้า");
}

}  // namespace
}  // namespace tamberlo
