/*
 * Runs the pay sheet through whole payments and its refusals, and checks what the cashier sees,
 * what is spoken, what the customer display shows and which sale is stored. A test fills the cart,
 * opens the sheet, feeds it clicks or keys, and steps the world's loop until the sheet is done, no
 * longer busy, or a set time has passed. Members, settings and card replies are prepared before
 * the action that reads them. Two tests look at the tiles for the cart's lines, one of them
 * without any sheet.
 */
#include "features/till/pay/pay_sheet.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

#include <QBuffer>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>

#include "features/till/pay/pay_fit_text.hpp"
#include "features/till/pay/pay_line_tile.hpp"
#include "features/till/pay/pay_success_card.hpp"
#include "platform/codec/base64.hpp"
#include "platform/http/fake_http_client.hpp"
#include "services/sound/thai_baht_speech.hpp"
#include "tests/features/till/pay_sheet_world.hpp"
#include "tests/support/qr_reader.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::PaySheetWorld;

// Looks for part anywhere inside a text, so other words around it do no harm; an empty list gives
// false.
bool contains(const std::vector<std::string>& texts, const std::string& part) {
  for (const auto& text : texts) {
    if (text.find(part) != std::string::npos) return true;
  }
  return false;
}

// Cash 500 for a bill of 123.50, by the quick key and the confirm bar or by
// keypad digits and keypad Enter.
class PaySheetCash : public ::testing::TestWithParam<bool> {};

// Both ways of entering must end in the same sale. The payment keeps the 500 handed over, not the
// bill, and the change is 500 - 123.5 = 376.5.
TEST_P(PaySheetCash, StoresTheEnteredAmountShowsAndSpeaksTheChangeThenGoesIdle) {
  const bool byKeypad = GetParam();
  PaySheetWorld w;
  w.cartOf(123.5);
  w.open();
  if (byKeypad) {
    w.keypadDigits("500");
    w.key(Qt::Key_Enter, Qt::KeypadModifier, "\r");
  } else {
    w.click("pay_key_quick_500");
    w.click("confirm_pay_button");
  }
  w.stepUntil([&] { return w.sheet->done(); });
  ASSERT_TRUE(w.sheet->done()) << w.sheet->message().value_or("");
  const auto sales = w.stored();
  ASSERT_EQ(sales.size(), 1u);
  ASSERT_EQ(sales[0].payments.size(), 1u);
  EXPECT_EQ(sales[0].payments[0].method, PaymentMethod::cash);
  EXPECT_DOUBLE_EQ(sales[0].payments[0].amount, 500);
  EXPECT_DOUBLE_EQ(sales[0].change, 376.5);
  auto* card = w.sheet->findChild<PaySuccessCard*>();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(w.find<QLabel>("payment_success_change")->text(), "เงินทอน 376.5");
  EXPECT_EQ(w.find<QLabel>("payment_success_receipt")->text().toStdString(), "เลขที่ใบเสร็จ " + sales[0].receiptNo);
  // The payment clips play to their end (at most 1.8 s each) before the speech.
  w.step(6000ms);
  EXPECT_TRUE(contains(w.spoken(), changeSpeech(376.5))) << ::testing::PrintToString(w.spoken());

  w.click("next_customer_button");
  w.step(0ms);
  EXPECT_TRUE(w.closed.isDone());
  EXPECT_EQ(w.display().current().mode, CustomerDisplayMode::idle);
  EXPECT_EQ(w.display().current().message, std::optional<std::string>("ยินดีต้อนรับ"));
}

// Bool() gives false and then true: first the quick key with the confirm bar, then the keypad.
INSTANTIATE_TEST_SUITE_P(QuickKeyOrKeypad, PaySheetCash, ::testing::Bool());

