/*
 * Covers the money transfer on two levels. The first tests call plain functions with a step and a
 * set of values, and check the refusal text, the masked ID, the payload and the snapshot for the
 * customer display. The fixture tests then drive the wizard on a till page: they accept, go on or
 * go back, send the customer's replies through the display bridge, and read the result from the
 * wizard, the notice, the display and the cart. The wizard opens at the privacy step, so tests of
 * later steps accept that one first.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "features/till/counter_services/transfer_wizard_rules.hpp"
#include "features/till/counter_services/transfer_wizard_snapshot.hpp"
#include "tests/features/till/shop_services_world.hpp"

namespace tamberlo {
namespace {

using testing::ShopServicesWorld;
using Step = TransferStep;

// Each limit is tried from both sides: an ID of 12 digits is refused and one of 13 passes, a phone
// number of 8 digits is refused and one of 9 passes, an account number needs 4. Names are trimmed
// and need two letters. A Thai letter takes three bytes in UTF-8, so a limit of two counted in
// bytes would let the single "ก" through.
TEST(TransferWizardRulesTest, EachStepChecksItsValue) {
  struct Case {
    Step step;
    TransferValues values;
    std::optional<std::string> refusal;
  };
  // A value left out keeps its default, so the rows with {} show that privacy, bank and review
  // refuse nothing for values nobody has entered. The amount row passes with thousands commas and
  // three decimals.
  const std::vector<Case> cases{
      {Step::insertCard, {.customerName = "กข", .nationalId = "110170012345"}, "อ่านบัตรหรือกรอกชื่อ/เลขบัตรก่อน"},
      {Step::insertCard, {.customerName = " ก ", .nationalId = "1101700123456"}, "อ่านบัตรหรือกรอกชื่อ/เลขบัตรก่อน"},
      {Step::insertCard, {.customerName = "กข", .nationalId = "1101700123456"}, std::nullopt},
      {Step::phone, {.phone = "08123456"}, "กรอกเบอร์ติดต่ออย่างน้อย 9 หลัก"},
      {Step::phone, {.phone = "081234567"}, std::nullopt},
      {Step::accountNo, {.accountNo = "123"}, "กรอกเลขบัญชีให้ครบ"},
      {Step::accountNo, {.accountNo = "1234"}, std::nullopt},
      {Step::accountName, {.accountName = "ก "}, "กรอกชื่อบัญชีปลายทาง"},
      {Step::accountName, {.accountName = "สม"}, std::nullopt},
      {Step::amount, {.amountText = "abc"}, "กรอกจำนวนเงินที่โอน"},
      {Step::amount, {.amountText = "1,000,000.125"}, std::nullopt},
      {Step::privacy, {}, std::nullopt},
      {Step::bank, {}, std::nullopt},
      {Step::review, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(transferStepRefusal(c.step, c.values), c.refusal) << toName(c.step);
  }
}

// The mask keeps the first digit and the last two, taken after the dashes are dropped, and puts a
// fixed run of x between them. So "12345" comes out as long as a full ID, "1-xxxx-xxxxx-45", while
// four digits or fewer come back unchanged.
TEST(TransferWizardRulesTest, MasksTheNationalIdFromFiveDigits) {
  const std::vector<std::pair<std::string, std::string>> cases{{"1101700123456", "1-xxxx-xxxxx-56"},
                                                               {"1-1017-00123-45-6", "1-xxxx-xxxxx-56"},
                                                               {"1234", "1234"},
                                                               {"12345", "1-xxxx-xxxxx-45"},
                                                               {"", ""}};
  for (const auto& [id, masked] : cases) EXPECT_EQ(maskNationalId(id), masked) << id;
}

TEST(TransferWizardRulesTest, ThePayloadCarriesItsKeysInOrder) {
  // Parsed as ordered_json because the plain json type sorts its keys by name, which would hide a
  // change in the order they were written.
  const auto payload = nlohmann::ordered_json::parse(
      transferPayload("r1", Step::amount, {.amountText = " 1,500.5 ", .customerName = " สมชาย ", .bank = "พร้อมเพย์"}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : payload.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"requestId", "field", "value", "bank", "cardName", "nameKeyboard", "banks"}));
  EXPECT_EQ(payload["field"], "amount");
  // The value is cleaned before it is sent: " 1,500.5 " loses its outer spaces and its comma and
  // becomes "1500.5". The card name is trimmed in the same way.
  EXPECT_EQ(payload["value"], "1500.5");
  EXPECT_EQ(payload["cardName"], "สมชาย");
  EXPECT_EQ(payload["banks"].size(), 13u);
  EXPECT_EQ(payload["nameKeyboard"]["TH2"][2], "ฆฅฃจขคุู็๊๋์ํ");
  EXPECT_EQ(payload["nameKeyboard"]["123"][0], "1234567890");
}

TEST(TransferWizardRulesTest, EachStepShowsItsOwnPanelOnTheDisplay) {
  using Mode = CustomerDisplayMode;
  struct Case {
    Step step;
    Mode mode;
    bool payload;
    double total;
    size_t lines;
  };
  // The total and its two lines appear from the amount step on: 1,000 typed plus the 15 fee gives
  // 1,015. Before that the total stays 0, although the same amount is already in the values. The
  // payload goes only with the steps shown in serviceTransfer mode.
  const std::vector<Case> cases{
      {Step::privacy, Mode::serviceConsent, false, 0, 0},
      {Step::insertCard, Mode::serviceConsent, false, 0, 0},
      {Step::phone, Mode::memberPhone, false, 0, 0},
      {Step::bank, Mode::serviceTransfer, true, 0, 1},
      {Step::accountNo, Mode::serviceTransfer, true, 0, 0},
      {Step::accountName, Mode::serviceTransfer, true, 0, 0},
      {Step::amount, Mode::serviceTransfer, true, 1015, 2},
      {Step::review, Mode::serviceConsent, false, 1015, 2},
      {Step::confirmAgain, Mode::serviceConsent, false, 1015, 2},
  };
  // One set of values serves all the rows, so any difference between two snapshots comes from the
  // step alone.
  const TransferValues values{.phone = "0812345678", .amountText = "1,000", .customerName = "สมชาย"};
  for (const Case& c : cases) {
    const auto shown = transferStepSnapshot(c.step, values, "r1", {.feeBeforeVat = 15, .feeTotal = 15}, ShopSettings{});
    EXPECT_EQ(shown.mode, c.mode) << toName(c.step);
    EXPECT_EQ(shown.promptPayPayload.has_value(), c.payload) << toName(c.step);
    EXPECT_DOUBLE_EQ(shown.totalHint, c.total) << toName(c.step);
    EXPECT_EQ(shown.lines.size(), c.lines) << toName(c.step);
    // The customer's name is in the values from the start, yet it must be absent from the privacy
    // step's snapshot and present in the others.
    EXPECT_EQ(shown.memberName.has_value(), c.step != Step::privacy) << toName(c.step);
  }
  // The account number and account name are not set here, and the text keeps their places empty:
  // two spaces after "บช." and a separator with nothing behind it. The bank is not set either and
  // still reads ธนาคารกรุงไทย.
  EXPECT_EQ(
      transferStepSnapshot(Step::review, values, "r1", {.feeBeforeVat = 15, .feeTotal = 15}, ShopSettings{}).message,
      std::optional<std::string>("ตรวจสอบข้อมูล แล้วกดยอมรับ\nสมชาย · ธนาคารกรุงไทย\nบช.  · \nเบอร์ 0812345678\n"
                                 "รวมรับ 1,015"));
}

// The wizard on the till page, its card read scripted.
class TransferWizardTest : public ::testing::Test {
 protected:
  // The scripted reader looks at the read member when it is called, not when it is installed, so a
  // test can change the answer between two presses.
  TransferWizardTest() {
    world.shopServices.readCard = [this](const ThaiIdCardReaderConfig&) {
      ++reads;
      return read;
    };
    world.open();
    wizard = world.choose<TransferWizardPage>(ShopServiceKind::transfer);
  }
  // Fills in what the current step asks for, goes on and repeats until the wanted step is reached.
  // It only moves forward and stops only on an exact match, so the target must not lie behind the
  // current step. The texts must pass the step checks too: a refused value leaves the wizard where
  // it is and the loop would never end.
  void advanceTo(Step step) {
    while (wizard->step() != step) {
      switch (wizard->step()) {
        case Step::insertCard:
          wizard->nameField()->setText("นายสมชาย ใจดี");
          wizard->nationalIdField()->setText("1101700123456");
          break;
        case Step::phone:
          wizard->phoneField()->setText("0812345678");
          break;
        case Step::accountNo:
          wizard->accountNoField()->setText("1234567890");
          break;
        case Step::accountName:
          wizard->accountNameField()->setText("สมชาย ใจดี");
          break;
        case Step::amount:
          wizard->amountField()->setText("1000");
          break;
        // The bank step needs no input, as a bank is already selected when the wizard reaches it.
        default:
          break;
      }
      wizard->goNext();
      world.harness.settle();
    }
  }
  // Plays the customer's side: the reply carries the ID of the request it answers, and 450 ms pass
  // before the caller checks anything.
  void customerSends(const std::string& field, const std::string& requestId, const std::string& value) {
    world.hub.customerDisplayBridgeProvider().submitTransferReply(field, requestId, value);
    world.advance(450);
  }

  ShopServicesWorld world;
  TransferWizardPage* wizard = nullptr;
  // The citizen ID has its dashes here, while the wizard's field is expected to hold the 13 bare
  // digits. Title, first name and last name arrive apart and are joined with spaces.
  Future<ThaiIdCardData> read = Future<ThaiIdCardData>::value(
      {.citizenId = "1-1017-00123-45-6", .titleTh = "นาย", .firstNameTh = "สมชาย", .lastNameTh = "ใจดี"});
  // Counts the calls to the scripted reader, so a test can prove that a card was read or that none
  // was.
  int reads = 0;
};

// Accept has two meanings on the card step, and the button's text tells which: with no identity it
// reads the card, with a complete typed one it goes on with that. The count of 0 at the end proves
// that the second path left the reader alone.
TEST_F(TransferWizardTest, ATypedIdentityPassesWithoutReadingTheCard) {
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(world.shown().mode, CustomerDisplayMode::serviceConsent);
  wizard->onAccept();
  EXPECT_EQ(wizard->step(), Step::insertCard);
  EXPECT_EQ(wizard->acceptButton()->text(), "ยอมรับ · อ่านบัตร");
  wizard->nameField()->setText("กข");
  wizard->nationalIdField()->setText("110170012345");
  // Calls goNext() because it goes straight to the step's check, while onAccept() can start a card
  // read on this step.
  wizard->goNext();
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "อ่านบัตรหรือกรอกชื่อ/เลขบัตรก่อน");
  EXPECT_EQ(wizard->step(), Step::insertCard);
  wizard->nationalIdField()->setText("1101700123456");
  EXPECT_EQ(wizard->acceptButton()->text(), "ถัดไป · ใช้ข้อมูลนี้");
  wizard->onAccept();
  EXPECT_EQ(wizard->step(), Step::phone);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(world.shown().mode, CustomerDisplayMode::memberPhone);
}

TEST_F(TransferWizardTest, TheCardFieldsStayPutWhileTheNameIsTyped) {
  wizard->onAccept();
  world.harness.settle();
  // Measured in the wizard's coordinates, so a shift of any parent between the field and the
  // wizard shows up as well, not just a move within the direct parent.
  auto placed = [this](ServiceField* field) { return QRect(field->mapTo(wizard, QPoint(0, 0)), field->size()); };
  const QRect name = placed(wizard->nameField());
  const QRect id = placed(wizard->nationalIdField());
  // Two empty rectangles would compare as equal, so the fields must have a real size before the
  // comparisons below mean anything.
  ASSERT_FALSE(name.isEmpty());
  // Key by key, as typed (QTest keys no Thai letters).
  for (const QChar c : QString("สมหญิง รักดี")) wizard->nameField()->edit()->insert(c);
  world.harness.settle();
  auto* shownName = wizard->findChild<QLabel*>("transfer_identity_name");
  ASSERT_TRUE(shownName);
  // The label has to be showing at this point, or the unchanged positions would say nothing about
  // the room it takes.
  EXPECT_TRUE(shownName->isVisible());
  EXPECT_EQ(placed(wizard->nameField()), name);
  EXPECT_EQ(placed(wizard->nationalIdField()), id);
  QTest::keyClicks(wizard->nationalIdField()->edit(), "1101700203451");
  world.harness.settle();
  EXPECT_EQ(placed(wizard->nameField()), name);
  EXPECT_EQ(placed(wizard->nationalIdField()), id);
  EXPECT_EQ(wizard->nameField()->text(), "สมหญิง รักดี");
}

TEST_F(TransferWizardTest, ACardReadFillsTheIdentityOrTellsWhyNot) {
  struct Case {
    Future<ThaiIdCardData> read;
    QString notice;
    Step step;
  };
  // The order matters, as all rows use the same wizard: a failed read stays on the card step, so
  // the next press reads again, and the successful read comes last because it moves on to the
  // phone step. A ThaiIdCardReadException is shown in its own words, another exception gets a
  // prefix.
  const std::vector<Case> cases{
      {Future<ThaiIdCardData>::failed(ThaiIdCardReadException("เครื่องอ่านบัตรถูกปิดใช้งาน — เปิดที่ตั้งค่า")),
       "เครื่องอ่านบัตรถูกปิดใช้งาน — เปิดที่ตั้งค่า", Step::insertCard},
      {Future<ThaiIdCardData>::failed(std::runtime_error("timeout")), "อ่านบัตรไม่สำเร็จ: timeout", Step::insertCard},
      {read, "อ่านบัตรแล้ว: นาย สมชาย ใจดี", Step::phone},
  };
  wizard->onAccept();
  for (const Case& c : cases) {
    // The last row took its copy of the fixture's answer when the table was built, so overwriting
    // the member here does not change it.
    read = c.read;
    wizard->onAccept();
    world.harness.settle();
    EXPECT_EQ(world.noticeText(), c.notice);
    EXPECT_EQ(wizard->step(), c.step);
    EXPECT_FALSE(wizard->reading());
  }
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(wizard->nationalIdField()->text(), "1101700123456");
  EXPECT_EQ(wizard->nameField()->text(), "นาย สมชาย ใจดี");
}

// The first back goes from bank to phone, the next two to the card step and to privacy. One more
// leaves the wizard but not the overlay, and no service request is stored.
TEST_F(TransferWizardTest, BackKeepsTheValuesAndLeavesAtPrivacy) {
  wizard->onAccept();
  advanceTo(Step::bank);
  wizard->goBackStep();
  EXPECT_EQ(wizard->step(), Step::phone);
  EXPECT_EQ(wizard->phoneField()->text(), "0812345678");
  world.servicesPage()->handleBack();
  world.servicesPage()->handleBack();
  EXPECT_EQ(wizard->step(), Step::privacy);
  world.servicesPage()->handleBack();
  world.harness.settle();
  EXPECT_FALSE(world.servicesPage()->kind().has_value());
  EXPECT_TRUE(world.overlayOpen());
  EXPECT_TRUE(world.hub.serviceRequestsProvider.value().empty());
}

TEST_F(TransferWizardTest, ADeclineOnTheDisplayCancelsTheTransfer) {
  // Sent at the privacy step, where the fixture leaves the wizard, so nothing has been accepted
  // yet.
  world.hub.customerDisplayBridgeProvider().submitConsentReply(false);
  world.advance(450);
  EXPECT_EQ(world.noticeText(), "ไม่ยอมรับ — ยกเลิกการโอนเงิน");
  EXPECT_FALSE(world.servicesPage()->kind().has_value());
}

TEST_F(TransferWizardTest, TypingAtTheTillDropsTheCustomersReplyForTheOldValue) {
  wizard->onAccept();
  advanceTo(Step::accountNo);
  wizard->accountNoField()->setText("");
  // Taken after the field was cleared, so the change of ID checked below comes from the typed key
  // alone.
  const std::string before = wizard->requestId();
  QTest::keyClicks(wizard->accountNoField()->edit(), "9");
  EXPECT_NE(wizard->requestId(), before);
  // This reply still carries the ID from before the key press. It must neither replace the typed
  // "9" nor move the wizard on.
  customerSends("accountNo", before, "123456789");
  EXPECT_EQ(wizard->step(), Step::accountNo);
  EXPECT_EQ(wizard->accountNoField()->text(), "9");
  // A customer's number is taken whole, past the 15 digits the till's keys stop at.
  customerSends("accountNo", wizard->requestId(), "12345678901234567890");
  EXPECT_EQ(wizard->step(), Step::accountName);
  EXPECT_EQ(wizard->accountNoField()->text(), "12345678901234567890");
}

TEST_F(TransferWizardTest, ACustomersBankOutsideTheListIsIgnored) {
  wizard->onAccept();
  advanceTo(Step::bank);
  // The request ID is the current one, so it is the unknown bank name alone that gets this reply
  // ignored.
  customerSends("bank", wizard->requestId(), "ธนาคารแห่งดวงจันทร์");
  EXPECT_EQ(wizard->step(), Step::bank);
  EXPECT_EQ(wizard->bank(), "ธนาคารกรุงไทย");
  customerSends("bank", wizard->requestId(), "ธนาคารออมสิน");
  EXPECT_EQ(wizard->step(), Step::accountNo);
  EXPECT_EQ(wizard->bank(), "ธนาคารออมสิน");
}

TEST_F(TransferWizardTest, FinishingAddsTheTransferAndConfirmsAfterTheOverlayClosed) {
  wizard->onAccept();
  advanceTo(Step::review);
  EXPECT_EQ(world.shown().mode, CustomerDisplayMode::serviceConsent);
  EXPECT_DOUBLE_EQ(world.shown().totalHint, 1015);
  wizard->onAccept();
  EXPECT_EQ(wizard->step(), Step::confirmAgain);
  wizard->onAccept();
  // Checked before any events run: the overlay must close within the accept itself, while the
  // notice is looked for after settling.
  EXPECT_FALSE(world.overlayOpen());
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "รอชำระ 1,015 แล้วร้านโอนให้ลูกค้า");
  world.advance(4500);
  EXPECT_EQ(world.noticeText(), "รอชำระ 1,015 แล้วร้านโอนให้ลูกค้า") << "shown for 5 s";
  // The amount and the fee are separate cart lines, 1,000 and 15, which together make the 1,015 in
  // the notice.
  EXPECT_EQ(world.lineNames(), (std::vector<std::string>{"โอนเงิน ธนาคารกรุงไทย 1234567890", "ค่าบริการโอนเงิน"}));
  EXPECT_DOUBLE_EQ(world.cart().state().lines[0].unitPrice, 1000);
  EXPECT_DOUBLE_EQ(world.cart().state().lines[1].unitPrice, 15);
  const auto& request = world.hub.serviceRequestsProvider.value().at(0);
  EXPECT_EQ(request.nationalId, "1101700123456");
  EXPECT_EQ(request.note, "รอชำระจากลูกค้า · ร้านโอนหลังรับเงิน");
  EXPECT_EQ(world.shown().mode, CustomerDisplayMode::cart);
}

}  // namespace
}  // namespace tamberlo
