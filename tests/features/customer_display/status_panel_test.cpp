/*
 * Presents snapshots to a single status panel and checks which body widget it builds and what that
 * shows. The snapshot's mode picks the body. While the mode stays, payment, thank-you and input
 * bodies are kept and updated in place, so loaded pictures, animation and typed input survive; a
 * visit to another mode starts them afresh. Tests compare the body pointer across two calls of
 * show() to tell the two apart.
 */
#include "features/customer_display/status_panel.hpp"

#include <gtest/gtest.h>

#include "features/customer_display/customer_transfer_entry.hpp"
#include "features/customer_display/idle_promo_panel.hpp"
#include "features/customer_display/member_phone_pad.hpp"
#include "features/customer_display/payment_qr_panel.hpp"
#include "features/customer_display/service_consent_panel.hpp"
#include "features/customer_display/shop_logo.hpp"
#include "features/customer_display/thank_you_badge.hpp"
#include "features/customer_display/thank_you_body.hpp"
#include "features/customer_display/topup_entry_panel.hpp"
#include "tests/features/customer_display/display_fixture.hpp"

namespace tamberlo {
namespace {

using testing::DisplayFixture;
using testing::pngOf;
using testing::textOf;
using testing::textsUnder;
using Mode = CustomerDisplayMode;

class StatusPanelTest : public ::testing::Test {
 protected:
  StatusPanelTest() {
    services.emplace(display.services());
    panel = display.harness.mount(new StatusPanel(*services));
  }
  // Pictures default to none, which matters to the shopping modes: they fall back to the shop
  // logo.
  void show(const CustomerDisplaySnapshot& snapshot, std::vector<Bytes> pictures = {}) {
    panel->present(snapshot, std::nullopt, pictures);
    display.harness.settle();
  }
  QStringList texts() const { return textsUnder(panel); }

