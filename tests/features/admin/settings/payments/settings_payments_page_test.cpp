/*
 * Tests the whole payments settings page, where the channel list and the terminal panel share one
 * save. Switches and editors change working copies; the save then writes the terminal record,
 * aligns the terminal channels in the stored list and writes the list itself, stopping at the
 * first failure. `world.persisted` collects the shop settings writes, so tests count them to prove
 * what was or was not stored. The rest covers who may change what, and how the page reacts when
 * the stored channels or the signed-in user change while it is open.
 */
#include "features/admin/settings/payments/settings_payments_page.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "features/admin/settings/payments/edc_edit_page.hpp"
#include "features/admin/settings/payments/edc_settings_panel.hpp"
#include "features/admin/settings/payments/payment_channels_card.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/payments/true_money_box_qr.hpp"
#include "tests/features/admin/payment_settings_world.hpp"
#include "tests/support/temp_folder.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"

namespace tamberlo::testing {
namespace {

// Copies the builtins in their order and leaves out the card terminals, giving a shop list that
// the first save has to complete.
std::vector<PaymentChannel> withoutTerminals() {
  std::vector<PaymentChannel> channels;
  for (const PaymentChannel& c : PaymentChannel::builtins()) {
    if (c.kind != PaymentChannelKind::edc) channels.push_back(c);
  }
  return channels;
}

std::vector<std::string> idsOf(const std::vector<PaymentChannel>& channels) {
  std::vector<std::string> ids;
  for (const PaymentChannel& c : channels) ids.push_back(c.id);
  return ids;
}

// Gives -1 for an absent id, so it may index a list only when the id is known to be in it.
int indexOf(const std::vector<PaymentChannel>& channels, const std::string& id) {
  for (size_t i = 0; i < channels.size(); ++i) {
    if (channels[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// Memory preferences that refuse the card-terminal record while told to.
class TerminalRecordPreferences : public MemoryPreferences {
 public:
  // Refuses by returning false without storing. The prefix test limits this to the terminal
  // record, so other preferences keep working.
  bool setString(std::string_view key, std::string_view value) override {
    if (refuseTerminals && key.starts_with(pref_keys::kEdcSettingsPrefix)) return false;
    return MemoryPreferences::setString(key, value);
  }
  // Starts off so that the page can open normally before a test makes the writes fail.
  bool refuseTerminals = false;
};

// Nothing is opened in advance: tests first set the role and the stored channels, since the page
// reads them on opening.
class SettingsPaymentsPageTest : public ::testing::Test {
 protected:
  // Searches below the open page, so openPayments() must have run; the same holds for panel().
  PaymentChannelsCard* card() { return world.page->findChild<PaymentChannelsCard*>(); }
  EdcSettingsPanel* panel() { return world.page->findChild<EdcSettingsPanel*>(); }
  // Opens the terminal editor of a channel and applies the given values.
  void editTerminal(const std::string& channelId, bool enabled, bool demo) {
    world.tap(("channel_edit_" + channelId).c_str());
    auto* on = world.visible<QCheckBox>("edc_enabled");
    // A failed ASSERT leaves this helper only. The calling test goes on, without the terminal
    // having been edited.
    ASSERT_NE(on, nullptr);
    on->setChecked(enabled);
    world.visible<QCheckBox>("edc_demo")->setChecked(demo);
    world.tap("edc_use");
  }

  PaymentSettingsWorld world;
};

// Starts from a stored list without terminals. The save has to add them, yet a terminal in test
// mode must not be offered at the till, even with its switch on.
TEST_F(SettingsPaymentsPageTest, TheFirstSaveAppendsTheTerminalChannelsAndKeepsATestTerminalOff) {
  world.useChannels(withoutTerminals());
  world.openPayments();
  ASSERT_NE(card(), nullptr);
  // The list shows no terminal channel yet; the Bolt+ editor opens from the panel.
  EXPECT_EQ(world.text("channel_subtitle_edc_beam_bolt"), "");
  // Goes through the panel, as there is no row in the list to tap yet.
  panel()->editChannel(*PaymentChannel::builtinById("edc_beam_bolt"));
  world.settle();
  world.visible<QCheckBox>("edc_enabled")->setChecked(true);
  world.visible<QCheckBox>("edc_demo")->setChecked(true);
  world.tap("edc_use");
  world.harness.savePng("payments_owner_1280x720");
  const size_t before = world.persisted.size();
  world.tap("payments_save_all");
  EXPECT_EQ(world.noticeText(), "บันทึกช่องทางชำระเงิน · พร้อมเพย์ · EDC แล้ว");
  // One write appends the four terminals, one stores the list.
  ASSERT_EQ(world.persisted.size(), before + 2);
  // The first of the two writes. The terminals are expected at its end in this fixed order, behind
  // the channels the shop already had.
  const std::vector<std::string> aligned = idsOf(world.persisted[before].paymentChannels);
  EXPECT_EQ(std::vector<std::string>(aligned.end() - 4, aligned.end()),
            (std::vector<std::string>{"edc_scb", "edc_kbank", "edc_krungthai", "edc_beam_bolt"}));
  ASSERT_NE(world.stored("edc_beam_bolt"), nullptr);
  // Enabled and in test mode gives a channel that is off; the subtitle below names both the mode
  // and the state.
  EXPECT_FALSE(world.stored("edc_beam_bolt")->enabled);
  EXPECT_EQ(indexOf(world.storedChannels(), "edc_beam_bolt"), static_cast<int>(world.storedChannels().size()) - 1);
  EXPECT_EQ(world.text("channel_subtitle_edc_beam_bolt"), "จับคู่ผ่านเซิร์ฟเวอร์ · โหมดทดลอง · ปิดอยู่");
}

// Connects the settings page with the charging service: a charge is refused before the terminal is
// enabled and reaches the server after the save.
TEST_F(SettingsPaymentsPageTest, ASavedTerminalIsTheOneTheTillCharges) {
  world.openPayments();
  const auto refused = world.terminals.settle(
      world.terminals.service.charge(EdcProvider::beamBolt, "R-1", PaymentSettingsWorld::kShop, 100));
  EXPECT_EQ(refused.meta.message, "ยังไม่ได้เปิดใช้งาน Beam Bolt+ ในการตั้งค่าร้าน");
  editTerminal("edc_beam_bolt", true, false);
  // The list already shows the terminal as on, although nothing has been saved yet.
  EXPECT_TRUE(card()->channels()[indexOf(card()->channels(), "edc_beam_bolt")].enabled);
  // Uses the save button in the app bar, where most other tests tap the one on the page.
  world.harness.click(world.visible<PosAppBarSaveButton>("payments_app_bar_save")->button());
  world.settle();
  EXPECT_TRUE(world.stored("edc_beam_bolt")->enabled);
  // The charge's result is not waited for. Running the scheduler is enough to send the request,
  // and exactly one "create" must arrive.
  world.terminals.service.charge(EdcProvider::beamBolt, "R-2", PaymentSettingsWorld::kShop, 100);
  world.terminals.scheduler.runUntilIdle();
  EXPECT_EQ(world.terminals.beamFunction.bodies("create").size(), 1u);
}

TEST_F(SettingsPaymentsPageTest, ATerminalSwitchGoesToThePanelAndTheStoreDecidesItsChannel) {
  world.openPayments();
  auto* toggle = world.visible<QCheckBox>("channel_switch_edc_scb");
  ASSERT_NE(toggle, nullptr);
  toggle->click();
  world.settle();
  // The switch sits in the list, but the panel owns the terminal's state. The panel changes its
  // configuration and reports back, and so the page's list follows.
  EXPECT_TRUE(panel()->configs().at(EdcProvider::scb).enabled);
  EXPECT_TRUE(world.page->channels()[indexOf(world.page->channels(), "edc_scb")].enabled);
  // Another writer appends a channel while the page is open: it is kept, last.
  std::vector<PaymentChannel> stored = world.storedChannels();
  stored.push_back(PaymentChannel{.id = "pay_other", .name = "คูปองห้าง", .iconKey = "coupon"});
  // Changes the stored list behind the open page's back, so the save has to merge instead of
  // overwriting it.
  world.useChannels(stored);
  world.tap("payments_save_all");
  EXPECT_TRUE(world.stored("edc_scb")->enabled);
  EXPECT_EQ(world.storedChannels().back().id, "pay_other");
}

TEST_F(SettingsPaymentsPageTest, ARefusedListWriteKeepsTheWorkingCopy) {
  world.openPayments();
  world.visible<QCheckBox>("channel_switch_welfare")->click();
  world.settle();
  // Set only now, so the switch above is accepted and the save is what fails.
  world.refuseWrites = true;
  world.tap("payments_save_all");
  EXPECT_EQ(world.noticeText(), "บันทึกไม่สำเร็จ — ลองใหม่");
  // The user's edit survives the failure and can be saved again by another tap.
  EXPECT_FALSE(world.page->channels()[indexOf(world.page->channels(), "welfare")].enabled);
  // The null check comes first because the shop may have no stored entry for this channel; either
  // way the edit was not stored.
  EXPECT_TRUE(world.stored("welfare") == nullptr || world.stored("welfare")->enabled);
}

// A plain TEST, because the fixture would build its world on other preferences. `prefs` is
// declared before the world that points to it and so outlives it.
TEST(SettingsPaymentsPageStorage, AFailedTerminalWriteWritesNoList) {
  TerminalRecordPreferences prefs;
  PaymentSettingsWorld world({1280, 720}, &prefs);
  world.openPayments();
  world.visible<QCheckBox>("channel_switch_welfare")->click();
  world.settle();
  prefs.refuseTerminals = true;
  const size_t before = world.persisted.size();
  world.tap("payments_save_all");
  EXPECT_EQ(world.noticeText(), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  // The terminal record comes first in the save. When it fails, the channel list is not written
  // either, so the list cannot promise a terminal state that was not kept.
  EXPECT_EQ(world.persisted.size(), before);
  // The failure path has to end the saving state as well, or the page would stay busy.
  EXPECT_FALSE(world.page->saving());
}

// Opens the page twice over one file. Only what was written to it can reach the second page.
TEST(SettingsPaymentsPageStorage, TerminalsReopenAsStoredOverTheSameFile) {
  TempFolder folder;
  const std::string file = (folder.path() / "preferences.sqlite").string();
  {
    // The inner scope ends the world and closes the preferences before the file is opened again.
    SqlitePreferences prefs(file);
    PaymentSettingsWorld world({1280, 720}, &prefs);
    world.openPayments();
    world.tap("channel_edit_edc_kbank");
    // Typed with spaces; the reopened subtitle shows "M01" without them.
    world.type("edc_mid", " M01 ");
    world.type("edc_tid", "T02");
    world.tap("edc_use");
    world.tap("payments_save_all");
    EXPECT_EQ(world.noticeText(), "บันทึกช่องทางชำระเงิน · พร้อมเพย์ · EDC แล้ว");
  }
  SqlitePreferences prefs(file);
  PaymentSettingsWorld world({1280, 720}, &prefs);
  world.openPayments();
  // The terminal was given its ids but not enabled, hence the closing mark for off.
  EXPECT_EQ(world.text("channel_subtitle_edc_kbank"), "USB · MID M01 · TID T02 · ปิดอยู่");
}

// Opening the page repairs a list that lacks the transfer channel, with a single write and a
// notice.
TEST_F(SettingsPaymentsPageTest, AMissingTransferChannelIsRestoredOnceAfterTheFirstFrame) {
  std::vector<PaymentChannel> channels = PaymentChannel::builtins();
  std::erase_if(channels, [](const PaymentChannel& c) { return c.id == "transfer"; });
  world.useChannels(channels);
  world.openPayments();
  EXPECT_NE(world.stored("transfer"), nullptr);
  EXPECT_EQ(world.persisted.size(), 1u);
  EXPECT_EQ(world.noticeText(), "กู้คืนเงินโอนแล้ว — กดแก้ไขเพื่ออัพโหลดรูป QR");
  // Showing the page again must not count as a new opening: the number of writes stays at one.
  world.page->hide();
  world.page->show();
  world.settle();
  EXPECT_EQ(world.persisted.size(), 1u);
}

TEST_F(SettingsPaymentsPageTest, TheDemoShopGetsOnlyTheDemoPage) {
  world.signIn(StaffRole::owner, "st_1", std::string(DemoShop::kShopCode));
  std::vector<PaymentChannel> channels = PaymentChannel::builtins();
  // Leaves out the transfer channel on purpose. The regular page would restore it with a write, so
  // an empty `persisted` also proves that this page never ran.
  std::erase_if(channels, [](const PaymentChannel& c) { return c.id == "transfer"; });
  world.useChannels(channels);
  QWidget* shown = world.harness.mount(SettingsPaymentsPage::forSession(world.services()));
  world.settle();
  EXPECT_EQ(shown->objectName(), "settings_payments_demo");
  EXPECT_TRUE(world.persisted.empty());
}

// Staff may rearrange and switch ordinary channels, but not the merchant channels set by the
// owner. This is checked in the widgets and again in the calls behind them.
TEST_F(SettingsPaymentsPageTest, StaffCannotMoveSwitchOrChangeWhatTheOwnerSets) {
  world.signIn(StaffRole::admin, "st_2");
  world.openPayments();
  world.harness.savePng("payments_staff_1280x720");
  EXPECT_NE(world.visible<QWidget>("channel_lock_truemoney"), nullptr);
  EXPECT_EQ(world.visible<QWidget>("channel_handle_truemoney"), nullptr);
  EXPECT_FALSE(world.visible<QCheckBox>("channel_switch_truemoney")->isEnabled());
  EXPECT_EQ(world.visible<QWidget>("channel_edit_truemoney")->toolTip(), "ดูข้อมูล");
  const std::vector<PaymentChannel> before = world.page->channels();
  // From below the LINE Pay box to the top: refused.
  card()->reorder(indexOf(before, "welfare"), 0);
  world.settle();
  EXPECT_EQ(world.noticeText(), "ใช้ข้อมูลช่องทางรับเงินที่เจ้าของร้านตั้งค่า พนักงานเปลี่ยนไม่ได้");
  EXPECT_EQ(world.page->channels(), before);
  // A move that passes no merchant box is the staff member's to make.
  card()->reorder(indexOf(before, "welfare"), indexOf(before, "welfare") + 2);
  world.settle();
  EXPECT_EQ(indexOf(world.page->channels(), "welfare"), indexOf(before, "welfare") + 1);
  // Their save of the list is refused by the write itself too.
  card()->switchChannel(*PaymentChannel::builtinById("promptpay"), false);
  world.settle();
  EXPECT_TRUE(world.page->channels()[indexOf(world.page->channels(), "promptpay")].enabled);
}

TEST_F(SettingsPaymentsPageTest, TheOwnerMayMoveAChannelPastTheMerchantBoxes) {
  world.openPayments();
  // Dragged by its handle and dropped above the first row.
  QWidget* handle = world.visible<QWidget>("channel_handle_welfare");
  QWidget* first = world.visible<QWidget>("channel_row_cash");
  ASSERT_TRUE(handle && first);
  // Mouse events go to the handle, so the drop point near the first row's upper edge is converted
  // into the handle's coordinates. It lies outside the handle itself.
  const QPoint drop = handle->mapFromGlobal(first->mapToGlobal(QPoint(4, 2)));
  QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
  // No move is sent in between, so the release position alone decides where the channel lands.
  QTest::mouseRelease(handle, Qt::LeftButton, {}, drop);
  world.settle();
  EXPECT_EQ(world.page->channels().front().id, "welfare");
  world.tap("payments_save_all");
  EXPECT_EQ(world.storedChannels().front().id, "welfare");
}

TEST_F(SettingsPaymentsPageTest, StaffSeeTheOwnersMerchantDataAsItChanges) {
  world.signIn(StaffRole::cashier, "st_3");
  world.openPayments();
  world.tap("channel_row_truemoney");
  EXPECT_NE(world.visible<QWidget>("merchant_owner_settings_notice"), nullptr);
  // Before the owner has saved anything, the view says so instead of showing empty fields.
  EXPECT_TRUE(world.text("merchant_owner_lines").contains("เจ้าของร้านยังไม่ได้บันทึกข้อมูล QR ให้ร้าน"));
  // Completes the stored list first, so that "truemoney" is sure to be found for the index on the
  // next line.
  std::vector<PaymentChannel> channels = PaymentChannel::ensureBuiltins(world.storedChannels());
  channels[indexOf(channels, "truemoney")].qrPayload =
      TrueMoneyBoxQr::build(TrueMoneyBoxQr::kBillerId, "0123456789012345678", "0000000000000000001");
  world.useChannels(channels);
  world.settle();
  // The view was open while the channels changed, so it has to follow the shop settings rather
  // than a copy taken on opening.
  EXPECT_TRUE(world.text("merchant_owner_lines").contains("Biller ID: 010554614953130"));
  world.tap("merchant_owner_close");
  EXPECT_NE(world.visibleOf<SettingsPaymentsPage>(), nullptr);
}

// A change of a merchant channel in the store makes a staff page reload and lose its unsaved
// edits. The owner's page keeps them.
TEST_F(SettingsPaymentsPageTest, StaffLoseEditsWhenTheOwnersChannelsChangeTheOwnerDoesNot) {
  // Flips LINE Pay whatever its present state, so both halves of the test get a real change.
  const auto changeOwnersChannels = [this] {
    std::vector<PaymentChannel> channels = PaymentChannel::ensureBuiltins(world.storedChannels());
    channels[indexOf(channels, "linepay")].enabled = !channels[indexOf(channels, "linepay")].enabled;
    world.useChannels(channels);
    world.settle();
  };
  world.signIn(StaffRole::admin, "st_2");
  world.openPayments();
  world.visible<QCheckBox>("channel_switch_welfare")->click();
  world.settle();
  changeOwnersChannels();
  // The staff member had switched this off; being on again shows that the stored list replaced the
  // edit.
  EXPECT_TRUE(world.page->channels()[indexOf(world.page->channels(), "welfare")].enabled);

  // Removes the staff page so that the owner starts from a newly opened one.
  world.harness.navigator().remove(world.harness.navigator().top());
  world.signIn(StaffRole::owner);
  world.openPayments();
  world.visible<QCheckBox>("channel_switch_welfare")->click();
  world.settle();
  changeOwnersChannels();
  EXPECT_FALSE(world.page->channels()[indexOf(world.page->channels(), "welfare")].enabled);
}

TEST_F(SettingsPaymentsPageTest, AnotherStaffMemberSigningInBlocksTheSave) {
  world.openPayments();
  // The same role under another staff id. The page compares the person, so being an owner too does
  // not help.
  world.signIn(StaffRole::owner, "st_9");
  const size_t before = world.persisted.size();
  world.tap("payments_save_all");
  EXPECT_EQ(world.noticeText(), "ผู้ใช้เปลี่ยนแล้ว กรุณาเปิดหน้าตั้งค่าใหม่");
  EXPECT_EQ(world.persisted.size(), before);
}

// Calls subtitleFor() on the class with hand-picked channels. A text from the terminal panel
// replaces the general one, and a channel that is off gets the closing mark in either case.
TEST_F(SettingsPaymentsPageTest, ChannelSubtitlesByKind) {
  const struct {
    PaymentChannel channel;
    std::optional<std::string> terminal;
    const char* subtitle;
  } cases[] = {
      {*PaymentChannel::builtinById("cash"), std::nullopt, "เงินสด"},
      {*PaymentChannel::builtinById("transfer"), std::nullopt, "เงินโอน · อัพโหลด QR ได้"},
      {*PaymentChannel::builtinById("paotang"), std::nullopt, "เป๋าตัง · สร้าง QR ตามยอดบิล"},
      {*PaymentChannel::builtinById("linepay"), std::nullopt, "อื่นๆ · ปิดอยู่"},
      {PaymentChannel::builtinById("truemoney")->copyWith({.qrPayload = "x"}), std::nullopt,
       "อื่นๆ · QR กล่อง TrueMoney ตามยอดบิล"},
      {*PaymentChannel::builtinById("edc_scb"), std::string("USB · MID M01"), "USB · MID M01 · ปิดอยู่"},
      {PaymentChannel{.id = "edc_old", .name = "เก่า", .kind = PaymentChannelKind::edc}, std::nullopt, "EDC / SoftPOS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaymentChannelsCard::subtitleFor(c.channel, c.terminal), c.subtitle) << c.channel.id;
  }
}

// Builds its own phone-sized worlds for owner and staff and saves a picture of each page; nothing
// is compared.
TEST(SettingsPaymentsPagePhone, Layouts) {
  PaymentSettingsWorld owner({390, 844});
  owner.openPayments();
  owner.harness.savePng("payments_owner_390x844");
  PaymentSettingsWorld staff({390, 844});
  staff.signIn(StaffRole::cashier, "st_3");
  staff.openPayments();
  staff.harness.savePng("payments_staff_390x844");
}

}  // namespace
}  // namespace tamberlo::testing
