/*
 * Exercises the payment channel editor through the channel list that opens it, covering new
 * channels, builtins, the merchant QR boxes, the transfer picture and the PromptPay receiver. The
 * fixture plays the page's part: a saved change arrives in onChanged, is appended to `changes` and
 * is handed back to the card, so the next editor opens on the new list. The tests then compare
 * that list with the shop settings and with the payloads and pictures stored per channel id and
 * shop. A refused save has to leave the stored settings as they were and the editor open with its
 * message.
 */
#include "features/admin/settings/payments/payment_channel_editor.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "features/admin/settings/payments/payment_channels_card.hpp"
#include "features/admin/settings/payments/promptpay_settings_panel.hpp"
#include "services/payments/box_bill_payment_qr.hpp"
#include "services/payments/paotang_bill_payment_qr.hpp"
#include "services/payments/true_money_box_qr.hpp"
#include "tests/features/admin/payment_settings_world.hpp"

namespace tamberlo::testing {
namespace {

// The letter is part of the id: the tests expect it back, prefix included, when they read a built
// payload.
constexpr const char* kTrueMoneyMerchant = "M0123456789012345678";
constexpr const char* kTrueMoneyBranch = "S0000000000000000001";

// Encodes a real picture in memory, so whatever decodes it gets valid JPEG data. The black dots
// run along the diagonal at 0, 12, ... 108, which keeps the image from being one flat colour.
ImageBytes jpegBytes() {
  QImage image(120, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int i = 0; i < 120; i += 12) image.setPixelColor(i, i, Qt::black);
  QByteArray data;
  QBuffer buffer(&data);
  // The buffer has to be open for writing before save() can put the encoded bytes into `data`.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return ImageBytes(data.begin(), data.end());
}

// Gives -1 for an absent id. Callers that index the list with the result must know the id is
// there.
int channelIndex(const std::vector<PaymentChannel>& channels, const std::string& id) {
  for (size_t i = 0; i < channels.size(); ++i) {
    if (channels[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// Holds the card, not an editor: editors come and go with taps and are looked up when needed.
class PaymentChannelEditorTest : public ::testing::Test {
 protected:
  explicit PaymentChannelEditorTest(QSize size = {1280, 720}) : world(size) {}

  // The list alone, as the payments page holds it, recording what it hands on.
  PaymentChannelsCard* mountCard(std::vector<PaymentChannel> channels) {
    // `card` is set only when mount() returns, and the callback uses it, so no change may be
    // reported during mounting. The terminal callbacks do nothing, as these tests edit no
    // terminal.
    card = world.harness.mount(new PaymentChannelsCard(
        services, std::move(channels),
        {.onChanged =
             [this](std::vector<PaymentChannel> list) {
               // Copies the list before the next line moves it away.
               changes.push_back(list);
               card->setChannels(std::move(list));
             },
         .onEditTerminal = [](const PaymentChannel&) {},
         .onTerminalEnabled = [](const PaymentChannel&, bool) {},
         .terminalSubtitle = [](const PaymentChannel&) { return std::optional<std::string>(); }}));
    world.settle();
    return card;
  }
  // Works only while the card shows a row for this id. The result is null when no editor opened,
  // and it must not be used after that editor closes.
  PaymentChannelEditorForm* openEditor(const std::string& id) {
    world.tap(("channel_edit_" + id).c_str());
    return world.visibleOf<PaymentChannelEditorForm>();
  }

  PaymentSettingsWorld world;
  // Taken from `world`, which therefore has to be declared first.
  PaymentSettingsServices services = world.services();
  PaymentChannelsCard* card = nullptr;
  std::vector<std::vector<PaymentChannel>> changes;
};

// Follows a channel through its whole life: created with defaults, saved under a generated id,
// then removed together with its device data.
TEST_F(PaymentChannelEditorTest, ANewChannelGetsAClockIdTheCashIconAndIsOn) {
  mountCard(PaymentChannel::builtins());
  world.tap("payment_channel_add");
  auto* editor = world.visibleOf<PaymentChannelEditorForm>();
  ASSERT_NE(editor, nullptr);
  const std::string id = editor->draft().id;
  // "pay_" and the injected clock's milliseconds in base 36.
  int64_t ms = world.terminals.clock.now().millisecondsSinceEpoch();
  // Rebuilds the id independently of the editor. Digits come out lowest first and are put in
  // front: 1295 gives 35 ('z'), leaves 35, and gives 'z' again, so "zz".
  std::string digits;
  for (; ms > 0; ms /= 36) digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[ms % 36]);
  EXPECT_EQ(id, "pay_" + digits);
  EXPECT_EQ(editor->draft().iconKey, "cash");
  EXPECT_EQ(editor->draft().kind, PaymentChannelKind::custom);
  EXPECT_TRUE(world.visible<QPushButton>("channel_kind_custom")->isChecked());
  EXPECT_TRUE(world.visible<QCheckBox>("channel_enabled")->isChecked());
  // A channel that has not been saved yet has nothing to remove.
  EXPECT_EQ(world.visible<QWidget>("channel_remove"), nullptr);
  world.type("channel_name", "  คูปองห้าง ");
  world.tap("channel_icon_coupon");
  world.tap("channel_save");
  ASSERT_EQ(changes.size(), 1u);
  // Fields not written here count as well: the comparison holds only if the new channel is on and
  // of the custom kind. The spaces typed around the name are gone.
  EXPECT_EQ(changes.back().back(), (PaymentChannel{.id = id, .name = "คูปองห้าง", .iconKey = "coupon"}));
  // A shop channel removed: its device QR data goes with it.
  const std::string payload = TrueMoneyBoxQr::build(TrueMoneyBoxQr::kBillerId, kTrueMoneyMerchant, kTrueMoneyBranch);
  // Stores a payload under the new id by hand, so that the removal has something to take with it.
  world.terminals.settle(world.merchantQrs.save(id, payload, PaymentSettingsWorld::kShop));
  world.tap(("channel_edit_" + id).c_str());
  world.tap("channel_remove");
  EXPECT_EQ(channelIndex(changes.back(), id), -1);
  EXPECT_EQ(world.terminals.settle(world.merchantQrs.load(id, PaymentSettingsWorld::kShop)), "");
}

TEST_F(PaymentChannelEditorTest, DeletingABuiltinResetsItAndTheProtectedOnesOfferNoDelete) {
  std::vector<PaymentChannel> channels = PaymentChannel::builtins();
  // Replaces the builtin under the same id with a changed name, icon and state, so a reset can be
  // told apart from no change.
  channels[channelIndex(channels, "welfare")] =
      PaymentChannel{.id = "welfare", .name = "บัตรคนจน", .iconKey = "gift", .enabled = false};
  mountCard(channels);
  openEditor("welfare");
  world.tap("channel_remove");
  ASSERT_EQ(changes.size(), 1u);
  // The channel keeps its place in the list and gets back its builtin values, while the notice
  // says a default cannot be deleted.
  EXPECT_EQ(changes.back()[channelIndex(changes.back(), "welfare")], *PaymentChannel::builtinById("welfare"));
  EXPECT_EQ(world.noticeText(), "ช่องทาง บัตรสวัสดิการ เป็นค่าเริ่มต้น · ลบไม่ได้");
  // These show an explanatory line in place of the delete button.
  for (const char* id : {"cash", "promptpay", "transfer", "truemoney", "linepay"}) {
    openEditor(id);
    EXPECT_EQ(world.visible<QWidget>("channel_remove"), nullptr) << id;
    EXPECT_NE(world.visible<QWidget>("channel_builtin_line"), nullptr) << id;
    world.tap("channel_cancel");
  }
  // Still the single change from the reset: opening and cancelling five editors reported nothing.
  EXPECT_EQ(changes.size(), 1u);
}

// The shop is meant to have one transfer channel under a fixed id. While it is missing, adding a
// channel restores it instead of creating a custom one.
TEST_F(PaymentChannelEditorTest, ANewTransferComesBackAsTheStandardOneWithItsPicture) {
  std::vector<PaymentChannel> channels = PaymentChannel::builtins();
  std::erase_if(channels, [](const PaymentChannel& c) { return c.id == "transfer"; });
  mountCard(channels);
  world.tap("payment_channel_add");
  auto* editor = world.visibleOf<PaymentChannelEditorForm>();
  ASSERT_TRUE(editor->draft().restoreMode);
  const ImageBytes picture = jpegBytes();
  // Answers are queued, one for each pick. This one serves the first pick; the later pick finds
  // none and counts as cancelled.
  world.picker.answers.push_back(picture);
  world.tap("channel_picture_pick");
  ASSERT_EQ(world.picker.requests.size(), 1u);
  // The same 720 limit reaches both the picker and the codec, so a picker that ignored it would
  // not let a larger picture through.
  EXPECT_EQ(world.picker.requests[0].maxWidth, 720);
  EXPECT_EQ(world.picker.requests[0].quality, 82);
  EXPECT_EQ(world.codec.dimensions, std::vector<int>{720});
  // Choosing another kind must not leak into the restored channel, which is compared with its
  // fixed id, name and icon below.
  world.tap("channel_kind_cash");
  world.tap("channel_save");
  ASSERT_EQ(changes.size(), 1u);
  // A reference into `changes`. It is last used before the second save, whose push_back may move
  // the elements.
  const PaymentChannel& added = changes.back().back();
  EXPECT_EQ(added, (PaymentChannel{.id = "transfer", .name = "เงินโอน", .iconKey = "bank"}));
  EXPECT_EQ(world.noticeText(), "กู้คืนเงินโอนแล้ว — อัพโหลด / เปลี่ยนรูป QR ได้");
  // The picture was chosen before the channel existed in the list, so it must be stored under
  // "transfer" and not under a generated id.
  EXPECT_EQ(world.terminals.settle(world.paymentQrs.load("transfer", PaymentSettingsWorld::kShop)), picture);
  // A cancelled pick keeps the picture; removing it and saving clears it.
  openEditor("transfer");
  world.tap("channel_picture_pick");
  EXPECT_NE(world.visible<QWidget>("channel_picture"), nullptr);
  world.tap("channel_picture_remove");
  world.tap("channel_save");
  EXPECT_FALSE(world.terminals.settle(world.paymentQrs.load("transfer", PaymentSettingsWorld::kShop)));
}

// Each row fills one merchant box and says whether the save passes. Untouched boxes save without a
// payload; a partly filled or malformed one is refused by its payload builder.
TEST_F(PaymentChannelEditorTest, MerchantBoxesBuildTheirPayloadsOrRefuseWithTheBuildersMessage) {
  mountCard(PaymentChannel::builtins());
  struct Case {
    const char* channel;
    std::map<std::string, QString> fields;
    bool saved;
    std::string biller, reference1, reference2;
  };
  // The LINE Pay row enters only its second reference, which does not count as filling the box.
  // The two full TrueMoney rows differ in one digit: a 14-digit biller id is refused, 15 digits
  // pass. Pao Tang's "shop01" is stored in capitals.
  const Case cases[] = {
      {"truemoney", {}, true, "", "", ""},
      {"linepay", {{"linepay_ref2", "LINEPay"}}, true, "", "", ""},
      {"paotang", {{"paotang_merchant_id", "shop01"}}, false, "", "", ""},
      {"truemoney",
       {{"box_biller_id", "01055461495313"},
        {"truemoney_mid", kTrueMoneyMerchant},
        {"truemoney_shop_id", kTrueMoneyBranch}},
       false,
       "",
       "",
       ""},
      {"truemoney",
       {{"box_biller_id", "010554614953130"},
        {"truemoney_mid", kTrueMoneyMerchant},
        {"truemoney_shop_id", kTrueMoneyBranch}},
       true,
       "010554614953130",
       kTrueMoneyMerchant,
       kTrueMoneyBranch},
      {"paotang",
       {{"box_biller_id", "099400016550100"},
        {"paotang_merchant_id", "shop01"},
        {"paotang_transaction_id", "TX77"},
        {"paotang_ref3", "T1"}},
       true,
       "099400016550100",
       "SHOP01",
       "TX77"},
  };
  for (const Case& c : cases) {
    // Counted anew for each row, because the rows share one world and earlier saves add to the
    // total.
    const size_t writes = world.persisted.size();
    auto* editor = openEditor(c.channel);
    ASSERT_NE(editor, nullptr) << c.channel;
    for (const auto& [name, text] : c.fields) {
      auto* field = world.visible<QLineEdit>(name.c_str());
      // Empties any preset value first, then types key by key, so the text passes the field's own
      // input rules as a user's would.
      field->setText("");
      QTest::keyClicks(field, text);
    }
    world.settle();
    world.tap("channel_save");
    // A refused row must show a message and write nothing. The editor is still open, so it is
    // cancelled before the next row.
    if (!c.saved) {
      EXPECT_FALSE(editor->errorText().isEmpty()) << c.channel;
      EXPECT_EQ(world.persisted.size(), writes) << c.channel;
      world.tap("channel_cancel");
      continue;
    }
    ASSERT_EQ(world.persisted.size(), writes + 1) << c.channel;
    const PaymentChannel* stored = world.stored(c.channel);
    ASSERT_NE(stored, nullptr);
    // Reads the saved payload back through the bill format: "01" is the biller, "02" and "03" the
    // first two references.
    const MerchantQrSubFields bill = BoxBillPaymentQr::read(stored->qrPayload);
    EXPECT_EQ(bill.valueOf("01"), c.biller) << c.channel;
    EXPECT_EQ(bill.valueOf("02"), c.reference1) << c.channel;
    EXPECT_EQ(bill.valueOf("03"), c.reference2) << c.channel;
    // The third reference is not among those subfields and has its own reader.
    if (std::string(c.channel) == "paotang") EXPECT_EQ(PaotangBillPaymentQr::readReference3(stored->qrPayload), "T1");
  }
}

// A payload kept only on this device serves as the starting value. Saving moves it into the
// channel in the shop settings and empties the device copy, so the two cannot drift apart.
TEST_F(PaymentChannelEditorTest, ALegacyDevicePayloadMovesToTheShopSettings) {
  const std::string payload = TrueMoneyBoxQr::build(TrueMoneyBoxQr::kBillerId, kTrueMoneyMerchant, kTrueMoneyBranch);
  // Has to be stored before the editor opens, since the editor fills its fields from it.
  world.terminals.settle(world.merchantQrs.save("truemoney", payload, PaymentSettingsWorld::kShop));
  mountCard(PaymentChannel::builtins());
  openEditor("truemoney");
  EXPECT_EQ(world.visible<QLineEdit>("truemoney_mid")->text(), kTrueMoneyMerchant);
  world.harness.savePng("channel_editor_truemoney_1280x720");
  world.tap("channel_save");
  EXPECT_EQ(world.stored("truemoney")->qrPayload, payload);
  EXPECT_EQ(world.terminals.settle(world.merchantQrs.load("truemoney", PaymentSettingsWorld::kShop)), "");
  // The list handed to the page carries the payload too. Otherwise the page's next save could
  // write the channel without it.
  EXPECT_EQ(changes.back()[channelIndex(changes.back(), "truemoney")].qrPayload, payload);
}

// "pay_box" is a custom channel with no merchant box of its own, so a TrueMoney payload under its
// id does not belong there.
TEST_F(PaymentChannelEditorTest, APayloadOfABoxOnAnotherChannelIsDroppedOnSave) {
  const std::string payload = TrueMoneyBoxQr::build(TrueMoneyBoxQr::kBillerId, kTrueMoneyMerchant, kTrueMoneyBranch);
  std::vector<PaymentChannel> channels = PaymentChannel::builtins();
  channels.push_back(PaymentChannel{.id = "pay_box", .name = "กล่องเก่า"});
  world.terminals.settle(world.merchantQrs.save("pay_box", payload, PaymentSettingsWorld::kShop));
  mountCard(channels);
  openEditor("pay_box");
  // Saved with no field touched: the cleaning up belongs to the save, not to an edit.
  world.tap("channel_save");
  EXPECT_EQ(world.terminals.settle(world.merchantQrs.load("pay_box", PaymentSettingsWorld::kShop)), "");
}

// Accepts local and international phone forms, 13 and 15 digits, and an empty receiver. Nine
// digits without the leading 0, twelve digits and a letter among digits are refused.
TEST_F(PaymentChannelEditorTest, PromptPayReceiverIdsAreCheckedAndStoredTrimmed) {
  mountCard(PaymentChannel::builtins());
  const struct {
    const char* typed;
    bool accepted;
  } cases[] = {{" 091-234-5678 ", true}, {"+66 91 234 5678", true}, {"", true},
               {"1234567890123", true},  {"0066812345678", true},   {"123456789012345", true},
               {"91-234-5678", false},   {"123456789012", false},   {"08x2345678", false}};
  for (const auto& c : cases) {
    // Taken for each row, because accepted rows change the settings that a refused row must leave
    // alone.
    const ShopSettings before = world.hub.shopSettingsProvider.value();
    const size_t writes = world.persisted.size();
    openEditor("promptpay");
    world.type("promptpay_receiver_id", c.typed);
    world.type("promptpay_account_name", " ร้านป้าแดง ");
    world.tap("channel_save");
    if (c.accepted) {
      // Only the outer spaces go: " 091-234-5678 " is stored as "091-234-5678", hyphens kept.
      EXPECT_EQ(world.hub.shopSettingsProvider.value().promptPayId, QString(c.typed).trimmed().toStdString());
      EXPECT_EQ(world.hub.shopSettingsProvider.value().promptPayName, "ร้านป้าแดง");
      EXPECT_EQ(world.visibleOf<PaymentChannelEditorForm>(), nullptr) << c.typed;
      continue;
    }
    // A refused receiver keeps the form open with the panel's message. The checks below also cover
    // the account name typed with it, which must not be saved on its own.
    auto* panel = world.visibleOf<PromptPaySettingsPanel>();
    ASSERT_NE(panel, nullptr) << c.typed;
    EXPECT_EQ(panel->errorText(), PromptPaySettingsPanel::kBadReceiver) << c.typed;
    EXPECT_EQ(world.persisted.size(), writes) << c.typed;
    EXPECT_EQ(world.hub.shopSettingsProvider.value(), before);
    world.tap("channel_cancel");
  }
  // A blank channel name is named before the receiver is looked at.
  openEditor("promptpay");
  // Both fields are wrong here, so the message shows which check runs first.
  world.type("channel_name", " ");
  world.type("promptpay_receiver_id", "1");
  world.tap("channel_save");
  EXPECT_EQ(world.visibleOf<PromptPaySettingsPanel>()->errorText(), "กรอกชื่อช่องทางชำระเงิน");
  world.harness.savePng("channel_editor_promptpay_1280x720");
}

TEST_F(PaymentChannelEditorTest, StaffSeeThePromptPayReceiverReadOnlyAndCurrent) {
  world.signIn(StaffRole::cashier, "st_3");
  mountCard(PaymentChannel::builtins());
  // Staff open the details by tapping the row; the field they get is the same one, made read-only.
  world.tap("channel_row_promptpay");
  auto* id = world.visible<QLineEdit>("promptpay_receiver_id");
  ASSERT_NE(id, nullptr);
  EXPECT_TRUE(id->isReadOnly());
  EXPECT_NE(world.visible<QWidget>("promptpay_owner_settings_notice"), nullptr);
  // Stands for the owner's change arriving while the staff member has the view open. The field
  // pointer from above is read again afterwards, so the open view itself must have been updated.
  ShopSettings settings = world.hub.shopSettingsProvider.value();
  settings.promptPayId = "0812345678";
  settings.printPromptPayOnSlip = true;
  world.hub.shopSettingsProvider.set(settings);
  world.settle();
  EXPECT_EQ(id->text(), "0812345678");
  EXPECT_TRUE(world.visible<QCheckBox>("promptpay_print_default")->isChecked());
  world.tap("promptpay_view_close");
}

// Runs the same helpers in a phone-sized window.
class PaymentChannelEditorPhoneTest : public PaymentChannelEditorTest {
 protected:
  PaymentChannelEditorPhoneTest() : PaymentChannelEditorTest({390, 844}) {}
};

// Takes pictures only. The first editor is cancelled because the second is opened from the list
// beneath it.
TEST_F(PaymentChannelEditorPhoneTest, Layouts) {
  mountCard(PaymentChannel::builtins());
  openEditor("truemoney");
  world.harness.savePng("channel_editor_truemoney_390x844");
  world.tap("channel_cancel");
  openEditor("promptpay");
  world.harness.savePng("channel_editor_promptpay_390x844");
}

}  // namespace
}  // namespace tamberlo::testing
