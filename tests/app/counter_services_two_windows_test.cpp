/*
 * Drives shop services from both sides at once: taps and keys go to the customer display's
 * separate window, and the expectations read the till's wizard or top-up form. The fixture mounts
 * the till and opens the display over one hub, so an answer travels from a display panel through
 * the shared bridge to the page on the till. Virtual time moves only when a test advances it,
 * which lets a test act between the customer's answer and the till's next check. Panels are looked
 * up again after a step, since the display changes them as the till moves on.
 */
#include "app/customer_display_windows.hpp"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "features/customer_display/account_name_entry.hpp"
#include "features/customer_display/customer_transfer_entry.hpp"
#include "features/customer_display/display_keypad.hpp"
#include "features/customer_display/member_phone_pad.hpp"
#include "features/customer_display/service_consent_panel.hpp"
#include "features/customer_display/topup_entry_panel.hpp"
#include "tests/features/till/shop_services_world.hpp"

namespace tamberlo {
namespace {

using Step = TransferStep;

// The till page and the customer display's own window over the same bridge,
// in one process on virtual time.
class CounterServicesTwoWindowsTest : public ::testing::Test {
 protected:
  // The fake card reader is set before the page is mounted and answers with an already finished
  // future, so reading the card adds no waiting of its own. The window is opened only after the
  // mount.
  CounterServicesTwoWindowsTest() {
    world.shopServices.readCard = [](const ThaiIdCardReaderConfig&) {
      return Future<ThaiIdCardData>::value(
          {.citizenId = "1101700123456", .titleTh = "นาง", .firstNameTh = "สมศรี", .lastNameTh = "มีสุข"});
    };
    world.mount();
    displays.openSeparate();
    world.harness.settle();
  }
  // This body runs before the members are destroyed, so whatever reacts to the overlay flag going
  // false still finds the world and the windows alive.
  ~CounterServicesTwoWindowsTest() override {
    world.hub.shopServicesOverlayOpenProvider.set(false);
    world.harness.settle();
  }

