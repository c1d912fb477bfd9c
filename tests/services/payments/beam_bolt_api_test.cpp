/*
 * Exercises BeamBoltApi, which keeps one unfinished Bolt+ payment per shop in the preferences and
 * sends operations to the payment function, here replaced by a fake that stores each request. A
 * test creates a record through a full terminal charge or by savePending, then moves it on with
 * markRecorded, acknowledge or cancel, and checks both the stored record and the request bodies.
 * world.settle runs a future to its value, while world.failure gives its error text. Several tests
 * also check that a refusal comes before any request leaves the device.
 */
#include "services/payments/beam_bolt_api.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "services/payments/beam_bolt_terminal.hpp"
#include "tests/support/card_terminal_world.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using testing::CardTerminalWorld;
using namespace std::chrono_literals;

constexpr const char* kShop = CardTerminalWorld::kShop;
constexpr const char* kOtherShop = "0893334444";

class BeamBoltApiTest : public ::testing::Test {
 protected:
  void SetUp() override { world.signIn(); }

  // Makes the fake answer create with a final approval, so the charge ends without polling. The
  // setting stays in force for later charges in the same test, and the approved record stays
  // stored until it is acknowledged or dropped.
  EdcChargeResult approvedCharge(const std::string& shop, const std::string& bill = "bill-1") {
    world.beamFunction.firstStatus = "approved";
    return world.settle(terminal.charge({150.0, bill, shop}, config));
  }

  // Members are built from top to bottom: the world takes prefs, and the terminal takes parts of
  // the world. Keep this order, or a constructor would get an object that does not exist yet.
  MemoryPreferences prefs;
  CardTerminalWorld world{prefs};
  BeamBoltTerminal terminal{world.beamApi, world.scheduler, world.clock};
  EdcTerminalConfig config = EdcTerminalConfig::defaults(EdcProvider::beamBolt).copyWith({.enabled = true});
};

TEST_F(BeamBoltApiTest, RecordedPaymentRefusesNewChargesUntilAcknowledged) {
  ASSERT_TRUE(approvedCharge(kShop).isApproved());
  world.settle(world.beamApi.markRecorded(kShop, "R0001"));
  EXPECT_EQ(world.settle(world.beamApi.pending(kShop)).value().at("receiptNo"), "R0001");

  // Counting the requests before the second charge lets the test prove that the refusal is local.
  // It arrives as an ordinary result with a message, not as a failed future, so settle is used
  // here rather than failure.
  const size_t sent = world.beamFunction.requests().size();
  EXPECT_EQ(world.settle(terminal.charge({150.0, "bill-1", kShop}, config)).meta.message,
            "รายการ Bolt+ นี้บันทึกบิลแล้ว แต่ยังรอแจ้งเซิร์ฟเวอร์ ห้ามเรียกเก็บซ้ำ");
  EXPECT_EQ(world.beamFunction.requests().size(), sent);

  // Acknowledging sends one ack with the stored attempt id and then drops the local record, which
  // frees the shop for its next charge.
  world.settle(world.beamApi.acknowledge(kShop));
  const auto acks = world.beamFunction.bodies("ack");
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0]["attemptId"], "att-1");
  EXPECT_TRUE(world.beamFunction.attempt().acknowledged);
  EXPECT_FALSE(world.settle(world.beamApi.pending(kShop)));

  // The next payment is a new one.
  ASSERT_TRUE(approvedCharge(kShop, "bill-2").isApproved());
  // The first create belongs to bill-1 and the last to bill-2. A reused reference would tie the
  // new sale to the attempt that is already paid.
  const auto creates = world.beamFunction.bodies("create");
  EXPECT_NE(creates.back()["reference"], creates.front()["reference"]);
}

// No record is stored for the shop here, so each operation fails with its own message and the
// function is never contacted.
TEST_F(BeamBoltApiTest, RecordOperationsNeedWhatTheyActOn) {
  EXPECT_EQ(world.failure(world.beamApi.markRecorded(kShop, "R1")), "ไม่พบรายการ Bolt+ ที่บันทึกบิล");
  EXPECT_EQ(world.failure(world.beamApi.acknowledge(kShop)), "ไม่พบเลขรายการ Bolt+");
  EXPECT_EQ(world.failure(world.beamApi.cancel(kShop)), "ยังไม่ทราบเลขรายการ ตรวจใน Lighthouse ก่อน");
  EXPECT_TRUE(world.beamFunction.requests().empty());
}

TEST_F(BeamBoltApiTest, CancelDropsTheRecordOnlyOnceConfirmed) {
  // The record is first saved as it looks before the create reply, then again with att-1, the id
  // the fake gives its first attempt. Cancel needs that id to name the attempt.
  world.beamApi.savePending(kShop, {{"amount", 100}, {"reference", "POS-x"}, {"billReference", "b"}});
  world.settle(world.beamApi.call("create", kShop, {{"amount", 100}, {"reference", "POS-x"}, {"timeoutSeconds", 120}}));
  world.beamApi.savePending(kShop,
                            {{"amount", 100}, {"reference", "POS-x"}, {"billReference", "b"}, {"attemptId", "att-1"}});

  // An unconfirmed cancel is not an error: it returns the status pending. The record must survive
  // it, because the customer could still pay on the terminal.
  world.beamFunction.cancelConfirms = false;
  EXPECT_EQ(world.settle(world.beamApi.cancel(kShop))["status"], "pending");
  EXPECT_TRUE(world.settle(world.beamApi.pending(kShop)));
  world.beamFunction.cancelConfirms = true;
  EXPECT_EQ(world.settle(world.beamApi.cancel(kShop))["status"], "cancelled");
  EXPECT_FALSE(world.settle(world.beamApi.pending(kShop)));
}

