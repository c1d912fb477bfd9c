/*
 * Gives the payment QR panel its inputs and answers its picture lookups by hand, through a fake
 * store that records each call. As answers arrive when the test chooses, it can deliver them late,
 * out of order or after the panel is gone. A usable inline picture comes before the store, and a
 * finished lookup counts only for the channel now shown.
 */
#include "features/customer_display/payment_qr_panel.hpp"

#include <gtest/gtest.h>

#include "platform/codec/base64.hpp"
#include "tests/features/customer_display/display_fixture.hpp"

namespace tamberlo {
namespace {

using testing::DisplayFixture;
using testing::pngOf;
using testing::textOf;

class PaymentQrPanelTest : public ::testing::Test {
 protected:
  PaymentQrPanel* mount(PaymentQrInputs inputs) {
    panel = display.harness.mount(new PaymentQrPanel(display.harness.scheduler(), display.qrs.lookup(), inputs));
    display.harness.settle();
    return panel;
  }
  DisplayFixture display;
  PaymentQrPanel* panel = nullptr;
};

TEST_F(PaymentQrPanelTest, LoadsTheStoredPictureOfTheChannel) {
  // The blanks around the channel id are trimmed before the lookup, and the picture key joins
  // store and channel as s1:kbank.
  mount({.channelId = " kbank ", .storeId = "s1"});
  EXPECT_TRUE(panel->isLoading());
  ASSERT_EQ(display.qrs.calls.size(), 1u);
  EXPECT_EQ(display.qrs.calls[0], (std::pair<std::string, std::string>{"kbank", "s1"}));
  display.qrs.answer("kbank", pngOf(Qt::black));
  EXPECT_FALSE(panel->isLoading());
  EXPECT_EQ(panel->pictureKey(), "s1:kbank");
  EXPECT_EQ(panel->picture(), pngOf(Qt::black));
}

TEST_F(PaymentQrPanelTest, PrefersTheInlinePicture) {
  const Bytes inlinePicture = pngOf(Qt::green);
  mount({.channelId = "member_join", .inlinePicture = base64Encode(inlinePicture), .message = "สแกนสมัครสมาชิกร้าน"});
  EXPECT_TRUE(display.qrs.calls.empty());
  EXPECT_EQ(panel->picture(), inlinePicture);
  EXPECT_TRUE(panel->pictureKey()->starts_with("inline:"));
  EXPECT_EQ(textOf(panel, "payment_qr_caption"), "สแกนสมัครสมาชิกร้าน");
  EXPECT_FALSE(panel->findChild<QLabel*>("merchant_qr_customer_amount")->isVisibleTo(panel));
}

TEST_F(PaymentQrPanelTest, FallsBackToTheStoreForAnInlineTextThatIsNoBase64) {
  // This text does not decode, so the panel asks the store as if no inline picture had been given.
  mount({.channelId = "kbank", .inlinePicture = "%%%"});
  EXPECT_EQ(display.qrs.calls.size(), 1u);
}

TEST_F(PaymentQrPanelTest, ALateLookupNeverReplacesANewerChannel) {
  mount({.channelId = "A"});
  panel->setInputs({.channelId = "B"});
  display.qrs.answer("B", pngOf(Qt::blue));
  // A was asked first but answers last. Taking it would put the wrong code in front of a paying
  // customer, so the picture of B must stay.
  display.qrs.answer("A", pngOf(Qt::red));
  EXPECT_EQ(panel->pictureKey(), ":B");
  EXPECT_EQ(panel->picture(), pngOf(Qt::blue));
  // One load for each channel asked; the dropped answer does not add to the count.
  EXPECT_EQ(panel->loadNumber(), 2);
}

TEST_F(PaymentQrPanelTest, AChangeOfMessageAloneMakesNoLookup) {
  mount({.channelId = "A", .message = "ก"});
  display.qrs.answer("A", pngOf(Qt::red));
  // Channel and store are unchanged, so the loaded picture is kept and the caption alone is
  // redrawn.
  panel->setInputs({.channelId = "A", .message = "ข"});
  EXPECT_EQ(display.qrs.calls.size(), 1u);
  EXPECT_FALSE(panel->isLoading());
  EXPECT_EQ(textOf(panel, "payment_qr_caption"), "ข");
}

TEST_F(PaymentQrPanelTest, ALookupEndingAfterThePanelIsGoneChangesNothing) {
  auto* gone = new PaymentQrPanel(display.harness.scheduler(), display.qrs.lookup(), {.channelId = "A"});
  // The lookup is still open here, and its answer must not reach the deleted panel.
  delete gone;
  display.qrs.answer("A", pngOf(Qt::red));
  EXPECT_EQ(display.qrs.calls.size(), 1u);
}

TEST_F(PaymentQrPanelTest, ShowsTheIconAndTheDefaultCaptionWithoutAnything) {
  mount({});
  EXPECT_TRUE(display.qrs.calls.empty());
  EXPECT_FALSE(panel->isLoading());
  EXPECT_EQ(panel->pictureKey(), std::nullopt);
  EXPECT_TRUE(panel->findChild<QWidget*>("payment_qr_icon")->isVisibleTo(panel));
  EXPECT_EQ(textOf(panel, "payment_qr_caption"), "สแกน QR เพื่อโอนเงิน");
}

TEST(PaymentQrCaption, CutsTheMessageOnlyBesideAnAmount) {
  // The part after the dot repeats the amount, which is cut when the amount is given separately;
  // without one, the message is the sole place for the figure and stays whole.
  EXPECT_EQ(PaymentQrPanel::caption({.message = "กสิกร · 250", .amount = 250}), "กสิกร");
  EXPECT_EQ(PaymentQrPanel::caption({.message = "กสิกร · 250"}), "กสิกร · 250");
  EXPECT_EQ(PaymentQrPanel::caption({.amount = 250}), "สแกน QR เพื่อโอนเงิน");
}

}  // namespace
}  // namespace tamberlo
