// Renders every look of the display at the screen sizes it meets, for
// review in <build>/screenshots/, and checks that nothing is cut off.
#include <gtest/gtest.h>

#include "features/customer_display/cart_sidebar.hpp"
#include "features/customer_display/status_panel.hpp"
#include "platform/codec/base64.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "tests/features/customer_display/display_fixture.hpp"

namespace tamberlo {
namespace {

using testing::DisplayFixture;
using testing::pngOf;
using Mode = CustomerDisplayMode;

// The second name is far too long for one row, so the cart looks also exercise shortened names
// beside a promo price, and the third has a fractional quantity.
const std::vector<CustomerDisplayLine> kLines{
    {.name = "น้ำดื่มตราช้าง 600 มล.", .qty = 2, .listPrice = 7},
    {.name = "ข้าวหอมมะลิแท้ 100% ตราฉัตร ถุง 5 กิโลกรัม สูตรพิเศษหุงขึ้นหม้อ นุ่มอร่อย",
     .qty = 1,
     .listPrice = 189,
     .promoPrice = 165},
    {.name = "หมูสับ", .qty = 0.5, .listPrice = 180},
};

// The total hint is the sum of kLines at the prices charged: 2 x 7 is 14, then 165 at the promo
// price, then 0.5 x 180 is 90, together 269. Change it along with the lines.
CustomerDisplaySnapshot cart() {
  return {.mode = Mode::cart,
          .lines = kLines,
          .totalHint = 269,
          .shopName = "ร้านป้าแดงของชำ",
          .memberName = "คุณสมหญิง ใจดี",
          .memberPoints = 120};
}

// The name becomes part of the screenshot's file name, so it must be unique, and the render loop
// also selects by it. With pictures set, the shop settings get promo images before the page is
// mounted.
struct Screen {
  const char* name;
  CustomerDisplaySnapshot snapshot;
  bool pictures = false;
};

// The payment looks start as copies of cart() and change only the mode and the QR fields, so the
// sidebar keeps its goods and member beside the code.
std::vector<Screen> screens() {
  CustomerDisplaySnapshot promptPay = cart();
  promptPay.mode = Mode::promptPay;
  promptPay.promptPayPayload = "00020101021229370016A000000677010111011300668123456785802TH5303764540526963047B5C";
  promptPay.message = "สแกนจ่ายด้วยพร้อมเพย์ 269 บาท";
  CustomerDisplaySnapshot merchant = cart();
  merchant.mode = Mode::paymentQr;
  merchant.qrChannelId = "merchant_kbank";
  // This look carries a finished picture in the snapshot, unlike the ones that carry a payload
  // text to be drawn as a code.
  merchant.qrImageB64 = base64Encode(PromptPayQr::toPng("merchant-kbank-0812223333", 300));
  merchant.message = "กสิกรไทย · 269 บาท";
  CustomerDisplaySnapshot join = cart();
  join.mode = Mode::paymentQr;
  join.qrChannelId = "member_join";
  join.promptPayPayload = "https://tamberlo.app/join/0812223333";
  join.message = "สแกนสมัครสมาชิกร้าน";
  // The two idle looks push the same snapshot and differ only in the pictures flag. The co-payment
  // look is the calculator mode with a channel id and a message of several lines.
  return {
      {"idle_pictures", {.mode = Mode::idle}, true},
      {"idle_logo", {.mode = Mode::idle}},
      {"cart", cart()},
      {"promptpay", promptPay},
      {"merchant_qr", merchant},
      {"member_join", join},
      {"thank_you", {.mode = Mode::thankYou, .message = "ขอบคุณที่อุดหนุนค่ะ\nแล้วพบกันใหม่", .changeAmount = 231}},
      {"line_friend", {.mode = Mode::lineFriend, .promptPayPayload = "https://line.me/R/ti/p/@tamberlo"}},
      {"calculator", {.mode = Mode::calculator, .totalHint = 1234.5, .message = "เครื่องคิดเลข 1,200 + 34.5"}},
      {"co_payment",
       {.mode = Mode::calculator,
        .qrChannelId = "thai_help_6040",
        .message = "ไทยช่วยไทย\nรัฐช่วยจ่าย: 300 บาท\nลูกค้าจ่าย: 200 บาท\nยอดใช้สิทธิ์รวม: 500 บาท"}},
      {"service", {.mode = Mode::service, .totalHint = 35, .message = "เติมเงินมือถือ\nเครือข่าย AIS\nเบอร์ 081-222-3333"}},
  };
}

// A label whose text needs more room than it was given.
std::vector<std::string> clippedLabels(const QWidget* root) {
  std::vector<std::string> clipped;
  for (const auto* label : root->findChildren<QLabel*>()) {
    // Wrapped labels are left out because their text may run over several lines, so its width on a
    // single line says nothing about clipping.
    if (!label->isVisibleTo(root->window()) || label->text().isEmpty() || label->wordWrap()) continue;
    if (!label->pixmap().isNull()) continue;
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    const QMargins margins = label->contentsMargins();
    // One pixel of slack absorbs rounding: with 118 pixels of room, text of 119 passes and 120 is
    // reported. Labels of zero width are not counted.
    if (needed > label->contentsRect().width() + 1 && label->width() > 0) {
      clipped.push_back(label->text().toStdString() + " (" + std::to_string(needed) + " > " +
                        std::to_string(label->width() - margins.left() - margins.right()) + ")");
    }
  }
  return clipped;
}

TEST(CustomerDisplayScreens, RendersEveryLookAtEverySize) {
  for (QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(1024, 600)}) {
    for (const Screen& screen : screens()) {
      // The smallest size is rendered for the cart alone. With eleven looks at the other two
      // sizes, that makes 23 screenshots.
      if (size.width() == 1024 && std::string(screen.name) != "cart") continue;
      // A new fixture for each look, so no panel, setting or running animation carries over from
      // the look before.
      DisplayFixture display(size);
      if (screen.pictures) {
        ShopSettings settings = builtInShopSettings();
        // The first picture is 16:9 and the others keep the default 64 x 40, so the panel meets
        // more than one shape.
        settings.customerDisplayImages = {pngOf(QColor("#FFB300"), {800, 450}), pngOf(QColor("#43A047")),
                                          pngOf(QColor("#1E88E5"))};
        display.settings.set(settings);
      }
      auto* page = display.mount();
      display.push(screen.snapshot);
      display.harness.advance(std::chrono::milliseconds(500));
      const QString name = QString("customer_display_%1_%2x%3").arg(screen.name).arg(size.width()).arg(size.height());
      display.harness.savePng(name);
      // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
      // clipped texts and their widths.
      EXPECT_EQ(clippedLabels(page), std::vector<std::string>{}) << name.toStdString();
    }
  }
}

}  // namespace
}  // namespace tamberlo
