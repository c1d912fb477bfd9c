/*
 * Drives the card-terminal settings panel, its edit page and the Beam onboarding and pairing
 * panels by widget name, typed text and taps, then reads back configurations, notices and recorded
 * requests. The fixture mounts the panel on a PaymentSettingsWorld and gives it a callback that
 * appends each reported flag map to `flags`, so a test reads the last entry to see the newest
 * state. Canned server answers go into `panelReplies` before the tap that asks for them. Mounting
 * has to be followed by a settle, because the panel ignores switches and edit requests while its
 * configurations load.
 */
#include "features/admin/settings/payments/edc_settings_panel.hpp"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "features/admin/settings/payments/beam_bolt_pairing_panel.hpp"
#include "features/admin/settings/payments/beam_merchant_onboarding_panel.hpp"
#include "features/admin/settings/payments/edc_edit_page.hpp"
#include "tests/features/admin/payment_settings_world.hpp"

namespace tamberlo::testing {
namespace {

using nlohmann::ordered_json;

// Calls the form's conversion directly, with no widget mounted. A whole number is clamped to
// 15..600, so "5" gives 15 and "1000" gives 600. Text that is no whole number gives 120; "12.5" is
// neither rounded nor cut to 12.
TEST(EdcEditForm, TheTimeoutIsReadAsWholeSecondsWithinLimits) {
  const EdcTerminalConfig base = EdcTerminalConfig::defaults(EdcProvider::scb);
  const struct {
    const char* typed;
    int seconds;
  } cases[] = {{"5", 15}, {"1000", 600}, {"", 120}, {"abc", 120}, {" 45 ", 45}, {"12.5", 120}};
  for (const auto& c : cases) {
    // The spaces sit on both sides, at the end and at the start in turn, so each of the three text
    // fields has its own trimming checked.
    const EdcTerminalConfig edited =
        EdcEditPage::edited(base, EdcLinkType::network, " M01 ", "T02 ", " 10.0.0.5:5000", c.typed, true, false);
    // The typed text is streamed so that a failure names the row it came from.
    EXPECT_EQ(edited.timeoutSeconds, c.seconds) << c.typed;
    EXPECT_EQ(edited.merchantId, "M01");
    EXPECT_EQ(edited.terminalId, "T02");
    EXPECT_EQ(edited.deviceAddress, "10.0.0.5:5000");
    EXPECT_EQ(edited.linkType, EdcLinkType::network);
  }
}

// Shared ground for the panel tests. It does not mount anything itself, so a test can change the
// session, the channels or the server's state first and then call mountPanel().
class EdcSettingsPanelTest : public ::testing::Test {
 protected:
  explicit EdcSettingsPanelTest(QSize size = {1280, 720}) : world(size) {}

  // The first callback hands the panel an empty widget where its content would go; the second
  // records the flag reports. The settle lets the load finish, after which `flags` holds its first
  // entry. A test that must act during the load cannot use this helper.
  EdcSettingsPanel* mountPanel() {
    panel = world.harness.mount(new EdcSettingsPanel(
        services, [](EdcSettingsPanel&) { return new QWidget; },
        [this](EdcSettingsPanel::ChannelFlags next) { flags.push_back(std::move(next)); }));
    world.settle();
    return panel;
  }
  // The lookup is dereferenced unchecked, so the id has to be that of a builtin channel.
  PaymentChannel channel(const char* id) { return *PaymentChannel::builtinById(id); }
  void openBolt() {
    panel->editChannel(channel("edc_beam_bolt"));
    world.settle();
  }
  // Looks the panel up again on each call and gives null when none is visible, so openBolt() has
  // to come first.
  BeamBoltPairingPanel* pairing() { return world.visibleOf<BeamBoltPairingPanel>(); }
  // Writes the shop's pending record straight through the API, which lets a test choose its fields
  // without running a charge.
  void savePending(const ordered_json& record) {
    world.terminals.beamApi.savePending(PaymentSettingsWorld::kShop, record);
  }

