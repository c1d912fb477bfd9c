/*
 * Drives the customer's input panels through their key, chip and submit methods, then reads the
 * answers back from the bridge. Consuming a reply removes it, so an empty second read shows that a
 * locked panel sent nothing more. Panels that write through the bridge need the display's event
 * loop settled before their sent state or failure message can be relied on. The account name entry
 * is also tested alone, with a callback in place of the bridge.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "features/customer_display/account_name_entry.hpp"
#include "features/customer_display/customer_transfer_entry.hpp"
#include "features/customer_display/display_keypad.hpp"
#include "features/customer_display/member_phone_pad.hpp"
#include "features/customer_display/service_consent_panel.hpp"
#include "features/customer_display/topup_entry_panel.hpp"
#include "tests/features/customer_display/display_fixture.hpp"

namespace tamberlo {
namespace {

using testing::DisplayFixture;
using testing::textOf;

// The panels over a display fixture whose bridge takes their answers.
class InputPanelsTest : public ::testing::Test {
 protected:
  InputPanelsTest() {
    services.emplace(display.services());
    // Replies must land in the same bridge that the tests consume from.
    services->bridge = &display.bridge;
  }
  // Gives back the concrete panel type, so a test can call the panel's own methods on the result.
  template <class W>
  W* mount(W* panel) {
    display.harness.mount(panel);
    display.harness.settle();
    return panel;
  }
  // Presses one key per character, so it suits digits; a worded key such as ลบ has to go to
  // press() whole.
  void keys(MemberPhonePad* pad, const QString& digits) {
    for (QChar c : digits) pad->press(QString(c));
  }
  // Takes the reply away as it reads it, so a second call without a new send gives nullopt.
  std::optional<std::string> memberPhone() { return display.bridge.consumeMemberPhoneReply().get(); }

  // Declared before services and so destroyed after it, because services holds a pointer to this
  // fixture's bridge.
  DisplayFixture display;
  std::optional<CustomerDisplayServices> services;
};

TEST_F(InputPanelsTest, ThePhonePadSendsNineOrTenDigitsOnceAndLocks) {
  auto* pad = mount(new MemberPhonePad(*services, std::nullopt));
  EXPECT_EQ(textOf(pad, "member_phone_title"), "พิมพ์เบอร์โทรศัพท์ของคุณ");
  EXPECT_EQ(textOf(pad, "member_phone_number"), "0XX-XXX-XXXX");
  // Delete on an empty number does nothing, and the digits that follow start from a clean field.
  pad->press("ลบ");
  keys(pad, "08123456");
  // Eight digits are too few: confirm neither locks the pad nor leaves a reply.
  pad->press("ตกลง");
  EXPECT_FALSE(pad->sent());
  EXPECT_EQ(memberPhone(), std::nullopt);
  keys(pad, "789");  // the eleventh digit is ignored
  EXPECT_EQ(pad->digits(), "0812345678");
  pad->press("ตกลง");
  EXPECT_TRUE(pad->sent());
  for (QPushButton* key : pad->keypad()->keys()) EXPECT_FALSE(key->isEnabled());
  // The number stays as it was sent, since a sent pad ignores delete as well as digits.
  pad->press("ลบ");
  EXPECT_EQ(textOf(pad, "member_phone_number"), "0812345678");
  EXPECT_EQ(memberPhone(), "0812345678");
  // The first reply has just been consumed, so a second send would show up here as a value.
  pad->press("ตกลง");
  EXPECT_EQ(memberPhone(), std::nullopt);
}

TEST_F(InputPanelsTest, TheConsentNoticeSplitsIntoTitleAndBody) {
  struct Case {
    std::optional<std::string> notice;
    QString title;
    QString body;
  };
  // Without a notice the default title stands alone. A blank first line also gives the default
  // title, and both text lines go to the body. In the last case title and body are trimmed and the
  // empty line between them is dropped.
  const std::vector<Case> cases{
      {std::nullopt, "แจ้งความเป็นส่วนตัว", ""},
      {"อ่านบัตรประชาชน", "อ่านบัตรประชาชน", ""},
      {"  \nบรรทัดหนึ่ง\nบรรทัดสอง  ", "แจ้งความเป็นส่วนตัว", "บรรทัดหนึ่ง\nบรรทัดสอง"},
      {" ตรวจสอบ \n\n รวม 1,015 \n", "ตรวจสอบ", "รวม 1,015"},
  };
  for (const Case& c : cases) {
    const ConsentNotice split = splitConsentNotice(c.notice);
    EXPECT_EQ(split.title, c.title) << c.notice.value_or("<none>");
    EXPECT_EQ(split.body, c.body) << c.notice.value_or("<none>");
  }
}

TEST_F(InputPanelsTest, TheConsentPanelSendsOnlyItsFirstAnswerPerNotice) {
  auto* panel = mount(new ServiceConsentPanel(*services, std::string("แจ้งความเป็นส่วนตัว\nร้านเก็บชื่อ")));
  panel->reply(false);
  EXPECT_EQ(textOf(panel, "consent_answer"), "ไม่ยอมรับ — ยกเลิกรายการ");
  EXPECT_FALSE(panel->acceptButton()->isVisibleTo(panel));
  // A change of mind after the first answer is dropped; the reply read next is still the refusal.
  panel->reply(true);
  // Compared as an optional holding false, because a refusal must differ from no answer at all.
  EXPECT_EQ(display.bridge.consumeConsentReply().get(), std::optional<bool>(false));
  EXPECT_EQ(display.bridge.consumeConsentReply().get(), std::nullopt);

  // The same notice again keeps the answer; the till's next question asks anew.
  panel->setNotice(std::string("แจ้งความเป็นส่วนตัว\nร้านเก็บชื่อ"));
  EXPECT_TRUE(panel->answered());
  // A different notice clears the old answer and brings the accept button back, so reply() works
  // again.
  panel->setNotice(std::string("อ่านบัตรประชาชน\nเสียบบัตรประชาชน แล้วกดยอมรับเพื่ออ่านข้อมูล"));
  EXPECT_FALSE(panel->answered());
  EXPECT_TRUE(panel->acceptButton()->isVisibleTo(panel));
  panel->reply(true);
  EXPECT_EQ(textOf(panel, "consent_answer"), "ยอมรับแล้ว — รอขั้นตอนถัดไป");
  EXPECT_EQ(display.bridge.consumeConsentReply().get(), std::optional<bool>(true));
}

TEST_F(InputPanelsTest, TheTopupPanelTakesNetworkPhoneAndAmountThenSendsOnce) {
  auto* panel = mount(new TopupEntryPanel(*services));
  panel->chooseNetwork("DTAC");
  for (QChar c : QString("08123456")) panel->pressPhoneKey(QString(c));
  // Next is refused at eight digits and the step stays on the phone; the ninth digit, 7, lets it
  // through.
  panel->pressPhoneKey("ถัดไป");
  EXPECT_EQ(panel->step(), TopupEntryPanel::Step::phone);
  panel->pressPhoneKey("7");
  panel->pressPhoneKey("ถัดไป");
  EXPECT_EQ(panel->step(), TopupEntryPanel::Step::amount);
  // The field keeps zeros as typed, but an amount worth zero cannot be sent.
  panel->pressAmountKey("00");
  EXPECT_EQ(panel->amount(), "00");
  EXPECT_FALSE(panel->canSend());
  // A preset replaces what was typed, so 00 becomes 100; a key pressed afterwards appends to it
  // and gives 1000.
  panel->choosePreset(100);
  panel->pressAmountKey("0");
  EXPECT_EQ(panel->amount(), "1000");
  // Back to the networks and another one: phone and amount stay.
  panel->goTo(TopupEntryPanel::Step::phone);
  panel->goTo(TopupEntryPanel::Step::network);
  // Choosing a network moves on to the phone step by itself, with the earlier number still filled
  // in.
  panel->chooseNetwork("True");
  EXPECT_EQ(panel->step(), TopupEntryPanel::Step::phone);
  EXPECT_EQ(panel->phone(), "081234567");
  panel->goTo(TopupEntryPanel::Step::amount);
  EXPECT_EQ(panel->amount(), "1000");
  panel->submit();
  display.harness.settle();
  EXPECT_EQ(textOf(panel, "topup_sent_detail"), "True · 081234567\nเติม 1,000 บาท");
  const auto reply = display.bridge.consumeTopupReply().get();
  ASSERT_TRUE(reply.has_value());
  // The reply carries the amount as the number 1000, while the panel writes it for the customer as
  // 1,000.
  EXPECT_EQ(*reply, (CustomerDisplayTopupReply{.network = "True", .phone = "081234567", .amount = 1000}));
  // The panel is already sent, so this adds no second reply.
  panel->submit();
  EXPECT_EQ(display.bridge.consumeTopupReply().get(), std::nullopt);
}

TEST_F(InputPanelsTest, TheTopupAmountTakesSixTypedCharactersAndKeepsLeadingZeros) {
  auto* panel = mount(new TopupEntryPanel(*services));
  panel->chooseNetwork("AIS");
  for (QChar c : QString("0812345678")) panel->pressPhoneKey(QString(c));
  panel->pressPhoneKey("ถัดไป");
  for (const char* key : {"0", "5"}) panel->pressAmountKey(key);
  // 05 is worth five, so the leading zero does not block sending.
  EXPECT_TRUE(panel->canSend());
  // After 1, 2 and 3 the text is 05123, five characters long. The double zero key is still taken
  // whole, which makes seven, and the 4 is then refused. The limit therefore looks at the length
  // before the key, not after it.
  for (const char* key : {"1", "2", "3", "00", "4"}) panel->pressAmountKey(key);
  EXPECT_EQ(panel->amount(), "0512300");
}

// An entry for one field of a transfer request.
CustomerTransferEntry* transferEntry(CustomerDisplayServices& services, const std::string& field,
                                     const std::string& value = "", const std::string& cardName = "") {
  // The 7 among the banks is there on purpose: it is not text, and the bank form has to skip it.
  // Replies are filed under the field together with the id r1, so tests must consume with both.
  nlohmann::ordered_json request{{"requestId", "r1"},    {"field", field},
                                 {"value", value},       {"bank", "ธนาคารออมสิน"},
                                 {"cardName", cardName}, {"banks", {"ธนาคารออมสิน", 7, "พร้อมเพย์"}}};
  return new CustomerTransferEntry(services, request);
}

TEST_F(InputPanelsTest, TheAmountKeypadKeepsTheAmountShape) {
  struct Case {
    std::vector<QString> keys;
    QString value;
  };
  // A leading point gets a zero in front, a second point is dropped, and a third decimal is
  // ignored, so 1.259 stops at 1.25. Of ten whole digits the first nine stay. Clear followed by
  // delete leaves the field empty.
  const std::vector<Case> cases{
      {{"."}, "0."},
      {{"1", "2", ".", "5", "0"}, "12.50"},
      {{"1", ".", "2", "5", "9"}, "1.25"},
      {{"1", ".", "2", "."}, "1.2"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}, "123456789"},
      {{"1", "2", "ลบ", "3"}, "13"},
      {{"1", "2", "ล้าง", "ลบ"}, ""},
  };
  for (const Case& c : cases) {
    auto* entry = mount(transferEntry(*services, "amount"));
    for (const QString& key : c.keys) entry->pressKey(key);
    EXPECT_EQ(entry->value(), c.value) << c.keys.size();
    // Takes this case's entry off the navigator before the next one is mounted.
    display.harness.navigator().pop();
    display.harness.settle();
  }
}

TEST_F(InputPanelsTest, TheTransferEntryChecksItsValueBeforeSending) {
  struct Case {
    std::string field;
    std::string value;
    std::optional<QString> message;
  };
  // The values sit at the edges of each rule. 12. ends in a bare point and 0 is not above zero,
  // while 0.01 passes. Account numbers pass at 6 and at 20 digits and fail at 5. Three spaces are
  // long enough by count but still refused, so blanks alone do not make a name.
  const std::vector<Case> cases{
      {"amount", "12.", "กรอกยอดมากกว่า 0 ทศนิยมไม่เกิน 2 ตำแหน่ง"},
      {"amount", "0", "กรอกยอดมากกว่า 0 ทศนิยมไม่เกิน 2 ตำแหน่ง"},
      {"amount", "0.01", "ส่งข้อมูลแล้ว — รอจอร้าน"},
      {"accountNo", "12345", "กรอกเลขบัญชี 6–20 หลัก"},
      {"accountNo", "123456", "ส่งข้อมูลแล้ว — รอจอร้าน"},
      {"accountNo", "12345678901234567890", "ส่งข้อมูลแล้ว — รอจอร้าน"},
      {"accountName", "ก", "กรอกชื่อบัญชี 2–120 ตัวอักษร"},
      {"accountName", "   ", "กรอกชื่อบัญชี 2–120 ตัวอักษร"},
      {"accountName", "สมชาย ใจดี", "ส่งข้อมูลแล้ว — รอจอร้าน"},
  };
  for (const Case& c : cases) {
    auto* entry = mount(transferEntry(*services, c.field, c.value));
    entry->submit();
    display.harness.settle();
    EXPECT_EQ(entry->message(), c.message) << c.field << " " << c.value;
    // One expected message decides all three checks: a sent value also keeps the entry busy and
    // leaves a reply, a refused one does neither.
    const bool sent = c.message == QString("ส่งข้อมูลแล้ว — รอจอร้าน");
    EXPECT_EQ(entry->busy(), sent) << c.field << " " << c.value;
    // Consuming also empties the slot, which matters because later cases reuse the same field and
    // request id.
    EXPECT_EQ(display.bridge.consumeTransferReply(c.field, "r1").get().has_value(), sent) << c.field << c.value;
    display.harness.navigator().pop();
    display.harness.settle();
  }
}

TEST_F(InputPanelsTest, TheAccountNumberTakesTwentyKeysAndAnyKeyClearsTheMessage) {
  auto* entry = mount(transferEntry(*services, "accountNo", "12345"));
  entry->submit();
  ASSERT_TRUE(entry->message().has_value());
  // The two deletes clear the message and shorten 12345 to 123.
  entry->pressKey("ลบ");
  entry->pressKey("ลบ");
  EXPECT_FALSE(entry->message().has_value());
  // Three digits are left, so 17 of the 18 nines fit and the last one is dropped at 20.
  for (int i = 0; i < 18; ++i) entry->pressKey("9");
  EXPECT_EQ(entry->value().size(), 20);
  entry->submit();
  EXPECT_TRUE(entry->message().has_value());
  entry->pressKey("1");  // ignored while busy
  EXPECT_EQ(entry->value().size(), 20);
}

TEST_F(InputPanelsTest, TheBankFormSendsOnlyAChosenBank) {
  auto* entry = mount(transferEntry(*services, "bank"));
  EXPECT_FALSE(entry->sendButton()->isEnabled());
  EXPECT_EQ(textOf(entry, "customer_bank_selected"), "เลือกธนาคาร");
  // Submitting without a bank does nothing, not even show a message, unlike the typed fields,
  // which explain what is wrong.
  entry->submit();
  EXPECT_FALSE(entry->busy());
  EXPECT_FALSE(entry->message().has_value());
  entry->findChild<QPushButton*>("customer-bank-selector")->click();
  display.harness.settle();
  const auto cards = entry->findChildren<QPushButton*>("customer-bank-card");
  ASSERT_EQ(cards.size(), 2);  // the item that is no text is skipped
  // The second card is พร้อมเพย์, third in the request, because the skipped item leaves no gap.
  // Choosing it closes the list.
  cards[1]->click();
  display.harness.settle();
  EXPECT_FALSE(entry->listOpen());
  EXPECT_EQ(entry->value(), "พร้อมเพย์");
  EXPECT_TRUE(entry->sendButton()->isEnabled());
  entry->submit();
  display.harness.settle();
  EXPECT_EQ(display.bridge.consumeTransferReply("bank", "r1").get(), "พร้อมเพย์");
  EXPECT_EQ(entry->message(), QString("ส่งข้อมูลแล้ว — รอจอร้าน"));
}

TEST_F(InputPanelsTest, AFailedSendUnlocksTheEntryToSendAgain) {
  auto* entry = mount(transferEntry(*services, "accountNo", "1234567"));
  // Makes the preference writes fail, so the send ends in an error after the entry has locked
  // itself.
  display.prefs.failWrites(true);
  entry->submit();
  display.harness.settle();
  EXPECT_FALSE(entry->busy());
  EXPECT_EQ(entry->message(), QString("ส่งไม่สำเร็จ ลองอีกครั้ง"));
  // The typed value survives the failure, so the customer can send again without retyping it.
  EXPECT_EQ(entry->value(), "1234567");
  display.prefs.failWrites(false);
  entry->submit();
  display.harness.settle();
  EXPECT_EQ(display.bridge.consumeTransferReply("accountNo", "r1").get(), "1234567");
}

TEST_F(InputPanelsTest, TheNameFormStartsWithTheCardName) {
  // The value is empty and a card name is given, so the entry takes the card name and starts with
  // its card chip chosen.
  auto* entry = mount(transferEntry(*services, "accountName", "", "นายสมชาย ใจดี"));
  EXPECT_EQ(entry->value(), "นายสมชาย ใจดี");
  ASSERT_NE(entry->nameEntry(), nullptr);
  EXPECT_TRUE(entry->nameEntry()->useCard());
}

// The account name entry alone, reporting every change.
class AccountNameEntryTest : public InputPanelsTest {
 protected:
  // Appends each reported name to changes, so a test can check the order and the number of
  // reports.
  AccountNameEntry* make(const QString& card, const QString& start, bool enabled = true) {
    return mount(new AccountNameEntry(
        card, start, [this](const QString& name) { changes.push_back(name); }, enabled));
  }
  // Splits the text into keypad keys first, so a Thai mark is pressed apart from its letter.
  void type(AccountNameEntry* entry, const QString& text) {
    for (const QString& key : displayKeysOf(text)) entry->press(key);
  }
  std::vector<QString> changes;
};

TEST_F(AccountNameEntryTest, TheChipsSwitchBetweenTheCardNameAndTyping) {
  // With no card name there is nothing to pick: the card chip is disabled and the keyboard is open
  // from the start.
  auto* none = make("", "");
  EXPECT_FALSE(none->useCard());
  EXPECT_FALSE(none->findChild<QPushButton*>("account_name_use_card")->isEnabled());
  EXPECT_NE(none->keyboard(), nullptr);

  auto* entry = make("สมชาย", "สมชาย");
  EXPECT_TRUE(entry->useCard());
  EXPECT_EQ(entry->keyboard(), nullptr);
  // Turning to typing starts from an empty name, not from a copy of the card's.
  entry->chooseOther();
  EXPECT_EQ(entry->value(), "");
  ASSERT_NE(entry->keyboard(), nullptr);
  type(entry, "กข");
  // Choosing it again while already typing clears the text as well.
  entry->chooseOther();
  EXPECT_EQ(entry->value(), "");
  entry->chooseCard();
  entry->chooseCard();
  EXPECT_EQ(entry->value(), "สมชาย");
  // Building an entry reports nothing. The six reports are the clearing, the two typed letters,
  // the second clearing, and one for each press of the card chip, though the second press changes
  // nothing.
  EXPECT_EQ(changes, (std::vector<QString>{"", "ก", "กข", "", "สมชาย", "สมชาย"}));
}

TEST_F(AccountNameEntryTest, EveryMarkIsAKeyAndDeleteTakesOneCodePoint) {
  auto* entry = make("", "");
  // Every code point of the Thai layouts is a key of its own, marks included.
  EXPECT_EQ(entry->keyboard()->keys().size(), 12 + 11 + 10 + 6);
  ASSERT_NE(entry->keyboard()->key(QString::fromUtf8("ั")), nullptr);
  // The label sets a dotted circle before the mark so that it can be seen alone; the key itself
  // still types the bare mark.
  EXPECT_EQ(DisplayKeypad::keyLabel(QString::fromUtf8("่")), QString::fromUtf8("◌่"));
  type(entry, "ก่");
  EXPECT_EQ(entry->value(), "ก่");
  // ก่ looks like one character but is two code points, so one delete takes the tone mark and
  // leaves the letter.
  entry->press("ลบ");
  EXPECT_EQ(entry->value(), "ก");
  entry->press("เว้นวรรค");
  EXPECT_EQ(entry->value(), "ก ");
  entry->press("ล้าง");
  entry->press("ลบ");
  EXPECT_EQ(entry->value(), "");
}

TEST_F(AccountNameEntryTest, TheLayoutKeysMoveBetweenTheFiveLayouts) {
  struct Case {
    std::vector<QString> keys;
    QString layout;
  };
  // Shift goes between TH and TH2 and from EN to EN2. From the number layout, both shift and a
  // second 123 lead to TH, even when the customer came from EN, so the earlier language is not
  // remembered.
  const std::vector<Case> cases{
      {{"⇧"}, "TH2"},       {{"⇧", "⇧"}, "TH"},         {{"EN"}, "EN"},
      {{"EN", "⇧"}, "EN2"}, {{"EN", "⇧", "ไทย"}, "TH"}, {{"123"}, "123"},
      {{"123", "⇧"}, "TH"}, {{"123", "EN"}, "EN"},      {{"EN", "123", "123"}, "TH"},
  };
  for (const Case& c : cases) {
    auto* entry = make("", "");
    for (const QString& key : c.keys) entry->press(key);
    EXPECT_EQ(entry->layoutName(), c.layout) << c.keys.size();
  }
  // The switch key is labelled with the layout it leads to, not the one being shown.
  EXPECT_EQ(AccountNameEntry::switchLabel("123"), "EN");
  EXPECT_EQ(AccountNameEntry::switchLabel("EN2"), "ไทย");
  // Moving between layouts is not a change of name and reports nothing.
  EXPECT_TRUE(changes.empty());
}

TEST_F(AccountNameEntryTest, TheNameStopsAt120AndADisabledEntryIgnoresEverything) {
  auto* entry = make("", QString(119, 'a'));
  // This letter fills place 120. The next is dropped without a report, which is why changes holds
  // a single entry.
  entry->press("b");
  entry->press("c");
  EXPECT_EQ(entry->value().size(), 120);
  EXPECT_EQ(changes.size(), 1u);

  auto* locked = make("สมชาย", "", false);
  for (const char* key : {"ก", "EN", "123", "ลบ"}) locked->press(key);
  // The lock covers the chips too: the card name is not taken over, and the layout keys pressed
  // before left the layout at TH.
  locked->chooseCard();
  EXPECT_EQ(locked->value(), "");
  EXPECT_EQ(locked->layoutName(), "TH");
}

}  // namespace
}  // namespace tamberlo