TEST_F(BeamBoltApiTest, TwoShopsKeepSeparateRecordsAndShareOneTerminalId) {
  ASSERT_TRUE(approvedCharge(kShop).isApproved());
  ASSERT_TRUE(approvedCharge(kOtherShop).isApproved());
  const auto mine = world.settle(world.beamApi.pending(kShop)).value();
  const auto theirs = world.settle(world.beamApi.pending(kOtherShop)).value();
  EXPECT_NE(mine["reference"], theirs["reference"]);
  // The shop id is part of the preference key, so one shop's open payment neither blocks nor
  // overwrites another's.
  EXPECT_TRUE(prefs.containsKey(std::string(pref_keys::kBeamPendingPrefix) + kShop));
  EXPECT_TRUE(prefs.containsKey(std::string(pref_keys::kBeamPendingPrefix) + kOtherShop));

  const auto creates = world.beamFunction.bodies("create");
  ASSERT_EQ(creates.size(), 2u);
  // The terminal id belongs to the device and not to the shop. It is stored once under its own key
  // and has 36 characters, the length of a hyphenated UUID.
  EXPECT_EQ(creates[0]["terminalId"], creates[1]["terminalId"]);
  const std::string id = creates[0]["terminalId"];
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(prefs.getString(pref_keys::kBeamTerminal), id);
}

TEST_F(BeamBoltApiTest, CallRefusesBeforeAnyRequest) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string storeId;
    std::string message;
  };
  // All cases run in one world, so the effect of each arrange step carries over to the next case.
  // Signing out comes last, which leaves the demo shop to be refused while an account is still
  // signed in.
  const Case cases[] = {
      {"demo shop", [] {}, "0812345678", "ร้านเดโม่ทดลองขายและดูรายงานได้ แต่ไม่เชื่อมบริการภายนอก ไม่รับเงินจริง และไม่ส่งข้อมูลให้ผู้อื่น"},
      {"shop kept on this device only", [this] { world.settle(world.scope.installForNewAccount("0895556666")); },
       "0895556666", "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์"},
      {"nobody signed in", [this] { world.settle(world.cloudClient.auth().signOut()); }, kShop,
       "ต้องเข้าสู่บัญชี Google/Apple ที่ได้รับสิทธิ์ Beam ของร้านก่อน"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ(world.failure(world.beamApi.call("connection", c.storeId, ordered_json::object())), c.message);
    EXPECT_TRUE(world.beamFunction.requests().empty());
  }
}

TEST_F(BeamBoltApiTest, ErrorRepliesCarryTheFunctionsMessage) {
  // An attempt the function does not know answers 404 with its message.
  EXPECT_EQ(world.failure(world.beamApi.call("status", kShop, {{"attemptId", "nope"}})), "ไม่พบรายการนี้");
  // Creates att-1 so that the unknown operation below acts on an attempt that exists. Its error
  // then cannot be the unknown-attempt reply checked above.
  world.settle(world.beamApi.call("create", kShop, {{"amount", 1}, {"reference", "POS-1"}}));
  EXPECT_EQ(world.failure(world.beamApi.call("bogus", kShop, {{"attemptId", "att-1"}})), "ติดต่อ Beam ไม่สำเร็จ");
}

TEST_F(BeamBoltApiTest, OwnFieldsNamingTheReservedKeysKeepTheirPlace) {
  world.beamFunction.firstStatus = "approved";
  // ordered_json keeps insertion order, and assigning to an existing key changes its value but not
  // its place. The caller's storeId therefore stays first while its value becomes the real shop,
  // and only operation and terminalId are appended.
  world.settle(world.beamApi.call("create", kShop, {{"storeId", "spoofed"}, {"amount", 1}, {"reference", "POS-1"}}));
  const ordered_json body = world.beamFunction.bodies("create").at(0);
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"storeId", "amount", "reference", "operation", "terminalId"}));
  EXPECT_EQ(body["storeId"], kShop);
}

TEST_F(BeamBoltApiTest, AFailedRecordWriteSendsNothing) {
  // The record has to be on the device before create is sent. Otherwise a lost reply would leave a
  // charge whose reference nobody knows, so a failed write fails the whole charge.
  prefs.failWrites(true);
  auto charge = terminal.charge({150.0, "bill-1", kShop}, config);
  EXPECT_EQ(world.failure(charge), "บันทึกรายการ Bolt+ ไม่สำเร็จ ห้ามสร้างยอดใหม่");
  EXPECT_TRUE(world.beamFunction.requests().empty());
}

}  // namespace
}  // namespace tamberlo
