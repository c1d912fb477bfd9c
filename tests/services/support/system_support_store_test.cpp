/*
 * Runs the support ticket store against an embedded cloud, in-memory preferences and a loop that
 * moves only when a test drives it. A typical test loads a shop, starts a submit or a track,
 * settles the returned future and then compares what the store lists with its error text, the
 * saved history or the cloud document. The load has to come first, because submit and track take
 * no shop of their own. A second client on the same cloud plays the staff: faults are set on the
 * device's client alone, so the staff can still read and write while the device is cut off.
 */
#include "services/support/system_support_store.hpp"

#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/support/support_tickets.hpp"
#include "tests/support/fence_world.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

constexpr const char* kSupportShop = "0861234567";
constexpr const char* kOtherSupportShop = "0897654321";

// Passes the limits as it stands, so a test can break one field at a time. The spaces around the
// contact and the title are deliberate: the submit test expects them trimmed.
SupportTicketInput aTicket() {
  return {.category = "printer",
          .contact = " 081-234-5678 ",
          .detail = "พิมพ์ใบเสร็จไม่ออก",
          .platform = "windows",
          .storeName = "ร้านป้าแดง",
          .title = "  เครื่องพิมพ์ไม่ทำงาน  "};
}

// One device's support store over the embedded cloud, and the support
// staff's own client on the same cloud.
struct SupportWorld {
  SupportWorld() {
    int next = 0;
    // Each call fills its bytes with the next counter value: a first request for 32 bytes gives 32
    // times 0x01, the second 32 times 0x02. Keys built from them are repeatable, yet differ from
    // one ticket to the next.
    random = [next](size_t n) mutable { return Bytes(n, static_cast<uint8_t>(++next)); };
  }

  // Hands back the future instead of its value, so that a failure stays inside it for the caller
  // to inspect.
  template <class T>
  Future<T> settle(Future<T> future) {
    testing::advanceWithWorkers(loop, std::chrono::milliseconds(100), 400, [&future] { return future.isDone(); });
    // Runs what the completion itself queued, such as watch updates, so that checks after settle
    // see the store at rest.
    loop.runUntilIdle();
    return future;
  }
  // Turns the outcome into text, so a test can compare messages directly. "no failure" means only
  // that the future holds no error.
  template <class T>
  std::string failureOf(Future<T> future) {
    settle(future);
    if (!future.hasError()) return "no failure";
    try {
      future.get();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "unknown";
  }
  ordered_json ticket(size_t index = 0) const { return store.items().at(index); }
  // Reads through the staff's client with ReadSource::Server, so the answer is what the cloud
  // holds and not what the device believes it sent. A missing document gives nullopt.
  std::optional<CloudMap> cloudTicket(const std::string& key) {
    auto read = settle(staff.documents().get(DocumentPath("systemSupportTickets/" + key), ReadSource::Server));
    if (!read.get().exists) return std::nullopt;
    return read.get().data;
  }

  // Members are built in this order and destroyed in reverse. The loop must precede the cloud
  // store, the cloud store its clients, and the ticket store stays last because it is handed
  // nearly everything above it.
  TempFolder temp;
  ManualScheduler loop;
  FixedClock clock{DateTime::utc(2026, 3, 2, 3, 15, 0)};
  EmbeddedCloudStore cloudStore{loop};
  EmbeddedCloudClient client{cloudStore};
  EmbeddedCloudClient staff{cloudStore};
  MemoryPreferences prefs;
  testing::FenceWorld fences{temp.path()};
  FirestoreSupportCloud cloud{client.documents()};
  // Still empty while the store below is being built, as the constructor body fills it afterwards.
  // The store therefore gets a lambda that looks this member up on each call; passing the function
  // itself would copy the empty one. That lambda holds this, so a SupportWorld must stay where it
  // was built.
  std::function<Bytes(size_t)> random;
  SystemSupportStore store{{.preferences = prefs,
                            .fence = fences.fence,
                            .scope = fences.scope,
                            .cloud = cloud,
                            .scheduler = loop,
                            .clock = clock,
                            .random = [this](size_t n) { return random(n); }}};
};

// A key is 32 random bytes written as 64 lowercase hex digits: 0xAB repeated gives "ab" 32 times.
// Uppercase digits and a length of 63 are both refused.
TEST(SupportTickets, KeysAndCategories) {
  const std::string key = newSupportKey([](size_t n) { return Bytes(n, 0xAB); });
  std::string expected;
  for (int i = 0; i < 32; ++i) expected += "ab";
  EXPECT_EQ(key, expected);
  EXPECT_TRUE(validSupportKey(key));
  EXPECT_FALSE(validSupportKey(std::string(64, 'A')));
  EXPECT_FALSE(validSupportKey(std::string(63, 'a')));
  EXPECT_EQ(supportCategories().size(), 6u);
}

TEST(SystemSupportStore, SubmitsATicketThatTheCloudConfirms) {
  SupportWorld world;
  world.settle(world.store.load(kSupportShop));
  auto key = world.settle(world.store.submit(aTicket()));
  ASSERT_FALSE(key.hasError());
  const ordered_json ticket = world.ticket();
  EXPECT_EQ(ticket["key"], key.get());
  EXPECT_EQ(ticket["pending"], false);
  EXPECT_EQ(ticket["title"], "เครื่องพิมพ์ไม่ทำงาน");
  EXPECT_EQ(ticket["contact"], "081-234-5678");
  EXPECT_EQ(ticket["status"], "open");
  // The version comes from the build settings; the ticket input has no such field.
  EXPECT_EQ(ticket["version"], buildSettings().versionText());
  EXPECT_FALSE(world.store.error());
  const auto document = world.cloudTicket(key.get());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->at("createdAt").type(), CloudValue::Type::Timestamp);
  // The pending flag belongs to the device: it is kept in the local history, an object keyed by
  // ticket key, and is not sent to the cloud.
  EXPECT_FALSE(document->contains("pending"));
  const auto history = ordered_json::parse(*world.prefs.getString("tamberlo_support_v1_" + std::string(kSupportShop)));
  EXPECT_EQ(history[key.get()]["pending"], false);
}