// Each size takes its arrangement; the PNGs are for review.
TEST(PaySheet, ArrangesItselfByTheSizeOfItsBody) {
  // Height counts as well as width: 844x390 is wider than the stacked 771x600 and still gets the
  // phone arrangement.
  const struct {
    QSize size;
    PayArrangement arrangement;
    const char* name;
  } cases[] = {
      {{1280, 720}, PayArrangement::wide, "pay_sheet_1280x720"},
      {{771, 600}, PayArrangement::stacked, "pay_sheet_771x600_stacked"},
      {{599, 500}, PayArrangement::phone, "pay_sheet_599x500_phone"},
      {{390, 844}, PayArrangement::phone, "pay_sheet_390x844_phone"},
      {{844, 390}, PayArrangement::phone, "pay_sheet_844x390_beside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaySheetWorld w(c.size);
    const auto named = [](const char* id, const char* name, double price, const char* code) {
      Product product = testing::productOf(id, price, {code});
      product.name = name;
      return product;
    };
    // The three products are scanned with the egg twice, so the bill is 185 + 2 x 52.5 + 64.25 =
    // 354.25 and the quick 500 covers it.
    w.stock({named("p_rice", "ข้าวหอมมะลิ ตราฉัตร 5 กก.", 185, "8850001"),
             named("p_egg", "ไข่ไก่ เบอร์ 2 แผง 10 ฟอง", 52.5, "8850002"),
             named("p_oil", "น้ำมันพืช องุ่น 1 ลิตร", 64.25, "8850003")});
    w.cart().scanOrAdd("8850001");
    w.cart().scanOrAdd("8850002");
    w.cart().scanOrAdd("8850002");
    w.cart().scanOrAdd("8850003");
    w.cart().prepareForPayment();
    w.open();
    w.click("pay_key_quick_500");
    EXPECT_EQ(w.sheet->arrangement(), c.arrangement);
    // The wide and stacked arrangements share the tablet panel, so the panel's name only tells the
    // phone from the other two.
    EXPECT_NE(w.find<QWidget>(c.arrangement == PayArrangement::phone ? "mobile_pay_panel" : "tablet_pay_panel"),
              nullptr);
    w.harness.savePng(c.name);
  }
}

// A channel's note row (PromptPay's "ส่ง", the transfer warning) stands whole
// in the controls area at the till's usual screen sizes.
TEST(PaySheet, AChannelsNoteRowShowsWholeAtEachScreenSize) {
  for (const QSize size : {QSize(1024, 600), QSize(1280, 720), QSize(1366, 768)}) {
    for (const auto& [channel, control] :
         {std::pair{"promptpay", "pay_send_promptpay"}, std::pair{"transfer", "pay_send_transfer_qr"}}) {
      const std::string name =
          "pay_sheet_" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + "_" + channel;
      SCOPED_TRACE(name);
      PaySheetWorld w(size);
      w.cartOf(50);
      w.open();
      w.click((std::string("pay_channel_") + channel).c_str());
      w.step(50ms);
      auto* controls = w.find<QScrollArea>("mobile_pay_controls");
      // The named control is one widget in the note row; its parent is the row that has to be
      // whole.
      QWidget* row = w.find<QWidget>(control)->parentWidget();
      ASSERT_TRUE(controls && row);
      // A row squeezed below its size hint would still lie inside the viewport, so its height is
      // checked apart from its place.
      EXPECT_GE(row->height(), row->sizeHint().height());
      // The row is moved into the viewport's coordinates, so one partly scrolled out fails: at y
      // 180 and 40 high it would end at 220, beyond a viewport 200 high.
      const QRect shown(row->mapTo(controls->viewport(), QPoint(0, 0)), row->size());
      EXPECT_TRUE(controls->viewport()->rect().contains(shown))
          << "row " << shown.y() << "+" << shown.height() << " in " << controls->viewport()->height();
      w.harness.savePng(QString::fromStdString(name));
    }
  }
}

TEST(PaySheet, SuccessCardFadesThePageAndShowsTheStoredFigures) {
  PaySheetWorld w;
  w.cartOf(123.5);
  w.open();
  w.click("pay_key_quick_500");
  w.click("confirm_pay_button");
  w.stepUntil([&] { return w.sheet->done(); });
  // The fade gets time to finish, since the opacity is compared with its end value.
  w.step(200ms);
  auto* fade =
      qobject_cast<QGraphicsOpacityEffect*>(w.find<QWidget>("tablet_pay_panel")->parentWidget()->graphicsEffect());
  ASSERT_NE(fade, nullptr);
  EXPECT_NEAR(fade->opacity(), PaySheet::kDoneOpacity, 1e-6);
  EXPECT_TRUE(w.find<QWidget>("next_customer_button")->hasFocus());
  w.harness.savePng("pay_sheet_success");
}

// Behind the success card the summary keeps the finished sale's figures,
// though the till has emptied the cart: 32 baht paid with 50 leaves 18.
TEST(PaySheet, TheSummaryUnderTheSuccessCardKeepsTheFinishedSalesFigures) {
  const struct {
    QSize size;
    std::vector<const char*> changeLabels;
    const char* png;
  } cases[] = {
      {{1280, 720}, {"pay_status_line"}, "pay_sheet_thank_you_summary"},
      {{390, 844}, {"pay_change_line"}, "pay_sheet_thank_you_summary_phone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.png);
    PaySheetWorld w(c.size);
    w.cartOf(32);
    w.open();
    w.click("pay_key_quick_50");
    w.click("confirm_pay_button");
    w.stepUntil([&] { return w.sheet->done(); });
    ASSERT_TRUE(w.sheet->done()) << w.sheet->message().value_or("");
    // The figures below prove something only if the cart is already empty; with its lines still
    // there they could come from the cart rather than from the finished sale.
    ASSERT_TRUE(w.cart().state().lines.empty()) << "the till has moved on to an empty cart";
    w.step(200ms);
    EXPECT_EQ(w.find<QLabel>("payment_success_change")->text(), "เงินทอน 18");
    EXPECT_EQ(w.find<PayFitText>("pay_bill_total")->text(), "32");
    for (const char* name : c.changeLabels) EXPECT_EQ(w.find<QLabel>(name)->text(), "เงินทอน 18") << name;
    // These two labels are checked only where they are found, so a size whose layout lacks one
    // still passes.
    if (auto* rest = w.find<QLabel>("pay_summary_rest")) EXPECT_EQ(rest->text(), "18");
    if (auto* count = w.find<QLabel>("pay_line_count")) EXPECT_EQ(count->text(), "1 รายการ");
    w.harness.savePng(c.png);
  }
}

TEST(PayLineTile, ThumbnailLoadsThroughHttpAndAFailureKeepsThePlaceholder) {
  // Widgets need a running application, and this test builds no PaySheetWorld.
  testing::testApplication();
  FakeHttpClient http;
  // A small real PNG is encoded in memory, so the tile has to decode true image bytes and not just
  // accept a status of 200.
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  http.respond("GET", "https://img.example/ok.png", HttpResponse{.status = 200, .body = png.toStdString()});
  http.failWith("GET", "https://img.example/gone.png", HttpError("offline"));
  const CartLine line{.lineId = "l1", .productId = "p1", .name = "ข้าว", .unitPrice = 10, .qty = 1};
  PayLineTile loaded(line, "https://img.example/ok.png", false, &http);
  PayLineTile failed(line, "https://img.example/gone.png", false, &http);
  PayLineTile none(line, std::nullopt, false, &http);
  EXPECT_TRUE(loaded.showsPicture());
  EXPECT_FALSE(failed.showsPicture());
  EXPECT_FALSE(none.showsPicture());
  // Three tiles make two requests: the one without an address asks for nothing.
  EXPECT_EQ(http.requests().size(), 2u);
}

TEST(PayLineTile, AWrappedServiceNameEndsAboveItsQuantity) {
  PaySheetWorld w;
  const std::string name = "โอนเงิน ธนาคารกรุงศรีอยุธยา 123-4-56789-0 นายสมชาย ใจดีมากมาย";
  w.cart().addServiceLines(
      {CartLine{.lineId = "l_svc", .productId = "svc_1", .name = name, .unitPrice = 1500, .qty = 1},
       CartLine{.lineId = "l_fee", .productId = "svc_fee_1", .name = "ค่าบริการโอนเงิน", .unitPrice = 20, .qty = 1}});
  w.cart().prepareForPayment();
  w.cart().setPaymentOpen(true);
  w.open();
  const auto tiles = w.sheet->findChildren<PayLineTile*>("pay_line_tile");
  // The count is asserted because tiles[0] is read further down, where an empty list would be out
  // of range.
  ASSERT_EQ(tiles.size(), 2);
  for (const PayLineTile* tile : tiles) {
    const PayLineTile::TextBoxes boxes = tile->textBoxes();
    // The name may touch the quantity but not overlap it, and the two boxes together must stay
    // inside the tile.
    EXPECT_LE(boxes.name.bottom(), boxes.quantity.top());
    EXPECT_TRUE(QRectF(tile->rect()).contains(boxes.name.united(boxes.quantity)));
  }
  // The long name does take both lines.
  const PayLineTile* service = tiles[0];
  // Measured on a single line the name is wider than its box. Without this check the ones above
  // could pass on a name that never had to wrap.
  EXPECT_GT(QFontMetricsF(service->font()).horizontalAdvance(qs(name)), service->textBoxes().name.width());
  w.harness.savePng("pay_sheet_long_service_name");
}

TEST(PaySheet, SpeaksTheAmountDueOnce280MsAfterTheFirstFrame) {
  PaySheetWorld w;
  w.cartOf(50);
  w.open();
  // The two steps of 200 ms lie on either side of the 280 ms delay: silence at 200, speech by 400.
  // The 2000 ms that follow would show a repeat.
  w.step(200ms);
  EXPECT_FALSE(contains(w.spoken(), amountDueSpeech(50)));
  w.step(200ms);
  EXPECT_TRUE(contains(w.spoken(), amountDueSpeech(50)));
  const size_t said = w.spoken().size();
  w.step(2000ms);
  EXPECT_EQ(w.spoken().size(), said);
}

TEST(PaySheet, PromptPayTileTappedAgainShowsTheQrAndConfirmKeepsTheSwitchChoice) {
  PaySheetWorld w;
  w.cartOf(50);
  w.open();
  // The first tap only chooses the channel; it takes the second, on the channel already chosen, to
  // open the popup.
  w.click("pay_channel_promptpay");
  EXPECT_EQ(w.sheet->channelId(), "promptpay");
  EXPECT_EQ(w.find<QWidget>("pay_qr_popup"), nullptr);
  w.click("pay_channel_promptpay");
  w.step(50ms);
  ASSERT_NE(w.find<QWidget>("pay_qr_popup"), nullptr);
  const auto& shown = w.display().current();
  EXPECT_EQ(shown.mode, CustomerDisplayMode::promptPay);
  const std::string payload = "00020101021229370016A000000677010111011300668976543215303764540550.005802TH6304CA13";
  EXPECT_EQ(shown.promptPayPayload, std::optional<std::string>(payload));
  // The display's picture is read back as a QR code, so the image itself must carry the same
  // payload as the text field beside it.
  const auto png = base64Decode(shown.qrImageB64.value_or(""));
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(testing::readQrCodes(testing::decodePng(*png)), std::vector<std::string>{payload});
  w.harness.savePng("pay_sheet_qr_popup");

  w.click("pay_qr_close");
  w.step(50ms);
  EXPECT_EQ(w.find<QWidget>("pay_qr_popup"), nullptr);
  w.click("pay_key_exact");
  // The opposite of the current value is chosen, so the stored flag can come only from the switch
  // and not from the setting it started with.
  const bool choice = !w.sheet->printQrOnSlip();
  w.find<QCheckBox>("pay_print_qr_switch")->setChecked(choice);
  w.step(0ms);
  w.click("confirm_pay_button");
  w.stepUntil([&] { return w.sheet->done(); });
  const auto sales = w.stored();
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(sales[0].payments[0].method, PaymentMethod::promptPay);
  EXPECT_DOUBLE_EQ(sales[0].payments[0].amount, 50);
  EXPECT_EQ(sales[0].printPromptPayQr, std::optional<bool>(choice));
}

TEST(PaySheet, MainKeyboardDigitsAreAScanWithinASecondAndNeverAnAmount) {
  PaySheetWorld w;
  w.cartOf(80);
  w.open();
  w.mainDigits("0899999999");
  // Return after 400 ms still closes a scan, which is refused with a message; after 1100 ms, in
  // the second half, the digits are dropped without a word. Neither run leaves them in the entry.
  w.step(400ms);
  w.key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(w.sheet->input(), "");
  EXPECT_EQ(w.sheet->message(), std::optional<std::string>("หน้านี้สแกนได้เฉพาะบัตรสมาชิกหรือคูปอง"));

  // Clear separates the two runs, so that the refusal of the first is not taken for an answer to
  // the second.
  w.click("pay_key_clear");
  w.mainDigits("0899999999");
  w.step(1100ms);
  w.key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(w.sheet->message(), std::nullopt);
  EXPECT_EQ(w.sheet->input(), "");
  EXPECT_TRUE(w.stored().empty());
}

// Esc is the sheet's way back, as its back button: the page closes and the
// cart stays as it was; it never starts a scan.
TEST(PaySheet, EscLeavesThePageAsItsBackButtonDoes) {
  PaySheetWorld w;
  w.cartOf(80);
  w.open();
  w.key(Qt::Key_Escape, Qt::NoModifier, "\x1b");
  w.step(0ms);
  EXPECT_TRUE(w.closed.isDone());
  EXPECT_EQ(w.cart().state().lines.size(), 1u);
  EXPECT_TRUE(w.stored().empty());
}

TEST(PaySheet, KeysInTheOpenChannelListAreTheListsOwn) {
  // The phone size is used because the test needs the channels as a combo box, whose popup can be
  // opened.
  PaySheetWorld w(QSize(390, 844));
  w.cartOf(80);
  w.open();
  auto* channels = w.sheet->findChild<QComboBox*>();
  ASSERT_NE(channels, nullptr);
  channels->showPopup();
  // Without an open popup the keys would go to the page, and the test would no longer be about the
  // list.
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  // On the page itself these digits followed by Return raise the scan refusal, so the missing
  // message shows that the sheet did not get them.
  w.mainDigits("0899999999");
  w.key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(w.sheet->message(), std::nullopt);
  EXPECT_EQ(w.sheet->input(), "");
  EXPECT_TRUE(w.stored().empty());
}

TEST(PaySheet, KeypadEnterConfirmsOnlyRightAfterKeypadDigits) {
  PaySheetWorld w;
  w.cartOf(80);
  w.open();
  // 100 is enough for the bill of 80, so Enter does not fail for lack of money: a quick key just
  // does not count as keypad digits.
  w.click("pay_key_quick_100");
  w.key(Qt::Key_Enter, Qt::KeypadModifier, "\r");
  w.step(500ms);
  EXPECT_TRUE(w.stored().empty());
  EXPECT_FALSE(w.sheet->done());
  EXPECT_EQ(w.sheet->input(), "100");
}

TEST(PaySheet, NoKeyActsWhileADialogLiesOverThePage) {
  PaySheetWorld w;
  w.cartOf(50);
  w.open();
  w.click("pay_channel_promptpay");
  w.click("pay_channel_promptpay");
  w.step(50ms);
  ASSERT_NE(w.find<QWidget>("pay_qr_popup"), nullptr);
  // The entry that stays empty shows that these digits did not get past the popup to the sheet.
  w.keypadDigits("12");
  w.key(Qt::Key_Enter, Qt::KeypadModifier, "\r");
  EXPECT_EQ(w.sheet->input(), "");
  EXPECT_TRUE(w.stored().empty());
}

// The amount due is settled in whole satang, so an exact entry always pays.
TEST(PaySheet, ExactOnATotalWithFloatingNoiseOrAFractionOfASatangIsAccepted) {
  // Price and quantity: 9.90 x 3 as doubles is a hair above 29.7, and 10.004 is 1000.4 satang,
  // which no entry in whole satang can equal.
  for (const auto& [price, qty] : {std::pair{9.90, 3}, std::pair{10.004, 1}}) {
    SCOPED_TRACE(price);
    PaySheetWorld w;
    w.stock({testing::productOf("p_bill", price, {"8850099"})});
    for (int i = 0; i < qty; ++i) w.cart().scanOrAdd("8850099");
    w.cart().prepareForPayment();
    w.open();
    w.click("pay_key_exact");
    w.click("confirm_pay_button");
    w.stepUntil([&] { return w.sheet->done(); });
    EXPECT_TRUE(w.sheet->done()) << w.sheet->message().value_or("");
    ASSERT_EQ(w.stored().size(), 1u);
    // The paid amount must not come out below the total through such a remainder, which would make
    // the change negative.
    EXPECT_GE(w.stored()[0].change, 0.0);
  }
}

// The confirm bar stays inert while short; the keypad's Enter still asks.
TEST(PaySheet, ShortEntryIsRefusedWithTheRestInWholeSatang) {
  PaySheetWorld w;
  w.cartOf(123.5);
  w.open();
  w.click("pay_key_quick_100");
  w.click("confirm_pay_button");
  EXPECT_EQ(w.sheet->message(), std::nullopt);
  // The point makes this a keypad entry, which Enter needs, without altering its value: the 100
  // from the quick key stands, and 123.5 - 100 leaves the 23.5 of the message.
  w.keypadDigits(".");
  w.key(Qt::Key_Enter, Qt::KeypadModifier, "\r");
  EXPECT_EQ(w.sheet->message(), std::optional<std::string>("รับเงินไม่พอ — คงเหลือ 23.5"));
  EXPECT_TRUE(w.stored().empty());
}

TEST(PaySheet, CardApprovalStoresACardSplitWithItsTerminalResult) {
  PaySheetWorld w;
  w.enableBeam();
  // The terminal's reply is set before the confirm click that starts the charge.
  w.card.beamFunction.firstStatus = "approved";
  w.cartOf(150);
  w.open();
  w.click("pay_channel_edc_beam_bolt");
  w.click("pay_key_exact");
  w.click("confirm_pay_button");
  w.stepUntil([&] { return w.sheet->done(); }, 10s);
  ASSERT_TRUE(w.sheet->done()) << w.sheet->message().value_or("");
  const auto sales = w.stored();
  ASSERT_EQ(sales.size(), 1u);
  const PaymentSplit& paid = sales[0].payments.at(0);
  EXPECT_EQ(paid.method, PaymentMethod::card);
  EXPECT_EQ(paid.label, std::optional<std::string>("Beam Bolt+"));
  // Reading an empty optional is undefined, so a missing terminal result has to end the test
  // before its fields are looked up.
  ASSERT_TRUE(paid.edc.has_value());
  EXPECT_EQ((*paid.edc)["provider"], "beamBolt");
  EXPECT_EQ((*paid.edc)["status"], "approved");
  EXPECT_EQ(w.card.beamFunction.charges(), 1);
  EXPECT_EQ(w.find<QWidget>("edc_wait_dialog"), nullptr);
}

TEST(PaySheet, CardDeclineStoresNothingAndShowsItsMessage) {
  PaySheetWorld w;
  w.enableBeam();
  w.card.beamFunction.firstStatus = "declined";
  w.cartOf(150);
  w.open();
  w.click("pay_channel_edc_beam_bolt");
  w.click("pay_key_exact");
  w.click("confirm_pay_button");
  // A declined payment never makes the sheet done, so the wait is for it to stop being busy.
  w.stepUntil([&] { return !w.sheet->busy(); }, 10s);
  EXPECT_FALSE(w.sheet->done());
  EXPECT_TRUE(w.stored().empty());
  ASSERT_TRUE(w.sheet->message().has_value());
  EXPECT_FALSE(w.sheet->message()->empty());
  EXPECT_EQ(w.find<QWidget>("edc_wait_dialog"), nullptr);
}

TEST(PaySheet, CardWaitRefusesBackAndOffersCancelOnlyForBeam) {
  PaySheetWorld w;
  w.enableBeam();
  w.cartOf(150);
  w.open();
  w.click("pay_channel_edc_beam_bolt");
  w.click("pay_key_exact");
  w.click("confirm_pay_button");
  // No first status is set here, and after 100 ms the attempt is still waiting with its dialog up.
  w.step(100ms);
  ASSERT_NE(w.find<QWidget>("edc_wait_dialog"), nullptr);
  EXPECT_FALSE(w.harness.navigator().maybePop());
  // Closing could be queued rather than immediate, so the loop runs once more before the dialog is
  // looked for again.
  w.step(0ms);
  ASSERT_NE(w.find<QWidget>("edc_wait_dialog"), nullptr);
  w.click("edc_cancel_pending");
  // Cancelling does not end the wait at once; the sheet stays busy until the attempt is settled,
  // hence the longer limit.
  w.stepUntil([&] { return !w.sheet->busy(); }, 60s);
  EXPECT_EQ(w.find<QWidget>("edc_wait_dialog"), nullptr);
  EXPECT_FALSE(w.sheet->done());
  EXPECT_TRUE(w.stored().empty());
}

TEST(PaySheet, StoreCreditIsDebitedByTheAmountDueOnlyOnceTheSaleIsStored) {
  PaySheetWorld w;
  Member member;
  member.id = "m_1";
  member.storeId = testing::TillCartWorld::kShop;
  member.phone = "0811111111";
  member.name = "สมศรี";
  member.creditBalance = 200;
  w.hold(member);
  w.cartOf(120);
  w.cart().setMember({.id = "m_1", .name = member.name, .phone = member.phone});
  w.open();
  w.click("pay_channel_member_credit");
  w.click("pay_key_quick_500");
  w.click("confirm_pay_button");
  w.stepUntil([&] { return w.sheet->done(); });
  ASSERT_TRUE(w.sheet->done()) << w.sheet->message().value_or("");
  ASSERT_EQ(w.stored().size(), 1u);
  // The payment keeps the 500 entered, yet credit gives no change and only the 120 due is taken:
  // 200 - 120 = 80.
  EXPECT_DOUBLE_EQ(w.stored()[0].payments.at(0).amount, 500);
  EXPECT_DOUBLE_EQ(w.stored()[0].change, 0);
  EXPECT_DOUBLE_EQ(w.member("m_1").creditBalance, 80);
}

TEST(PaySheet, StoreCreditIsDebitedOnceWhenTheSheetIsLeftWhileTheSaleIsStored) {
  PaySheetWorld w;
  w.memberOf("m_1", "สมศรี", "0811111111", 200);
  w.cartOf(120);
  w.cart().setMember({.id = "m_1", .name = "สมศรี", .phone = "0811111111"});
  w.sales.claimedStation.reset();  // the sale waits on the station claim
  w.open();
  w.click("pay_channel_member_credit");
  w.click("pay_key_quick_500");
  w.click("confirm_pay_button");
  // The pending claim proves that the sale has started and is held up, so the sheet is left in the
  // middle of it.
  ASSERT_EQ(w.sales.hangingClaims.size(), 1u);
  w.sheet->onSystemBack();
  w.step(0ms);
  ASSERT_TRUE(w.sheet.isNull());
  // Answering the claim lets the sale go on, though the sheet that began it no longer exists.
  w.sales.hangingClaims[0].setValue(3);
  // Both conditions are awaited because the stored sale and the debit need not appear in the same
  // step.
  w.stepUntil([&] { return !w.stored().empty() && w.member("m_1").creditBalance < 200; });
  ASSERT_EQ(w.stored().size(), 1u);
  EXPECT_DOUBLE_EQ(w.member("m_1").creditBalance, 80);
  EXPECT_EQ(w.hub.memberCreditHistoryProvider.value().size(), 1u);
}

TEST(PaySheet, AShopChangeResetsChannelEntryAndThePrintSwitchStartsFromTheSetting) {
  PaySheetWorld w;
  w.cartOf(60);
  w.open();
  const bool setting = w.sheet->printQrOnSlip();
  w.click("pay_channel_promptpay");
  w.click("pay_key_quick_100");
  // Set against the setting, so that a later sheet showing the setting again cannot have carried
  // this choice over.
  w.sheet->setPrintQrOnSlip(!setting);
  w.hub.sessionProvider.set(StoreSession{.storeId = "0899999999",
                                         .storeName = "อีกร้าน",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
  w.step(0ms);
  EXPECT_EQ(w.sheet->channelId(), "cash");
  EXPECT_EQ(w.sheet->input(), "");
  w.click("pay_key_backspace");
  w.harness.navigator().pop();
  w.step(0ms);
  // Signing in again and opening a new sheet makes the print switch start afresh, whatever was
  // chosen on the old one.
  w.signIn(StaffRole::owner);
  w.open();
  EXPECT_EQ(w.sheet->printQrOnSlip(), setting);
}

TEST(PaySheet, APendingBeamAttemptRefusesCash) {
  PaySheetWorld w;
  // The pending attempt is saved under the test shop's id before the sheet opens, so the sheet
  // finds it when cash is confirmed.
  w.card.beamApi.savePending(testing::TillCartWorld::kShop, {{"attemptId", "att-1"}, {"status", "pending"}});
  w.cartOf(40);
  w.open();
  // 50 covers the bill of 40, so the refusal is due to the open attempt and not to a short amount.
  w.click("pay_key_quick_50");
  w.click("confirm_pay_button");
  w.step(200ms);
  EXPECT_EQ(w.sheet->message(), std::optional<std::string>("มีรายการ Bolt+ ค้างอยู่ ต้องตรวจ/ยกเลิกก่อนรับเงินช่องทางอื่น"));
  EXPECT_TRUE(w.stored().empty());
}

}  // namespace
}  // namespace tamberlo
