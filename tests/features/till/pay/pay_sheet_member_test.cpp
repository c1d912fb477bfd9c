/*
 * Runs the member controls of the pay sheet: picking, registering, scanning and clearing a member,
 * printing the member card and showing the join QR. The picker and the QR card take the keys away
 * from the sheet and change the customer display; closing them must undo both, so tests check
 * keysAttached() together with the display's mode. The chosen member ends up in the cart state,
 * and the chip, the print button and the display are checked against it. Card prints stay open
 * until the test completes them, which lets it look at the sheet in between.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <regex>

#include "ui/notices/pos_notice_card.hpp"

#include "core/shell_errors.hpp"
#include "features/customer_display/member_join_qr_card.hpp"
#include "features/till/pay/pay_member_wrap.hpp"
#include "tests/features/till/member_picker_rows.hpp"
#include "tests/features/till/pay_sheet_world.hpp"
#include "tests/support/escape_key.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::PaySheetWorld;
using testing::tapMemberRow;

bool has(const std::vector<PosSoundEvent>& events, PosSoundEvent event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

// False for a widget that doesn't exist as well as for a hidden one, so a negative check holds
// however the sheet removes a control.
bool visible(PaySheetWorld& w, const char* name) {
  QWidget* widget = w.find<QWidget>(name);
  return widget && widget->isVisible();
}

// The member m_1 is on the list from the start but not on the cart; each test attaches a member in
// its own way, by the picker, a scan or setMember().
class PaySheetMember : public ::testing::Test {
 protected:
  void SetUp() override {
    w.memberOf("m_1", "สมศรี ใจดี", "0811111111");
    w.cartOf(120);
    w.open();
    w.step(400ms);
  }
  PaySheetWorld w;
};

TEST_F(PaySheetMember, ChoosingInThePickerSetsTheMemberAndBringsTheCartViewBack) {
  // Takes the sounds made while the sheet was opening, so that the later check is about the pick.
  w.takeSounds();
  w.click("pay_member_icon");
  EXPECT_EQ(w.display().current().mode, CustomerDisplayMode::memberPhone);
  EXPECT_EQ(w.display().current().message, std::optional<std::string>("พิมพ์เบอร์โทรศัพท์ของคุณ"));
  // While the picker is open its search field needs the typing. If the sheet kept the keys, digits
  // meant for the search could end up in the payment entry.
  EXPECT_FALSE(w.sheet->keysAttached());
  EXPECT_TRUE(w.find<QWidget>("member_picker_search")->hasFocus());
  w.harness.savePng("member_picker");
  ASSERT_TRUE(tapMemberRow(w.harness.window(), "m_1"));
  w.step(std::chrono::milliseconds(0));
  w.step(400ms);
  EXPECT_EQ(w.state().memberId, std::optional<std::string>("m_1"));
  EXPECT_EQ(w.state().memberPoints, std::optional<int64_t>(120));
  EXPECT_TRUE(has(w.takeSounds(), PosSoundEvent::memberPick));
  EXPECT_EQ(w.display().current().mode, CustomerDisplayMode::cart);
  EXPECT_EQ(w.display().current().memberName, std::optional<std::string>("สมศรี ใจดี"));
  EXPECT_TRUE(w.sheet->keysAttached());
  EXPECT_TRUE(visible(w, "pay_member_chip"));
  EXPECT_EQ(w.sheet->findChild<PayMemberWrap*>()->chipText(), "สมศรี ใจดี · 0811111111 · แต้ม 120");
  EXPECT_TRUE(visible(w, "pay_print_member_card"));

  w.click("pay_member_clear");
  EXPECT_EQ(w.state().memberId, std::nullopt);
  EXPECT_FALSE(visible(w, "pay_member_chip"));
}

TEST_F(PaySheetMember, APhoneTypedOnTheCustomerDisplayChoosesTheMemberOrStartsItsRegistration) {
  w.click("pay_member_icon");
  // This number belongs to no member, so the picker turns to its registration form with the phone
  // filled in and only the name left to type.
  w.display().submitMemberPhone("0822222222");
  w.stepUntil([&] { return w.find<QWidget>("member_picker_name")->isVisible(); });
  EXPECT_EQ(w.find<QLineEdit>("member_picker_phone")->text(), "0822222222");
  EXPECT_EQ(w.find<QLabel>("member_picker_caption")->text(), "ลูกค้าพิมพ์เบอร์ 0822222222 จากจอลูกค้า — กรอกชื่อแล้วบันทึก");
  w.harness.savePng("member_picker_register");
  // The picker still listens while the form is open. A number that is on the list chooses its
  // member at once, without a tap by the cashier.
  w.display().submitMemberPhone("0811111111");
  w.stepUntil([&] { return w.state().memberId.has_value(); });
  EXPECT_EQ(w.state().memberId, std::optional<std::string>("m_1"));
  EXPECT_EQ(w.display().current().mode, CustomerDisplayMode::cart);
}

TEST_F(PaySheetMember, RegisteringInThePickerNeedsBothFieldsAndChoosesTheNewMember) {
  w.click("pay_member_icon");
  // The search text moves to the phone field just as typed, spaces included; they are taken out on
  // saving, so the stored phone is digits only.
  QTest::keyClicks(w.find<QLineEdit>("member_picker_search"), "089 111 2222");
  w.click("member_picker_register_mode");
  EXPECT_EQ(w.find<QLineEdit>("member_picker_phone")->text(), "089 111 2222");
  // The phone is there but the name is still empty, so this save must end in the notice and create
  // no member.
  w.click("member_picker_save");
  EXPECT_EQ(w.harness.notices().currentCard()->content()->text(), "ใส่ชื่อและเบอร์โทรให้ครบ");
  w.find<QLineEdit>("member_picker_name")->setText("มานี");
  w.click("member_picker_save");
  w.step(400ms);
  ASSERT_TRUE(w.state().memberId.has_value());
  // A new member's id is "m_" followed by eight lowercase hex digits.
  EXPECT_TRUE(std::regex_match(*w.state().memberId, std::regex("m_[0-9a-f]{8}")));
  EXPECT_EQ(w.member(*w.state().memberId).phone, "0891112222");
  EXPECT_EQ(w.state().memberName, std::optional<std::string>("มานี"));
}

TEST_F(PaySheetMember, ClosingThePickerChangesNothing) {
  w.click("pay_member_icon");
  w.click("member_picker_close");
  w.step(400ms);
  EXPECT_EQ(w.state().memberId, std::nullopt);
  EXPECT_EQ(w.display().current().mode, CustomerDisplayMode::cart);
  EXPECT_TRUE(w.sheet->keysAttached());
  QWidget* top = w.harness.navigator().top()->content();
  // The top route holds the sheet itself or a parent of it, so no other route is left above the
  // sheet.
  EXPECT_TRUE(top == w.sheet.data() || top->isAncestorOf(w.sheet)) << "the picker has gone";
}

// Only a printable key is a scan character: a control character typed just
// before a member card (Ctrl+[ types Esc's character) leaves the code whole.
TEST_F(PaySheetMember, AControlCharacterBeforeAMemberScanLeavesTheCodeWhole) {
  const struct {
    Qt::Key key;
    const char* text;
  } controls[] = {{Qt::Key_BracketLeft, "\x1b"}, {Qt::Key_A, "\x01"}, {Qt::Key_H, "\x08"}};
  for (const auto& control : controls) {
    // Cast to int so that the trace prints the code, such as 27, instead of an unprintable
    // character.
    SCOPED_TRACE(int(control.text[0]));
    w.key(control.key, Qt::ControlModifier, QString::fromLatin1(control.text));
    w.mainDigits("0811111111");
    w.key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(w.state().memberId, std::optional<std::string>("m_1"));
    EXPECT_EQ(w.sheet->message(), std::optional<std::string>("เลือกสมาชิก สมศรี ใจดี"));
    // Each round has to begin without a member, or the next scan could seem to work because of the
    // one before.
    w.click("pay_member_clear");
    ASSERT_EQ(w.state().memberId, std::nullopt);
  }
}

// Esc leaves the member picker as its back arrow does, and the card scanned
// next on the pay sheet attaches the member.
TEST_F(PaySheetMember, EscLeavesThePickerAndTheNextMemberScanAttaches) {
  w.click("pay_member_icon");
  ASSERT_FALSE(w.sheet->keysAttached());
  testing::pressEscape(w.harness.window());
  w.step(400ms);
  EXPECT_TRUE(w.sheet->keysAttached()) << "the picker has gone";
  EXPECT_EQ(w.state().memberId, std::nullopt);
  w.mainDigits("0811111111");
  w.key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(w.state().memberId, std::optional<std::string>("m_1"));
}

// A scan's note names the member; removing them takes it away, and only it.
TEST_F(PaySheetMember, TheScannedMembersNoteGoesWithTheMember) {
  // A card scan arrives as plain keys: the digits one after the other, then Return.
  w.mainDigits("0811111111");
  w.key(Qt::Key_Return, Qt::NoModifier, "\r");
  ASSERT_EQ(w.sheet->message(), std::optional<std::string>("เลือกสมาชิก สมศรี ใจดี"));
  EXPECT_TRUE(visible(w, "pay_message"));
  w.click("pay_member_clear");
  EXPECT_EQ(w.sheet->message(), std::nullopt);
  EXPECT_FALSE(visible(w, "pay_message"));

  // Set on the cart directly, so no note naming the member is shown before the next scan brings
  // its refusal.
  w.cart().setMember({.id = "m_1", .name = "สมศรี ใจดี", .phone = "0811111111"});
  // Longer than the one second after which the scan buffer starts over, so the next digits form a
  // code of their own.
  w.step(1100ms);
  w.mainDigits("0899999999");
  w.key(Qt::Key_Return, Qt::NoModifier, "\r");
  const auto refusal = w.sheet->message();
  ASSERT_TRUE(refusal);
  w.click("pay_member_clear");
  // This message is about the failed scan, not about the member being removed, so it has to stay.
  EXPECT_EQ(w.sheet->message(), refusal);
}

TEST_F(PaySheetMember, AMemberNotOnTheListShowsTheChipWithoutThePrintButton) {
  // Only m_1 was put on the list, so this id is found nowhere. The chip can still be drawn from
  // the phone the cart itself holds.
  w.cart().setMember({.id = "m_gone", .name = "", .phone = "0899999999"});
  w.step(0ms);
  EXPECT_TRUE(visible(w, "pay_member_chip"));
  EXPECT_FALSE(visible(w, "pay_print_member_card"));
  // No name: the phone and the points, the points of an unknown member 0.
  EXPECT_EQ(w.sheet->findChild<PayMemberWrap*>()->chipText(), "0899999999 · แต้ม 0");
}

TEST_F(PaySheetMember, CardPrintShowsItsOutcomeAndIsGuarded) {
  w.cart().setMember({.id = "m_1", .name = "สมศรี ใจดี", .phone = "0811111111"});
  w.step(0ms);
  auto* print = w.find<QPushButton>("pay_print_member_card");
  w.click("pay_print_member_card");
  ASSERT_EQ(w.printedCards.size(), 1u);
  EXPECT_EQ(w.printedCards[0].barcode, w.printedCards[0].cardBarcode());
  EXPECT_EQ(print->text(), "กำลังพิมพ์...");
  EXPECT_FALSE(print->isEnabled());
  // Calls the method directly because the disabled button would swallow a click. The guard has to
  // hold in the method itself, not just in the button.
  w.sheet->printSelectedMemberCard();
  EXPECT_EQ(w.printedCards.size(), 1u) << "a second press while printing does nothing";
  // A failed print adds the error's own text after the prefix and frees the button, so the cashier
  // can try again.
  w.cardPrints.front().setException(std::make_exception_ptr(StateError("ไม่พบเครื่องพิมพ์สลิป")));
  w.step(0ms);
  EXPECT_EQ(w.sheet->message(), std::optional<std::string>("พิมพ์บัตรไม่สำเร็จ: ไม่พบเครื่องพิมพ์สลิป"));
  EXPECT_EQ(print->text(), "พิมพ์บัตรสมาชิก");
  EXPECT_TRUE(print->isEnabled());

  w.click("pay_print_member_card");
  // back() is the second print; front() still refers to the one that failed.
  w.cardPrints.back().setValue();
  w.step(0ms);
  EXPECT_EQ(w.sheet->message(), std::optional<std::string>("ส่งบัตรสมาชิกไปยังเครื่องพิมพ์สลิปแล้ว"));
}

TEST_F(PaySheetMember, PrintWhileConfirmingDoesNothing) {
  w.enableBeam();
  w.cart().setMember({.id = "m_1", .name = "สมศรี ใจดี", .phone = "0811111111"});
  // A card terminal payment waits for its outcome, which keeps the sheet busy long enough to try
  // the print button in between.
  w.click("pay_channel_edc_beam_bolt");
  w.click("pay_key_exact");
  w.click("confirm_pay_button");
  w.step(100ms);
  ASSERT_TRUE(w.sheet->busy());
  EXPECT_FALSE(w.find<QPushButton>("pay_print_member_card")->isEnabled());
  // As in the test above, the direct call goes past the disabled button to reach the check in the
  // method.
  w.sheet->printSelectedMemberCard();
  EXPECT_TRUE(w.printedCards.empty());
  w.click("edc_cancel_pending");
  // Waits for the cancelled payment to finish, so that the world isn't taken down with a
  // confirmation still running.
  w.stepUntil([&] { return !w.sheet->busy(); }, 60s);
}

TEST_F(PaySheetMember, JoinQrShowsTheLinkOnBothScreensUntilClosed) {
  w.click("pay_member_join_icon");
  const auto& shown = w.display().current();
  EXPECT_EQ(shown.mode, CustomerDisplayMode::paymentQr);
  // The display shows the join link in the same mode as a payment QR; the channel id is what tells
  // the two apart.
  EXPECT_EQ(shown.qrChannelId, std::optional<std::string>("member_join"));
  EXPECT_EQ(shown.promptPayPayload, std::optional<std::string>("https://office.tamberlo.app/m/0812223333"));
  EXPECT_EQ(shown.message, std::optional<std::string>("สแกนสมัครสมาชิกร้าน"));
  // The picture travels as base64 text of an encoded image, so it is decoded here to prove that it
  // is readable and has its full size.
  const QImage picture = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(*shown.qrImageB64)));
  EXPECT_EQ(picture.size(), QSize(600, 600));
  EXPECT_FALSE(w.sheet->keysAttached());
  auto* card = w.harness.window().findChild<MemberJoinQrCard*>();
  ASSERT_NE(card, nullptr);
  w.harness.savePng("pay_sheet_member_join_qr");
  w.harness.click(card->closeButton());
  w.step(400ms);
  EXPECT_EQ(w.harness.window().findChild<MemberJoinQrCard*>(), nullptr);
  EXPECT_EQ(w.display().current().mode, CustomerDisplayMode::cart);
  EXPECT_TRUE(w.sheet->keysAttached());
}

// From 900 wide the wrap is always in the amount row; below, the icons
// stand in its place and the wrap follows a member under the row.
TEST(PaySheetMemberPlacement, TheWrapSitsInTheAmountRowFrom900Wide) {
  // The 900 is not the width of the window: at 1280 the sheet still counts as below it, at 1600 as
  // above.
  for (const auto& [size, inRow] : {std::pair{QSize(1600, 900), true}, std::pair{QSize(1280, 720), false}}) {
    PaySheetWorld w(size);
    w.cartOf(120);
    w.open();
    EXPECT_EQ(visible(w, "pay_member_button"), inRow) << size.width();
    EXPECT_EQ(visible(w, "pay_member_join_qr"), inRow);
    EXPECT_EQ(visible(w, "pay_member_icon"), !inRow);
    w.memberOf("m_1", "สมศรี ใจดี", "0811111111");
    w.cart().setMember({.id = "m_1", .name = "สมศรี ใจดี", .phone = "0811111111"});
    w.step(0ms);
    EXPECT_TRUE(visible(w, "pay_member_chip"));
    // Below the limit the join button was hidden until now; it comes with the wrap once a member
    // is attached.
    EXPECT_TRUE(visible(w, "pay_member_join_qr"));
    if (inRow) w.harness.savePng("pay_sheet_member_1600x900");
  }
}

TEST(PaySheetMemberPicker, AFailingPickerGivesTheKeysBackAndEndsInADebugLine) {
  PaySheetWorld w;
  // Replaces the picker with a future that has already failed, so no dialog opens. The sheet must
  // still take the keys back, as nothing else would do it.
  w.memberPicker = [](QWidget*) { return Future<std::optional<Member>>::failed(std::runtime_error("picker broke")); };
  w.cartOf(120);
  w.open();
  w.click("pay_member_icon");
  EXPECT_TRUE(w.sheet->keysAttached());
  EXPECT_EQ(w.state().memberId, std::nullopt);
  const auto lines = w.world.a.logger.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("member picker failed: picker broke") != std::string::npos;
  }));
}

TEST(PaySheetMemberJoin, ADeviceOnlyShopsRefusalChangesNothingAndEndsInADebugLine) {
  PaySheetWorld d;
  d.joinUrl = [](std::string) -> std::string { throw StateError("ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์"); };
  d.cartOf(120);
  d.open();
  // A copy, not a reference, so the comparison after the click is with the display as it was
  // before.
  const CustomerDisplaySnapshot before = d.display().current();
  d.click("pay_member_join_icon");
  EXPECT_EQ(d.display().current(), before);
  EXPECT_EQ(d.harness.window().findChild<MemberJoinQrCard*>(), nullptr);
  EXPECT_TRUE(d.sheet->keysAttached());
  const auto lines = d.world.a.logger.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("member join qr failed") != std::string::npos;
  }));
}

}  // namespace
}  // namespace tamberlo