TEST(SystemSupportStore, RefusesTicketsThatBreakTheLimits) {
  struct Case {
    const char* name;
    std::function<void(SupportTicketInput&)> change;
  };
  const Case cases[] = {
      {"title of 121", [](SupportTicketInput& t) { t.title = " " + std::string(121, 'x') + " "; }},
      {"empty detail", [](SupportTicketInput& t) { t.detail = "   "; }},
      {"contact of 161", [](SupportTicketInput& t) { t.contact = std::string(161, '1'); }},
      {"unknown category", [](SupportTicketInput& t) { t.category = "billing"; }},
  };
  // A fresh world for each case, so an empty list proves that this very ticket was not kept. The
  // message is the same for all, hence the case name in the output.
  for (const Case& c : cases) {
    SupportWorld world;
    world.settle(world.store.load(kSupportShop));
    SupportTicketInput input = aTicket();
    c.change(input);
    EXPECT_EQ(world.failureOf(world.store.submit(input)), "ข้อมูลเคสไม่ถูกต้อง") << c.name;
    EXPECT_TRUE(world.store.items().empty()) << c.name;
  }
  SupportWorld world;
  world.settle(world.store.load(kSupportShop));
  SupportTicketInput longest = aTicket();
  // The limit applies after trimming: 120 letters with four spaces are 124 characters and still
  // pass, while the 121 letters above fail.
  longest.title = "  " + std::string(120, 'x') + "  ";
  EXPECT_EQ(world.failureOf(world.store.submit(longest)), "no failure");
}

TEST(SystemSupportStore, DemoAndDeviceOnlyShopsAreRefused) {
  SupportWorld demo;
  demo.settle(demo.store.load("0812345678"));
  EXPECT_EQ(demo.failureOf(demo.store.submit(aTicket())),
            "ร้านเดโม่ทดลองขายและดูรายงานได้ แต่ไม่เชื่อมบริการภายนอก ไม่รับเงินจริง และไม่ส่งข้อมูลให้ผู้อื่น");
  SupportWorld local;
  // Marks the shop as living on this device only. It has to happen before the load and the calls
  // that are to be refused.
  local.settle(local.fences.scope.installForNewAccount(kSupportShop));
  local.settle(local.store.load(kSupportShop));
  EXPECT_EQ(local.failureOf(local.store.submit(aTicket())), "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์");
  // The key is well formed, so the refusal comes from the shop's state and not from the key check.
  EXPECT_EQ(local.failureOf(local.store.track(std::string(64, 'a'))),
            "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์");
}

TEST(SystemSupportStore, TicketsSentOfflineStayPendingUntilTheNextTry) {
  SupportWorld world;
  world.settle(world.store.load(kSupportShop));
  world.client.faults().setOffline(true);
  auto key = world.settle(world.store.submit(aTicket()));
  // Being offline does not fail the submit: the caller still gets the key, the ticket is kept as
  // pending, and the trouble shows in error().
  ASSERT_FALSE(key.hasError());
  EXPECT_EQ(world.ticket()["pending"], true);
  EXPECT_EQ(world.store.error(), "เคสเก็บในเครื่องแล้ว แต่ยังส่งไม่สำเร็จ กดส่งซ้ำเมื่อออนไลน์");
  world.client.faults().setOffline(false);
  // Loading the same shop again sends its pending tickets and clears the earlier error.
  world.settle(world.store.load(kSupportShop));
  EXPECT_EQ(world.ticket()["pending"], false);
  EXPECT_FALSE(world.store.error());
}