  PaymentSettingsWorld world;
  // Initialised from `world`, so it must stay declared after it: members are built in declaration
  // order.
  PaymentSettingsServices services = world.services();
  EdcSettingsPanel* panel = nullptr;
  // Oldest report first. Tests use back() for the state after their latest action.
  std::vector<EdcSettingsPanel::ChannelFlags> flags;
};

// Follows one set of configurations out through both of the panel's outlets: the flag map for the
// channel list and the subtitle text.
TEST_F(EdcSettingsPanelTest, FlagsAndSubtitlesFollowTheConfigurations) {
  mountPanel();
  // An ASSERT, since the next check reads flags[0]. Finishing the load counts as one report, even
  // though every terminal is off.
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0],
            (EdcSettingsPanel::ChannelFlags{
                {"edc_scb", false}, {"edc_kbank", false}, {"edc_krungthai", false}, {"edc_beam_bolt", false}}));
  EXPECT_EQ(panel->channelSubtitle(channel("edc_beam_bolt")), "จับคู่ผ่านเซิร์ฟเวอร์");
  // No subtitle means the channel is not one of the panel's terminals. The edc kind alone is not
  // enough: "edc_bolt" on the next line has that kind, yet its id matches no terminal.
  EXPECT_EQ(panel->channelSubtitle(channel("cash")), std::nullopt);
  EXPECT_EQ(panel->channelSubtitle(PaymentChannel{.id = "edc_bolt", .kind = PaymentChannelKind::edc}), std::nullopt);
  // The new flag is reported within the call, so no settle is needed before reading it.
  panel->setChannelEnabled(channel("edc_kbank"), true);
  EXPECT_TRUE(flags.back().at("edc_kbank"));
  // Test mode always reports the channel off.
  panel->editChannel(channel("edc_scb"));
  world.settle();
  // The link type is left as it stands, which is why the subtitle below starts with USB.
  world.type("edc_mid", "M01");
  world.type("edc_tid", "T02");
  world.visible<QCheckBox>("edc_enabled")->setChecked(true);
  world.visible<QCheckBox>("edc_demo")->setChecked(true);
  world.tap("edc_use");
  EXPECT_FALSE(flags.back().at("edc_scb"));
  // The parts are joined in a fixed order: link, MID, TID, then the test-mode mark.
  EXPECT_EQ(panel->channelSubtitle(channel("edc_scb")), "USB · MID M01 · TID T02 · โหมดทดลอง");
  // Applying valid values closes the edit page.
  EXPECT_EQ(world.visibleOf<EdcEditPage>(), nullptr);
}

TEST_F(EdcSettingsPanelTest, NothingMovesWhileLoadingOrForAnotherUser) {
  // The load is answered only once the cloud loop runs.
  panel = world.harness.mount(new EdcSettingsPanel(
      services, [](EdcSettingsPanel&) { return new QWidget; },
      [this](EdcSettingsPanel::ChannelFlags next) { flags.push_back(std::move(next)); }));
  // Settles the widgets but not the cloud loop, which keeps the load unanswered. world.settle()
  // would let it finish.
  world.harness.settle();
  if (panel->loading()) {
    panel->setChannelEnabled(channel("edc_scb"), true);
    panel->editChannel(channel("edc_scb"));
    EXPECT_EQ(world.visibleOf<EdcEditPage>(), nullptr);
  }
  world.settle();
  // Checked after the load has ended, so a switch that was merely queued during loading and
  // applied later would show up here.
  EXPECT_FALSE(panel->configs().at(EdcProvider::scb).enabled);
  // An editor left open while another staff member signs in changes nothing.
  panel->editChannel(channel("edc_scb"));
  world.settle();
  // The sign-in comes after the editor was opened, so the editor still belongs to the earlier
  // staff member.
  world.signIn(StaffRole::admin, "st_2");
  world.visible<QCheckBox>("edc_enabled")->setChecked(true);
  world.tap("edc_use");
  // The refused apply leaves the page open, where a successful one would have closed it.
  EXPECT_NE(world.visibleOf<EdcEditPage>(), nullptr);
  EXPECT_FALSE(panel->configs().at(EdcProvider::scb).enabled);
  EXPECT_FALSE(world.terminals.settle(panel->save()));
}