  DisplayFixture display;
  std::optional<CustomerDisplayServices> services;
  StatusPanel* panel;
};

TEST_F(StatusPanelTest, ShowsPicturesOrTheLogoWhileShopping) {
  for (Mode mode : {Mode::cart, Mode::idle}) {
    show({.mode = mode}, {pngOf(Qt::red), pngOf(Qt::blue)});
    EXPECT_NE(qobject_cast<IdlePromoPanel*>(panel->body()), nullptr);
    // The mode is the same as in the call before, yet the body changes, because the picture list
    // is now empty.
    show({.mode = mode});
    EXPECT_NE(panel->body()->findChild<ShopLogo*>(), nullptr);
    EXPECT_EQ(texts(), QStringList{"กำลังเลือกซื้อสินค้า"});
  }
}

TEST_F(StatusPanelTest, OffersTheAmountOnlyForMerchantChannels) {
  show({.mode = Mode::paymentQr, .totalHint = 250, .qrChannelId = "merchant_kbank", .message = "กสิกรไทย · 250"});
  EXPECT_EQ(textOf(panel, "merchant_qr_customer_amount"), "ยอดชำระ 250 บาท");
  EXPECT_EQ(textOf(panel, "payment_qr_caption"), "กสิกรไทย");
  // Leaves the payment mode, so the next channel is shown by a newly built panel and not by an
  // updated one.
  show({.mode = Mode::cart});
  // Total and message match the merchant case. With this channel the amount label stays hidden, so
  // the caption keeps its figure.
  show({.mode = Mode::paymentQr, .totalHint = 250, .qrChannelId = "promptpay", .message = "กสิกรไทย · 250"});
  EXPECT_FALSE(panel->findChild<QLabel*>("merchant_qr_customer_amount")->isVisibleTo(panel));
  EXPECT_EQ(textOf(panel, "payment_qr_caption"), "กสิกรไทย · 250");
}

TEST_F(StatusPanelTest, KeepsTheQrPanelAndItsLookupWhileTheModeStays) {
  show({.mode = Mode::paymentQr, .qrChannelId = "kbank", .qrStoreId = "s1", .message = "ก"});
  QWidget* qr = panel->body();
  display.qrs.answer("kbank", pngOf(Qt::black));
  // Total and message differ but channel and store do not, so the panel stays and makes no second
  // lookup.
  show({.mode = Mode::paymentQr, .totalHint = 5, .qrChannelId = "kbank", .qrStoreId = "s1", .message = "ข"});
  EXPECT_EQ(panel->body(), qr);
  EXPECT_EQ(display.qrs.calls.size(), 1u);
  EXPECT_EQ(textOf(panel, "payment_qr_caption"), "ข");
  show({.mode = Mode::cart});
  // The cart in between dropped the old panel and its picture, so the same channel has to be
  // looked up again.
  show({.mode = Mode::paymentQr, .qrChannelId = "kbank", .qrStoreId = "s1"});
  EXPECT_EQ(display.qrs.calls.size(), 2u);
}

TEST_F(StatusPanelTest, ThankYouTitleAndChangeBox) {
  struct Case {
    std::optional<std::string> message;
    std::optional<double> change;
    std::string title;
    bool box;
  };
  // The first line of the message becomes the title. A change of zero hides the box just as a
  // missing one does, so the customer is not shown a zero.
  const std::vector<Case> cases{
      {"ขอบคุณค่ะ\nแล้วพบกันใหม่", 20.0, "ขอบคุณค่ะ", true},
      {std::nullopt, 0.0, "ขอบคุณที่อุดหนุน", false},
      {std::nullopt, std::nullopt, "ขอบคุณที่อุดหนุน", false},
  };
  for (const auto& c : cases) {
    show({.mode = Mode::thankYou, .message = c.message, .changeAmount = c.change});
    EXPECT_EQ(textOf(panel, "thank_you_title"), c.title);
    EXPECT_EQ(panel->findChild<QWidget*>("thank_you_change_box")->isVisibleTo(panel), c.box);
    if (c.box) EXPECT_EQ(textOf(panel, "thank_you_change"), "20");
  }
}

TEST_F(StatusPanelTest, KeepsTheHeartPulsingAcrossThankYouUpdates) {
  show({.mode = Mode::thankYou});
  auto* body = qobject_cast<ThankYouBody*>(panel->body());
  ASSERT_NE(body, nullptr);
  // The change amount arrives in a second snapshot. Rebuilding the body for it would start the
  // heart's animation over.
  show({.mode = Mode::thankYou, .changeAmount = 5});
  EXPECT_EQ(panel->body(), body);
  EXPECT_TRUE(body->badge()->isPulsing());
}

TEST_F(StatusPanelTest, SplitsTheServiceMessage) {
  // The first line is the title and the rest, line break included, is the detail. With no sale
  // lines the hint to choose at the cashier is shown.
  show({.mode = Mode::service, .totalHint = 35, .message = "เติมเงิน\nAIS\n0812223333"});
  EXPECT_EQ(textOf(panel, "service_title"), "เติมเงิน");
  EXPECT_EQ(textOf(panel, "service_detail"), "AIS\n0812223333");
  EXPECT_EQ(textOf(panel, "service_amount"), "35");
  EXPECT_TRUE(texts().contains("เลือกรายการที่แคชเชียร์"));
  // The promotion total of 30 wins over the total hint of 35. A message of one line leaves no
  // detail label at all, and a sale line takes the hint away.
  show({.mode = Mode::service,
        .lines = {{.name = "x", .qty = 1}},
        .totalHint = 35,
        .promoTotal = 30,
        .message = "เติมเงิน"});
  EXPECT_EQ(panel->findChild<QLabel*>("service_detail"), nullptr);
  EXPECT_EQ(textOf(panel, "service_amount"), "30");
  EXPECT_FALSE(texts().contains("เลือกรายการที่แคชเชียร์"));
  show({.mode = Mode::service});
  EXPECT_EQ(textOf(panel, "service_title"), "บริการหน้าร้าน");
}

TEST_F(StatusPanelTest, DrawsTheCoPaymentCard) {
  // The large figure is the customer's own share, 200 baht, taken out of the message; the state's
  // 300 and the total of 500 appear in the lines below it.
  show({.mode = Mode::calculator,
        .qrChannelId = "thai_help_6040",
        .message = "ไทยช่วยไทย\nรัฐช่วยจ่าย: 300 บาท\nลูกค้าจ่าย: 200 บาท\nยอดรวม: 500 บาท"});
  EXPECT_EQ(texts(), (QStringList{"ไทยช่วยไทย 60:40", "คุณต้องเติมอีก", "200 บาท", "รัฐช่วยจ่าย: 300 บาท", "ลูกค้าจ่าย: 200 บาท",
                                  "ยอดรวม: 500 บาท"}));
  // With no share in the message the card shrinks to its title and does not show an empty amount.
  show({.mode = Mode::calculator, .qrChannelId = "thai_help_6040", .message = "ไทยช่วยไทย"});
  EXPECT_EQ(texts(), QStringList{"ไทยช่วยไทย 60:40"});
}

TEST_F(StatusPanelTest, WritesTheCalculatorFigure) {
  // At most two decimals are written, rounded and without trailing zeros, and thousands get a
  // comma: 0.126 becomes 0.13 and 1000 becomes 1,000.
  const std::vector<std::pair<double, std::string>> cases{{12.5, "12.5"}, {1000, "1,000"}, {0.126, "0.13"}};
  for (const auto& [total, text] : cases) {
    show({.mode = Mode::calculator, .totalHint = total});
    EXPECT_EQ(textOf(panel, "calculator_total"), text);
  }
}

TEST_F(StatusPanelTest, PromptPayWithoutPayloadDrawsNoCode) {
  // A payload of blanks counts as none, so there is no code tile, but the default caption still
  // shows.
  show({.mode = Mode::promptPay, .promptPayPayload = "  "});
  EXPECT_EQ(panel->findChild<QLabel*>("qr_tile"), nullptr);
  EXPECT_EQ(textOf(panel, "promptpay_caption"), "กรุณาสแกนชำระ");
  show({.mode = Mode::promptPay, .promptPayPayload = "000201", .message = "สแกนจ่าย 50 บาท"});
  ASSERT_NE(panel->findChild<QLabel*>("qr_tile"), nullptr);
  EXPECT_FALSE(panel->findChild<QLabel*>("qr_tile")->pixmap().isNull());
  EXPECT_EQ(textOf(panel, "promptpay_caption"), "สแกนจ่าย 50 บาท");
}

TEST_F(StatusPanelTest, LineFriendShowsTheLinkOnlyWhenGiven) {
  show({.mode = Mode::lineFriend});
  EXPECT_EQ(texts(), QStringList{"เพิ่มเพื่อน LINE"});
  // In this mode the payload field carries the friend link, which is also written out as text.
  show({.mode = Mode::lineFriend, .promptPayPayload = "https://line.me/x", .message = "แอดไลน์ร้าน"});
  EXPECT_EQ(texts(), (QStringList{"แอดไลน์ร้าน", "https://line.me/x"}));
}

TEST_F(StatusPanelTest, WaitsForATransferRequestItCannotAnswer) {
  // Not an object, no id, or no field of the four: the bridge would take no reply.
  for (const char* payload : {"[1, 2]", "not json", "\"text\"", "{}", R"({"field":"amount"})",
                              R"({"requestId":"r1","field":"iban"})", R"({"requestId":"","field":"bank"})"}) {
    show({.mode = Mode::serviceTransfer, .promptPayPayload = payload});
    EXPECT_EQ(texts(), QStringList{"รอข้อมูลจากจอร้าน"}) << payload;
    // An empty host key means that no transfer entry is being hosted.
    EXPECT_EQ(panel->hostKey(), "") << payload;
  }
  // An id and a known field are enough; value, bank and card name may be missing.
  show({.mode = Mode::serviceTransfer, .promptPayPayload = R"({"requestId":"r1","field":"accountNo"})"});
  EXPECT_NE(qobject_cast<CustomerTransferEntry*>(panel->body()), nullptr);
}

TEST_F(StatusPanelTest, KeepsATransferEntryForTheSameRequestOnly) {
  show({.mode = Mode::serviceTransfer, .promptPayPayload = R"({"requestId":"r1","field":"amount","value":"100"})"});
  auto* entry = qobject_cast<CustomerTransferEntry*>(panel->body());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(panel->hostKey(), "transfer:r1");
  // The customer adds to the given 100, making 1005. That text must outlive the next update.
  entry->pressKey("5");
  // The same request comes again with another value. The entry keeps 1005, not 150, but still
  // takes over the newly given bank.
  show({.mode = Mode::serviceTransfer,
        .promptPayPayload = R"({"requestId":"r1","field":"amount","value":"150","bank":"ธนาคารออมสิน"})"});
  EXPECT_EQ(panel->body(), entry);
  EXPECT_EQ(entry->value(), "1005");
  EXPECT_EQ(textOf(entry, "transfer_entry_bank"), "ธนาคารออมสิน");
  // A new request id means a new question, so a fresh entry starts from the request's own value.
  show({.mode = Mode::serviceTransfer, .promptPayPayload = R"({"requestId":"r2","field":"amount","value":"150"})"});
  EXPECT_NE(panel->body(), entry);
  EXPECT_EQ(panel->hostKey(), "transfer:r2");
  EXPECT_EQ(qobject_cast<CustomerTransferEntry*>(panel->body())->value(), "150");
}

TEST_F(StatusPanelTest, KeepsEachInputPanelWhileItsModeStays) {
  show({.mode = Mode::memberPhone, .message = "ก"});
  auto* pad = qobject_cast<MemberPhonePad*>(panel->body());
  ASSERT_NE(pad, nullptr);
  pad->press("0");
  // The new title is taken over while the digit already typed stays.
  show({.mode = Mode::memberPhone, .message = "ข"});
  EXPECT_EQ(panel->body(), pad);
  EXPECT_EQ(pad->digits(), "0");
  EXPECT_EQ(textOf(pad, "member_phone_title"), "ข");

  show({.mode = Mode::serviceTopup});
  auto* topup = qobject_cast<TopupEntryPanel*>(panel->body());
  ASSERT_NE(topup, nullptr);
  topup->chooseNetwork("True");
  // The message names AIS, but the network the customer chose on this panel stays.
  show({.mode = Mode::serviceTopup, .message = "เติมเงินมือถือ\nAIS · เบอร์ 0812345678"});
  EXPECT_EQ(panel->body(), topup);
  EXPECT_EQ(topup->network(), "True");

  show({.mode = Mode::serviceConsent, .message = "แจ้งความเป็นส่วนตัว"});
  EXPECT_NE(qobject_cast<ServiceConsentPanel*>(panel->body()), nullptr);
  // Coming back after other modes gives a new pad, so one customer's digits do not greet the next.
  show({.mode = Mode::memberPhone, .message = "ก"});
  EXPECT_NE(panel->body(), pad);
  EXPECT_EQ(qobject_cast<MemberPhonePad*>(panel->body())->digits(), "");
}

}  // namespace
}  // namespace tamberlo