// The first answer is lost (the create lands after its time-out); the staff
// answer the ticket before the re-send, which must leave their answer.
TEST(SystemSupportStore, AResendAfterALostAnswerNeverOverwritesTheStaffsChange) {
  SupportWorld world;
  world.settle(world.store.load(kSupportShop));
  // Two, in case the ticket's watch opens first.
  world.client.faults().completeLateNext(2, std::chrono::seconds(20));
  auto key = world.settle(world.store.submit(aTicket()));
  ASSERT_FALSE(key.hasError());
  EXPECT_EQ(world.ticket()["pending"], true);
  // Gives the delayed create time to land. The staff's update below needs an existing document,
  // which the next line checks.
  world.settle(delayFor(world.loop, std::chrono::seconds(10)));
  ASSERT_TRUE(world.cloudTicket(key.get()));
  const DocumentPath path("systemSupportTickets/" + key.get());
  world.settle(world.staff.documents().update(path, {{"status", "answered"}, {"adminReply", "เปลี่ยนสายแล้วครับ"}}));
  // The device still holds its own pending copy with the status "open". The retry must find the
  // ticket already in the cloud, take over the staff's status and reply, and clear pending without
  // writing its copy over them.
  world.settle(world.store.retryPending());
  EXPECT_EQ(world.cloudTicket(key.get())->at("status"), CloudValue("answered"));
  EXPECT_EQ(world.ticket()["status"], "answered");
  EXPECT_EQ(world.ticket()["adminReply"], "เปลี่ยนสายแล้วครับ");
  EXPECT_EQ(world.ticket()["pending"], false);
}

TEST(SystemSupportStore, TracksATicketOfThisShopByItsKey) {
  SupportWorld other;
  other.settle(other.store.load(kSupportShop));
  const std::string key = other.settle(other.store.submit(aTicket())).get();
  SupportWorld world;
  // Both devices share one cloud here: the second device reads the first's.
  FirestoreSupportCloud sharedCloud(other.client.documents());
  // This store has the preferences, fence and scope of one world but the cloud and loop of the
  // other, so it must be settled through other; driving world's loop would not move it.
  SystemSupportStore second({.preferences = world.prefs,
                             .fence = world.fences.fence,
                             .scope = world.fences.scope,
                             .cloud = sharedCloud,
                             .scheduler = other.loop,
                             .clock = world.clock,
                             .random = world.random});
  other.settle(second.load(kSupportShop));
  // A malformed key gets its own message, a well-formed but unknown one is reported as not found,
  // and spaces around a pasted key are trimmed.
  EXPECT_EQ(other.failureOf(second.track(std::string(64, 'A'))), "รหัสติดตามไม่ถูกต้อง");
  EXPECT_EQ(other.failureOf(second.track(std::string(64, 'c'))), "ไม่พบเคสของร้านนี้");
  EXPECT_EQ(other.failureOf(second.track("  " + key + " ")), "no failure");
  ASSERT_EQ(second.items().size(), 1u);
  EXPECT_EQ(second.items()[0]["key"], key);
  // A ticket of another shop is not this shop's.
  other.settle(second.load(kOtherSupportShop));
  EXPECT_EQ(other.failureOf(second.track(key)), "ไม่พบเคสของร้านนี้");
  // The staff's answer reaches the tracking device through its watch.
  other.settle(second.load(kSupportShop));
  EXPECT_EQ(other.failureOf(second.track(key)), "no failure");
  other.settle(other.staff.documents().update(DocumentPath("systemSupportTickets/" + key), {{"status", "closed"}}));
  // No call is made on the store between the staff's update and the check, so the new status can
  // only have come through the watch.
  other.loop.runUntilIdle();
  EXPECT_EQ(second.items()[0]["status"], "closed");
}

TEST(SystemSupportStore, LoadKeepsOnlyThisShopsWellKeyedEntries) {
  SupportWorld world;
  const std::string good(64, 'd');
  // One entry passes; the others fail on key length, on shop and on uppercase digits. The good
  // entry has no "key" field, so the key it shows is taken from its place in the history.
  ordered_json history = {{good, {{"storeId", kSupportShop}, {"title", "a"}, {"pending", false}}},
                          {"short", {{"storeId", kSupportShop}}},
                          {std::string(64, 'e'), {{"storeId", kOtherSupportShop}}},
                          {std::string(64, 'F'), {{"storeId", kSupportShop}}}};
  world.prefs.setString("tamberlo_support_v1_" + std::string(kSupportShop), history.dump());
  world.settle(world.store.load(kSupportShop));
  ASSERT_EQ(world.store.items().size(), 1u);
  EXPECT_EQ(world.ticket()["key"], good);
  // Broken JSON does not make the load throw here: it sets error() and empties the list, dropping
  // the entry loaded just before.
  world.prefs.setString("tamberlo_support_v1_" + std::string(kSupportShop), "{");
  world.settle(world.store.load(kSupportShop));
  EXPECT_EQ(world.store.error(), "อ่านประวัติในเครื่องไม่สำเร็จ");
  EXPECT_TRUE(world.store.items().empty());
}

TEST(SystemSupportStore, SwitchingShopsDuringASendLeavesTheNewShopsErrorAlone) {
  SupportWorld world;
  world.settle(world.store.load(kSupportShop));
  world.client.faults().hangNext(2);
  auto submitted = world.store.submit(aTicket());
  // Gets the send under way before the shop changes, so that its end arrives while the other shop
  // is loaded.
  world.loop.runUntilIdle();
  world.settle(world.store.load(kOtherSupportShop));
  world.settle(submitted);
  EXPECT_FALSE(world.store.error());
  EXPECT_TRUE(world.store.items().empty());
}

}  // namespace
}  // namespace tamberlo