TEST_F(EdcSettingsPanelTest, SaveNeedsTheSameSignedInShop) {
  world.hub.sessionProvider.set(std::nullopt);
  mountPanel();
  EXPECT_FALSE(world.terminals.settle(panel->save(true)));
  // Takes the first panel off the navigator so that the one mounted next is on top.
  world.harness.navigator().remove(world.harness.navigator().top());
  world.signIn(StaffRole::owner, "st_1", "");
  mountPanel();
  EXPECT_FALSE(world.terminals.settle(panel->save(true)));
  world.settle();
  EXPECT_EQ(world.noticeText(), "ยังไม่ได้เข้าสู่ระบบร้าน");
}

// Flipping a terminal's flag must change that flag alone. Building the channel anew from its
// builtin would put back the standard name and icon.
TEST_F(EdcSettingsPanelTest, ARenamedTerminalChannelKeepsItsNameWhenItsFlagFlips) {
  std::vector<PaymentChannel> channels = PaymentChannel::builtins();
  for (PaymentChannel& c : channels) {
    if (c.id == "edc_kbank") c = c.copyWith({.name = "เครื่องรูดหน้าร้าน", .iconKey = "money"});
  }
  world.useChannels(channels);
  mountPanel();
  panel->setChannelEnabled(channel("edc_kbank"), true);
  EXPECT_TRUE(world.terminals.settle(panel->save(true)));
  world.settle();
  // Compares the whole stored channel. `enabled` is not written out because a PaymentChannel is on
  // by default, which is the state expected here.
  EXPECT_EQ(*world.stored("edc_kbank"),
            (PaymentChannel{
                .id = "edc_kbank", .name = "เครื่องรูดหน้าร้าน", .iconKey = "money", .kind = PaymentChannelKind::edc}));
  EXPECT_EQ(world.noticeText(), "บันทึกการตั้งค่า EDC ของร้านแล้ว");
  // Nothing to align: no second write.
  const size_t writes = world.persisted.size();
  // True means the stored list agrees with the configurations, not that something was written.
  EXPECT_TRUE(world.terminals.settle(panel->save()));
  EXPECT_EQ(world.persisted.size(), writes);
}

// Walks the server's statuses through one open panel. The form shows for a shop that has not
// asked, one told to make changes and one without a status. The unknown "frozen" gets the neutral
// line and no form, so a new server status does not invite a second request.
TEST_F(EdcSettingsPanelTest, OnboardingShowsTheServersStatusAndItsForm) {
  mountPanel();
  openBolt();
  world.harness.savePng("edc_editor_beam_1280x720");
  EXPECT_EQ(world.text("beam_onboarding_status"), "กดตรวจสถานะเพื่อดูขั้นตอนของร้านนี้");
  const struct {
    const char* status;
    const char* line;
    bool form;
  } cases[] = {{"not_requested", "ยังไม่ได้ส่งคำขอเชื่อมต่อ", true},
               {"pending_review", "ส่งคำขอแล้ว · รอตรวจสิทธิ์เจ้าของร้านและบัญชี Beam", false},
               {"changes_requested", "ต้องแก้ไขข้อมูล · ตรวจข้อความจากผู้ดูแลแล้วส่งใหม่", true},
               {"approved_waiting_setup", "ตรวจคำขอแล้ว · รอตั้งค่าบัญชีบนเซิร์ฟเวอร์", false},
               {"test_ready", "พร้อมจับคู่เพื่อทดสอบ · ยังไม่รับเงินจริง", false},
               {"ready", "เปิดสิทธิ์ใช้งานแล้ว · จับคู่และตรวจเครื่องก่อนรับชำระ", false},
               {"frozen", "กดตรวจสถานะเพื่อดูขั้นตอนของร้านนี้", false},
               {nullptr, "กดตรวจสถานะเพื่อดูขั้นตอนของร้านนี้", true}};
  for (const auto& c : cases) {
    ordered_json body = {{"reviewNote", "ตรวจแล้ว"}};
    // The last row leaves the key out altogether instead of sending a null status.
    if (c.status) body["status"] = c.status;
    world.terminals.beamFunction.panelReplies["onboarding_status"] = {.body = body};
    world.tap("beam_check_status");
    // A null char pointer must not be streamed, hence the "none" text for the row without a
    // status.
    EXPECT_EQ(world.text("beam_onboarding_status"), c.line) << (c.status ? c.status : "none");
    EXPECT_EQ(world.visible<QWidget>("beam_submit_request") != nullptr, c.form) << (c.status ? c.status : "none");
    EXPECT_EQ(world.text("beam_review_note"), "ตรวจแล้ว");
    // The default user may send the request, so the line meant for other staff stays hidden even
    // in the rows where the form is gone.
    EXPECT_EQ(world.visible<QWidget>("beam_request_staff_line"), nullptr);
  }
}