  QWidget* display() { return displays.separateWindow(); }
  template <class Panel>
  Panel* panel() {
    // Pending updates reach the display before the lookup. The result is null when the display
    // holds no such panel, which the transfer test uses at its end.
    world.harness.settle();
    return display()->findChild<Panel*>();
  }
  // A tap on the display, then the till's next reply check.
  void tap(QWidget* widget) {
    // A fatal assertion leaves only this helper: with a null widget the test is marked failed and
    // the click is skipped, but the calling test runs on.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    world.harness.settle();
  }
  // The display redraws its keypad after every key: found again each time.
  void tapKeys(const char* keypadName, const std::vector<QString>& keys) {
    for (const QString& key : keys) {
      auto* keypad = display()->findChild<DisplayKeypad*>(keypadName);
      ASSERT_NE(keypad, nullptr) << keypadName;
      tap(keypad->key(key));
    }
  }
  // Passes one reply check. tap() only settles, so a transfer answer needs this call before the
  // wizard is looked at.
  void oneCheck() { world.advance(450); }
  QPushButton* button(QWidget* root, const char* name) { return root->findChild<QPushButton*>(name); }
  void shoot(const QString& name) {
    // The arguments fill the pattern in order: "consent" at the first size gives
    // display_consent_1024x600.
    for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
      display()->resize(size);
      world.harness.settle();
      world.harness.savePng(display(), QString("display_%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
    }
    // Back to one common size, so the taps after a picture meet the same layout whether or not one
    // was taken.
    display()->resize(1280, 720);
    world.harness.settle();
  }

  // Declared before the store and the windows, which are built from its parts, and therefore
  // destroyed after them.
  testing::ShopServicesWorld world;
  DevicePaymentQrStore paymentQrs{world.prefs, world.fence.fence, world.logger};
  // No till window on the screen: the display has all of it.
  CustomerDisplayWindows displays{world.hub,  world.harness.scheduler(),           world.clock, testing::testAssets(),
                                  paymentQrs, []() -> QWidget* { return nullptr; }};
};

// Answers a whole transfer from the display, from consent to the second confirmation. The wizard's
// step is checked after each answer, so a failure points at the step that did not move.
TEST_F(CounterServicesTwoWindowsTest, TheCustomerAnswersATransferOnTheDisplay) {
  ASSERT_NE(display(), nullptr);
  world.open();
  auto* wizard = world.choose<TransferWizardPage>(ShopServiceKind::transfer);
  ASSERT_NE(wizard, nullptr);

  auto* consent = panel<ServiceConsentPanel>();
  ASSERT_NE(consent, nullptr);
  shoot("consent");
  tap(consent->acceptButton());
  oneCheck();
  EXPECT_EQ(wizard->step(), Step::insertCard);
  // The till's second question brings the buttons back.
  ASSERT_TRUE(panel<ServiceConsentPanel>()->acceptButton()->isVisible());
  tap(panel<ServiceConsentPanel>()->acceptButton());
  oneCheck();
  EXPECT_EQ(wizard->step(), Step::phone);
  // The name is the fake card's title, first name and surname joined by spaces.
  EXPECT_EQ(wizard->nameField()->text(), "นาง สมศรี มีสุข");

  auto* pad = panel<MemberPhonePad>();
  ASSERT_NE(pad, nullptr);
  // One pad pointer serves all ten digits here, unlike tapKeys(), which finds its keypad again for
  // each key.
  for (const char* key : {"0", "8", "1", "2", "3", "4", "5", "6", "7", "8"}) tap(pad->keypad()->key(key));
  shoot("member_phone");
  tap(pad->keypad()->key("ตกลง"));
  oneCheck();
  EXPECT_EQ(wizard->step(), Step::bank);
  EXPECT_EQ(wizard->phoneField()->text(), "0812345678");

  auto* bankEntry = panel<CustomerTransferEntry>();
  ASSERT_NE(bankEntry, nullptr);
  tap(button(bankEntry, "customer-bank-selector"));
  shoot("transfer_bank_list");
  // The bank cards share one object name, so the "bank" property tells them apart. Without a match
  // the pointer stays null and tap() reports it.
  QPushButton* kasikorn = nullptr;
  for (auto* card : bankEntry->findChildren<QPushButton*>("customer-bank-card")) {
    if (card->property("bank").toString() == "ธนาคารกสิกรไทย") kasikorn = card;
  }
  tap(kasikorn);
  tap(bankEntry->sendButton());
  oneCheck();
  EXPECT_EQ(wizard->step(), Step::accountNo);
  EXPECT_EQ(wizard->bank(), "ธนาคารกสิกรไทย");

  // The entry panel outlives the redraws of its keypad, so the pointer taken before typing still
  // gives the send button afterwards.
  auto* numberEntry = panel<CustomerTransferEntry>();
  tapKeys("transfer_entry_keypad", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"});
  shoot("transfer_number_pad");
  tap(numberEntry->sendButton());
  oneCheck();
  EXPECT_EQ(wizard->step(), Step::accountName);
  EXPECT_EQ(wizard->accountNoField()->text(), "1234567890");

  auto* nameEntry = panel<CustomerTransferEntry>();
  ASSERT_NE(nameEntry->nameEntry(), nullptr);
  // The entry starts from the name read off the card. Opening the keyboard for another name,
  // shifting it and going back to the card's name must leave that value as it was.
  EXPECT_EQ(nameEntry->value(), "นาง สมศรี มีสุข");
  tap(button(nameEntry, "account_name_other"));
  shoot("transfer_name_keyboard_TH");
  tapKeys("account_name_keyboard", {"⇧"});
  shoot("transfer_name_keyboard_TH2");
  tap(button(nameEntry, "account_name_use_card"));
  tap(nameEntry->sendButton());
  oneCheck();
  EXPECT_EQ(wizard->step(), Step::amount);
  EXPECT_EQ(wizard->accountNameField()->text(), "นาง สมศรี มีสุข");

  auto* amountEntry = panel<CustomerTransferEntry>();
  tapKeys("transfer_entry_keypad", {"1", "0", "0", "0"});
  tap(amountEntry->sendButton());
  oneCheck();
  EXPECT_EQ(wizard->step(), Step::review);
  EXPECT_EQ(wizard->amountField()->text(), "1000");

  // Review and the second confirmation are separate questions, so the consent panel is fetched and
  // accepted once for each.
  tap(panel<ServiceConsentPanel>()->acceptButton());
  oneCheck();
  EXPECT_EQ(wizard->step(), Step::confirmAgain);
  tap(panel<ServiceConsentPanel>()->acceptButton());
  oneCheck();
  world.harness.settle();

  EXPECT_FALSE(world.overlayOpen());
  // The cart gets one line for the transfer and one for the fee: the 1,015 to be paid is the 1,000
  // sent plus a fee of 15.
  EXPECT_EQ(world.lineNames(), (std::vector<std::string>{"โอนเงิน ธนาคารกสิกรไทย 1234567890", "ค่าบริการโอนเงิน"}));
  EXPECT_EQ(world.hub.serviceRequestsProvider.value().size(), 1u);
  EXPECT_EQ(world.noticeText(), "รอชำระ 1,015 แล้วร้านโอนให้ลูกค้า");
  EXPECT_EQ(world.shown().mode, CustomerDisplayMode::cart);
  EXPECT_EQ(panel<CustomerTransferEntry>(), nullptr);
}

// A reply that is already on its way must not replace what the cashier has typed since, and the
// display must then show the cashier's value.
TEST_F(CounterServicesTwoWindowsTest, TheTillsOwnTypingWinsOverAPreparedReply) {
  world.open();
  auto* wizard = world.choose<TransferWizardPage>(ShopServiceKind::transfer);
  // The cashier does the first steps on the till, typing the name and number instead of reading a
  // card, to reach the bank step.
  wizard->onAccept();
  wizard->nameField()->setText("นายสมชาย ใจดี");
  wizard->nationalIdField()->setText("1101700123456");
  wizard->onAccept();
  wizard->phoneField()->setText("0812345678");
  wizard->goNext();
  world.harness.settle();
  ASSERT_EQ(wizard->step(), Step::bank);

  // A bank that is none of the thirteen stays unused.
  world.hub.customerDisplayBridgeProvider().submitTransferReply("bank", wizard->requestId(), "ธนาคารแห่งดวงจันทร์");
  oneCheck();
  EXPECT_EQ(wizard->step(), Step::bank);
  wizard->goNext();
  world.harness.settle();

  auto* entry = panel<CustomerTransferEntry>();
  tapKeys("transfer_entry_keypad", {"5", "5", "5", "5", "5", "5"});
  // The reply 555555 is now sent but not yet taken, because no check has passed since the tap.
  tap(entry->sendButton());
  // The cashier types before the till's next check.
  QTest::keyClicks(wizard->accountNoField()->edit(), "42");
  oneCheck();
  // The check drops 555555: the wizard stays on its step with 42, and the display changes from its
  // own digits to 42.
  EXPECT_EQ(wizard->step(), Step::accountNo);
  EXPECT_EQ(wizard->accountNoField()->text(), "42");
  EXPECT_EQ(panel<CustomerTransferEntry>()->value(), "42") << "the display follows the till's value";
}

TEST_F(CounterServicesTwoWindowsTest, ATopupOrderedOnTheDisplayFillsTheFormOnce) {
  world.open();
  auto* form = world.choose<TopupPage>(ShopServiceKind::topup);
  ASSERT_NE(form, nullptr);
  auto* topup = panel<TopupEntryPanel>();
  ASSERT_NE(topup, nullptr);
  shoot("topup_network");
  tap(button(topup, "topup_network_True"));
  tapKeys("topup_phone_keypad", {"0", "8", "9", "8", "7", "6", "5", "4", "3", "2"});
  shoot("topup_phone");
  tapKeys("topup_phone_keypad", {"ถัดไป"});
  tap(button(topup, "topup_preset_100"));
  // The key adds to the preset rather than starting anew: 100 followed by 0 gives 1000.
  tapKeys("topup_amount_keypad", {"0"});
  shoot("topup_amount");
  tap(button(topup, "topup_send"));
  world.harness.settle();
  EXPECT_EQ(form->network(), "True");
  EXPECT_EQ(form->phoneField()->text(), "0898765432");
  EXPECT_EQ(form->amountField()->text(), "1000");
  EXPECT_EQ(world.noticeText(), "ลูกค้ากรอกจากจอ 2 แล้ว · True · 0898765432 · 1,000 บาท");
  shoot("topup_sent");
  EXPECT_TRUE(panel<TopupEntryPanel>()->sent()) << "the till's new snapshot keeps the confirmation";
  // The order has been used once. Two more checks must not write 1000 over the cashier's 20.
  form->amountField()->setText("20");
  oneCheck();
  oneCheck();
  EXPECT_EQ(form->amountField()->text(), "20");
  // The test has now advanced 450 + 450 + 3100 = 4000 since the notice was read, and it must be
  // gone.
  world.advance(3100);
  EXPECT_EQ(world.noticeText(), "");
}

}  // namespace
}  // namespace tamberlo