TEST_F(EdcSettingsPanelTest, TheRequestIsCheckedBeforeAnythingIsSent) {
  mountPanel();
  openBolt();
  world.tap("beam_copy_sign_up");
  EXPECT_EQ(world.copied, std::vector<std::string>{"https://beam.example/sign-up"});
  EXPECT_EQ(world.noticeText(), "คัดลอกลิงก์สมัคร Beam แล้ว");
  world.type("beam_contact_name", "แก้ว");
  // Nine digits, ten digits that do not start with 0, and ten characters of which one is a hyphen.
  // The last shows that the length of the text is not what counts.
  for (const char* phone : {"081234567", "1812345678", "081-234567"}) {
    world.type("beam_contact_phone", phone);
    world.visible<QCheckBox>("beam_consent")->setChecked(true);
    world.tap("beam_submit_request");
    EXPECT_EQ(world.text("beam_contact_phone_error"), "กรอกเบอร์ 10 หลักขึ้นต้นด้วย 0") << phone;
    EXPECT_EQ(world.text("beam_onboarding_error"), "กรอกข้อมูลให้ครบและยอมรับการส่งคำขอ");
  }
  world.type("beam_contact_phone", "0812345678");
  // With the phone now valid, missing consent alone still has to stop the request with the same
  // general message.
  world.visible<QCheckBox>("beam_consent")->setChecked(false);
  world.tap("beam_submit_request");
  EXPECT_EQ(world.text("beam_onboarding_error"), "กรอกข้อมูลให้ครบและยอมรับการส่งคำขอ");
  // Covers all four refused taps above: not one of them reached the server.
  EXPECT_TRUE(world.terminals.beamFunction.bodies("onboarding_request").empty());
  world.visible<QCheckBox>("beam_consent")->setChecked(true);
  world.terminals.beamFunction.panelReplies["onboarding_request"] = {.body = {{"status", "pending_review"}}};
  world.tap("beam_submit_request");
  const auto sent = world.terminals.beamFunction.bodies("onboarding_request");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value("shopName", ""), "TAMBERLO");
  EXPECT_EQ(sent[0].value("contactPhone", ""), "0812345678");
  // The fallback "x" differs from the expected value, so a body without this key fails. The form
  // sends merchantId even when it was left blank.
  EXPECT_EQ(sent[0].value("merchantId", "x"), "");
  EXPECT_TRUE(sent[0].value("consent", false));
  // The reply to the request moves the panel on just as a status check would: pending_review takes
  // the form away.
  EXPECT_EQ(world.visible<QWidget>("beam_submit_request"), nullptr);
  // The ID token goes in the header only, never into what the panel shows.
  EXPECT_FALSE(world.text("beam_onboarding_error").contains(QString::fromStdString(world.terminals.idToken)));
}

TEST_F(EdcSettingsPanelTest, ACashierSeesNoFormAndFailuresEndInTheErrorLine) {
  world.signIn(StaffRole::cashier, "st_3");
  mountPanel();
  openBolt();
  EXPECT_EQ(world.visible<QWidget>("beam_submit_request"), nullptr);
  EXPECT_EQ(world.text("beam_request_staff_line"), "ให้เจ้าของร้านหรือผู้จัดการส่งคำขอเชื่อมต่อ");
  // The server's own message is shown behind "StateError: ", so staff read why the call was
  // refused.
  world.terminals.beamFunction.panelReplies["onboarding_status"] = {.status = 403, .body = {{"message", "ไม่มีสิทธิ์ร้านนี้"}}};
  world.tap("beam_check_status");
  EXPECT_EQ(world.text("beam_onboarding_error"), "StateError: ไม่มีสิทธิ์ร้านนี้");
  // No answer within 55 s: the call gives up.
  world.terminals.beamFunction.holdReplies = true;
  // With replies held, only the scheduler moves time. The button stays disabled at 54 s and comes
  // back at 54 + 1 = 55 s, so a second check cannot start while one is running.
  world.tap("beam_check_status");
  EXPECT_FALSE(world.visible<QPushButton>("beam_check_status")->isEnabled());
  world.terminals.scheduler.advance(std::chrono::seconds(54));
  world.settle();
  EXPECT_FALSE(world.visible<QPushButton>("beam_check_status")->isEnabled());
  world.terminals.scheduler.advance(std::chrono::seconds(1));
  world.settle();
  EXPECT_TRUE(world.visible<QPushButton>("beam_check_status")->isEnabled());
  EXPECT_TRUE(world.text("beam_onboarding_error").startsWith("TimeoutError"))
      << world.text("beam_onboarding_error").toStdString();
  // Neither failure gave a status, so the line still shows its opening prompt.
  EXPECT_EQ(world.text("beam_onboarding_status"), "กดตรวจสถานะเพื่อดูขั้นตอนของร้านนี้");
}

// The rows fix which field wins when several are present. "recorded" turns an approved payment
// from a warning into a success, "pending" outranks "paired", and testMode decides between
// Playground and Production.
TEST_F(EdcSettingsPanelTest, PairingMessagesFollowTheReplyRows) {
  const struct {
    ordered_json result;
    const char* message;
  } rows[] = {
      {{{"recorded", true}, {"status", "approved"}}, "แจ้งบิลที่บันทึกแล้วสำเร็จ"},
      {{{"status", "approved"}}, "รายการรับเงินแล้ว ห้ามยกเลิกเฉพาะใน POS ต้องตรวจบิล/คืนเงินใน Lighthouse"},
      {{{"status", "pending"}, {"paired", true}}, "ยังมีรายการค้าง/กำลังชำระ ห้ามรับเงินซ้ำ"},
      {{{"status", "cancelled"}}, "ยกเลิกยอดแล้ว รอเครื่องพร้อม 5 วินาทีก่อนสร้างยอดใหม่"},
      {{{"paired", true}, {"testMode", true}, {"deviceId", "B-7"}}, "จับคู่แล้ว · Playground (ไม่ปิดบิลจริง) · เครื่อง B-7"},
      {{{"paired", true}, {"deviceId", "B-7"}}, "จับคู่แล้ว · Production · เครื่อง B-7"},
      {{{"paired", false}}, "ยังไม่พร้อม"},
  };
  // resultMessage() is called on the class, so no panel is mounted; the dumped reply identifies a
  // failing row.
  for (const auto& row : rows)
    EXPECT_EQ(BeamBoltPairingPanel::resultMessage(row.result), row.message) << row.result.dump();
}

TEST_F(EdcSettingsPanelTest, PairingSendsTheCodeAndRepairsOnlyWhatTheRecordAllows) {
  mountPanel();
  openBolt();
  EXPECT_EQ(pairing()->message(), "จับคู่ผ่านเซิร์ฟเวอร์ Beam · API Key เก็บบนเซิร์ฟเวอร์เท่านั้น");
  // The " 12345" typed below fills exactly these six characters with its leading space, so nothing
  // is cut off before the code is trimmed to "12345" for sending.
  EXPECT_EQ(world.visible<QLineEdit>("beam_pairing_code")->maxLength(), 6);
  // A failed pairing keeps the code for a retry; a good one empties it.
  world.terminals.beamFunction.panelReplies["pair"] = {.status = 400, .body = {{"message", "รหัสหมดอายุ"}}};
  world.type("beam_pairing_code", " 12345");
  world.tap("beam_pairing_pair");
  EXPECT_EQ(pairing()->message(), "StateError: รหัสหมดอายุ");
  EXPECT_EQ(world.visible<QLineEdit>("beam_pairing_code")->text(), " 12345");
  world.terminals.beamFunction.panelReplies["pair"] = {.body = {{"paired", true}, {"deviceId", "B-7"}}};
  world.tap("beam_pairing_pair");
  EXPECT_EQ(world.terminals.beamFunction.bodies("pair").back().value("pairingCode", ""), "12345");
  EXPECT_EQ(pairing()->message(), "จับคู่แล้ว · Production · เครื่อง B-7");
  EXPECT_EQ(world.visible<QLineEdit>("beam_pairing_code")->text(), "");
  world.terminals.beamFunction.panelReplies["connection"] = {.body = {{"status", "pending"}, {"paired", true}}};
  world.tap("beam_pairing_connection");
  EXPECT_EQ(pairing()->message(), "ยังมีรายการค้าง/กำลังชำระ ห้ามรับเงินซ้ำ");

  // Counted after the real calls. The three refused taps that follow must be stopped in the panel
  // and leave this number unchanged.
  const size_t sent = world.terminals.beamFunction.requests().size();
  world.tap("beam_pairing_cancel");
  EXPECT_EQ(pairing()->message(), "StateError: ยังไม่ทราบเลขรายการ ตรวจใน Lighthouse ก่อน");
  world.tap("beam_pairing_ack");
  EXPECT_EQ(pairing()->message(), "StateError: ต้องตรวจว่ามีบิลบันทึกแล้วก่อน ห้ามล้างรายการรับเงินค้าง");
  // An attempt id alone is still refused. The record needs a receipt number before it may be
  // acknowledged, as the next test shows.
  savePending({{"attemptId", "att-1"}});
  world.tap("beam_pairing_ack");
  EXPECT_EQ(pairing()->message(), "StateError: ต้องตรวจว่ามีบิลบันทึกแล้วก่อน ห้ามล้างรายการรับเงินค้าง");
  EXPECT_EQ(world.terminals.beamFunction.requests().size(), sent);
}

// An approved payment has taken the customer's money, so the local record must outlive a cancel.
// It goes only once it names a receipt and is acknowledged.
TEST_F(EdcSettingsPanelTest, AnApprovedChargesCancelChangesNothingHere) {
  world.terminals.beamFunction.firstStatus = "approved";
  // Creates the charge on the server side first, already approved, so the cancel has reference R-1
  // to find.
  world.terminals.settle(world.terminals.beamApi.call("create", PaymentSettingsWorld::kShop, {{"reference", "R-1"}}));
  savePending({{"attemptId", "att-1"}, {"reference", "R-1"}});
  mountPanel();
  openBolt();
  world.tap("beam_pairing_cancel");
  EXPECT_EQ(pairing()->message(), "รายการรับเงินแล้ว ห้ามยกเลิกเฉพาะใน POS ต้องตรวจบิล/คืนเงินใน Lighthouse");
  // The record is still there: without it the till would lose track of a payment that no bill
  // accounts for yet.
  EXPECT_TRUE(world.terminals.settle(world.terminals.beamApi.pending(PaymentSettingsWorld::kShop)).has_value());
  // Recorded on a bill: the ack goes through and the record is gone.
  savePending({{"attemptId", "att-1"}, {"reference", "R-1"}, {"receiptNo", "A-0001"}});
  world.tap("beam_pairing_ack");
  EXPECT_EQ(pairing()->message(), "แจ้งบิลที่บันทึกแล้วสำเร็จ");
  // Both ends are checked: the server's attempt is marked, and on the next line the local record
  // is gone.
  EXPECT_TRUE(world.terminals.beamFunction.attempt("R-1").acknowledged);
  EXPECT_FALSE(world.terminals.settle(world.terminals.beamApi.pending(PaymentSettingsWorld::kShop)).has_value());
}

// Reuses the helpers at phone size. The size has to go through the constructor because the world
// is built from it.
class EdcSettingsPanelPhoneTest : public EdcSettingsPanelTest {
 protected:
  EdcSettingsPanelPhoneTest() : EdcSettingsPanelTest({390, 844}) {}
};

// Saves two pictures and makes no expectation about them; it fails only if the steps themselves
// break.
TEST_F(EdcSettingsPanelPhoneTest, BoltEditorLayout) {
  mountPanel();
  openBolt();
  world.harness.savePng("edc_editor_beam_390x844");
  auto* scroll = world.visibleOf<EdcEditPage>()->findChild<QScrollArea*>();
  // Multiplies before dividing to stay in whole numbers: a maximum of 900 scrolls to 600, which
  // brings the lower panels into the second picture.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() * 2 / 3);
  world.settle();
  world.harness.savePng("edc_editor_beam_panels_390x844");
}

}  // namespace
}  // namespace tamberlo::testing
