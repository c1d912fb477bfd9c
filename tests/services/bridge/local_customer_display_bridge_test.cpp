/*
 * Sends snapshots from the till to the customer display and replies back, through the preferences
 * both sides share. A push is told to listeners in its own process at once, the text goes to the
 * store, and the other side picks it up at its next poll or when a window host calls pull. Cases
 * over one SQLite file play two processes; cases over memory preferences bring about failed,
 * nested and held-back calls. Polls and delayed writes run on the manual scheduler and the stamp
 * in each snapshot comes from a separate clock, so tests move the two independently.
 */
#include "services/bridge/local_customer_display_bridge.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/open_fence.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Snapshots and replies have a key each, so a push from the till does not overwrite an answer that
// is waiting for it.
const std::string kSnapshotKey(pref_keys::kCustomerDisplay);
const std::string kReplyKey(pref_keys::kCustomerDisplayReply);
// In these tests the bridge announces its writes to the host on the first channel, and the host
// asks for a pull on the second.
const std::string kBridgeChannel = "tamberlo/customer_display";
const std::string kSyncChannel = "tamberlo/customer_display_sync";

// Holds no picture, so its write is staged on the loop. The tests change the total to tell one
// push from the next.
const CustomerDisplaySnapshot kCart{
    .mode = CustomerDisplayMode::cart, .lines = {{.name = "น้ำดื่ม", .qty = 2, .listPrice = 10}}, .totalHint = 20};

// A cart whose logo makes it a snapshot written off the loop.
CustomerDisplaySnapshot cartWithLogo(double total) {
  CustomerDisplaySnapshot snapshot = kCart;
  snapshot.totalHint = total;
  // The filler is long enough that encodeForCommit hands out no entries for this snapshot and a
  // push of it is written on a worker.
  snapshot.shopLogoB64 = std::string(48 * 1024, 'A');
  return snapshot;
}

// The total of a stored snapshot text.
double storedTotal(const std::optional<std::string>& text) {
  // No text gives -1, a total that no test pushes, so a loop waiting for a certain total keeps
  // waiting until there is a text.
  return text ? CustomerDisplaySnapshot::fromJson(Json::parse(*text)).totalHint : -1;
}

// Meant for futures that must be done without another turn of the loop; one that is still open is
// reported as a failure. Reading the result also throws if the future failed, so a bare call
// checks for success.
template <class T>
T resultOf(const Future<T>& future) {
  EXPECT_TRUE(future.isDone());
  return future.get();
}

// One side of the display link: its own connection to the shared file, its
// own channels and the snapshots it tells.
struct Side {
  // The bridge reads the store while it is being built, before listen is called. A snapshot that
  // was stored earlier therefore shows in current() and not in seen.
  Side(const std::string& file, ManualScheduler& loop, const Clock& clock, Logger& logger)
      : prefs(file), bridge(prefs, fence.fence, loop, clock, logger, channels) {
    watch = bridge.snapshots().listen([this](const CustomerDisplaySnapshot& s) { seen.push_back(s); });
  }
  // The fence, the preferences and the channels come before the bridge that is built on them, and
  // the subscription comes last. Destruction runs the other way, so listening ends before the list
  // it fills and the bridge are gone.
  testing::OpenFence fence;
  SqlitePreferences prefs;
  MethodChannels channels;
  LocalCustomerDisplayBridge bridge;
  std::vector<CustomerDisplaySnapshot> seen;
  Subscription watch;
};

// A till and a customer display in two processes over one preferences file.
class TwoProcessBridgeTest : public ::testing::Test {
 protected:
  // Declared before the two sides, so the folder outlasts both connections to the file in it.
  TempFolder folder;
  std::string file = (folder.path() / "prefs.sqlite").string();
  // Both sides share this loop, so one advance runs the polls and the delayed writes of both.
  ManualScheduler loop;
  FixedClock clock{DateTime::utc(2026, 1, 1, 3, 0, 0)};
  MemoryLogger logger;
  Side till{file, loop, clock, logger};
  Side display{file, loop, clock, logger};
};

TEST_F(TwoProcessBridgeTest, APushReachesTheOtherSideOnceAtTheNextPoll) {
  till.bridge.pushLean(kCart);
  ASSERT_EQ(till.seen.size(), 1u) << "told in this process before pushLean returns";
  EXPECT_EQ(till.bridge.current(), kCart);

  // The poll comes every 800 ms and the write 200 ms after the push, so the poll at 800 is the
  // first that can find the text.
  loop.advance(799ms);
  EXPECT_TRUE(display.seen.empty());
  loop.advance(1ms);
  ASSERT_EQ(display.seen.size(), 1u);
  EXPECT_EQ(display.seen[0], kCart);
  EXPECT_EQ(display.bridge.current(), kCart);

  // Three more polls pass, and each finds the text it already knows.
  loop.advance(2400ms);
  EXPECT_EQ(display.seen.size(), 1u) << "an unchanged text is not told again";
  EXPECT_EQ(till.seen.size(), 1u) << "the writer does not hear its own push back";
  EXPECT_TRUE(logger.lines().empty());
}

TEST_F(TwoProcessBridgeTest, EqualPushesAreToldApartByTheirClock) {
  till.bridge.pushLean(kCart);
  loop.advance(800ms);
  // Just the stamp differs between the two texts. If the clock stood still, the display's poll
  // would find an unchanged text and tell nothing.
  clock.advance(5ms);
  till.bridge.pushLean(kCart);
  EXPECT_EQ(till.seen.size(), 2u);
  loop.advance(800ms);
  EXPECT_EQ(display.seen.size(), 2u);
}

TEST_F(TwoProcessBridgeTest, ADisplayStartedLaterShowsTheLastSnapshotAtOnce) {
  till.bridge.pushLean(kCart);
  loop.advance(200ms);  // stored within a fraction of a poll
  Side late{file, loop, clock, logger};
  EXPECT_EQ(late.bridge.current(), kCart);
  EXPECT_EQ(late.seen.size(), 0u) << "hydrated before anyone listened";
}

// A side connection to the shared file that tells whether anyone committed.
class FileWatch {
 public:
  // SQLite changes data_version for a connection when a different one commits. This object
  // therefore keeps one connection open and does not write through it. The first value is taken
  // here, so earlier commits do not count.
  explicit FileWatch(const std::string& file) {
    sqlite3_open(file.c_str(), &db_);
    version_ = query("PRAGMA data_version");
  }
  ~FileWatch() { sqlite3_close(db_); }
  // True when another connection committed since the last call.
  bool committed() {
    const int64_t now = query("PRAGMA data_version");
    // Stores the new version while comparing it with the old one, so several commits between two
    // calls give a single true and the next call starts afresh.
    return std::exchange(version_, now) != now;
  }
  // Reads through a connection of its own, so a push that the till still holds back from the file
  // is not seen here.
  double storedTotal() {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM preferences WHERE key = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, kSnapshotKey.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::string> text;
    // The text belongs to the statement and is gone once that is finalized, so it is copied into a
    // string first.
    if (sqlite3_step(stmt) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    // The full name is needed because inside this class the method hides the free function of the
    // same name.
    return tamberlo::storedTotal(text);
  }

 private:
  // Gives the first column of the first row, or -1 when there is no row.
  int64_t query(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    const int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return value;
  }
  sqlite3* db_ = nullptr;
  int64_t version_ = 0;
};

// The pushes of one turn (a sale's idle screen, then its thank-you) reach
// the file in one write, shortly after, or sooner with any other write of
// the till's store; the till's own listeners heard each at once.
TEST_F(TwoProcessBridgeTest, ThePushesOfOneTurnGoToTheFileInOneWrite) {
  // Opened after both sides have been set up and before the first push, so the commits it reports
  // come from the pushes.
  FileWatch watch(file);
  CustomerDisplaySnapshot thanks = kCart;
  thanks.totalHint = 30;
  till.bridge.pushLean(CustomerDisplaySnapshot{});
  till.bridge.pushLean(thanks);
  EXPECT_EQ(till.seen.size(), 2u);
  EXPECT_EQ(storedTotal(till.prefs.getString(kSnapshotKey)), 30) << "this process reads the newest at once";
  // The staged write is due 200 ms after the push: at 199 ms the file is untouched, and at 200 one
  // commit holds the second push alone.
  loop.advance(199ms);
  EXPECT_FALSE(watch.committed());
  loop.advance(1ms);
  EXPECT_TRUE(watch.committed());
  EXPECT_EQ(watch.storedTotal(), 30);
  loop.advance(2s);
  EXPECT_FALSE(watch.committed()) << "nothing written again";

  thanks.totalHint = 40;
  till.bridge.pushLean(thanks);
  // An unrelated write through the same store takes the staged snapshot with it, so the file holds
  // 40 before the loop has moved. The staged write must then not run again, which the last commit
  // check shows.
  ASSERT_TRUE(till.prefs.setString("elsewhere", "x"));
  EXPECT_TRUE(watch.committed());
  EXPECT_EQ(watch.storedTotal(), 40) << "carried by the other write";
  loop.advance(1s);
  EXPECT_FALSE(watch.committed());
  EXPECT_EQ(display.seen.back(), thanks);
  EXPECT_TRUE(logger.lines().empty());
}

// A sale's thank-you rides the sale's own commit: shown once that has
// landed, it is not written again, and the other side reads it as usual.
TEST_F(TwoProcessBridgeTest, ASnapshotStoredByAnotherCommitIsShownWithoutAWriteOfItsOwn) {
  FileWatch watch(file);
  CustomerDisplaySnapshot thanks = kCart;
  thanks.totalHint = 30;
  // Prepares the text without telling or writing anything. The order is encode, store the entries
  // together with the caller's own, then showCommitted.
  CustomerDisplayCommit committed = till.bridge.encodeForCommit(thanks);
  EXPECT_TRUE(till.seen.empty()) << "nothing shown before its commit";
  std::vector<std::pair<std::string, std::string>> sale = committed.entries;
  sale.emplace_back("sale", "{}");
  // Snapshot and sale go into one call and so into one commit, which lets the file hold both or
  // neither.
  ASSERT_TRUE(till.prefs.setStrings(sale));
  ASSERT_TRUE(watch.committed());

  // Tells the listeners and leaves out the write, because the store already ends with this very
  // text.
  till.bridge.showCommitted(std::move(committed));
  EXPECT_EQ(till.seen, std::vector<CustomerDisplaySnapshot>{thanks});
  loop.advance(2s);
  EXPECT_FALSE(watch.committed()) << "nothing written again";
  EXPECT_EQ(display.seen, std::vector<CustomerDisplaySnapshot>{thanks});
  EXPECT_EQ(till.seen.size(), 1u) << "its own text is not taken back";
  EXPECT_TRUE(logger.lines().empty());
}

// Whenever the store may not end with it, it is written as any push.
TEST_F(TwoProcessBridgeTest, ASnapshotTheStoreDoesNotHoldAsNewestIsWrittenAfterAll) {
  // Each case runs its step between encodeForCommit and showCommitted and leaves the store in
  // doubt: the entries are not stored, a newer push follows them, an older picture write may land
  // after them, or there are no entries to store. In each one showCommitted has to fall back to a
  // write.
  const struct {
    const char* name;
    CustomerDisplaySnapshot shown;
    std::function<void(Side&, const CustomerDisplayCommit&)> between;
  } cases[] = {
      {"its commit never landed", kCart, [](Side&, const CustomerDisplayCommit&) {}},
      {"a push after its commit", kCart,
       [](Side& writer, const CustomerDisplayCommit& committed) {
         ASSERT_TRUE(writer.prefs.setStrings(committed.entries));
         writer.bridge.pushLean(CustomerDisplaySnapshot{});
       }},
      {"a picture push still on its way", kCart,
       [](Side& writer, const CustomerDisplayCommit& committed) {
         // This write starts before the entries are stored but can finish after them. Without
         // another write, the total of 5 could end up as the newest text.
         writer.bridge.pushLean(cartWithLogo(5));
         ASSERT_TRUE(writer.prefs.setStrings(committed.entries));
       }},
      {"pictures too large for another commit", cartWithLogo(30),
       [](Side&, const CustomerDisplayCommit& committed) { EXPECT_TRUE(committed.entries.empty()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder own;
    const std::string path = (own.path() / "prefs.sqlite").string();
    // A file of its own per case, not the fixture's.
    Side writer{path, loop, clock, logger};
    Side reader{path, loop, clock, logger};
    CustomerDisplayCommit committed = writer.bridge.encodeForCommit(c.shown);
    c.between(writer, committed);
    writer.bridge.showCommitted(std::move(committed));
    EXPECT_EQ(writer.bridge.current(), c.shown);
    // Its write may wait for a picture write on a worker, then be staged.
    FileWatch watch(path);
    // The wait mixes two steps, since either may hold the write up: runUntil waits for a worker to
    // finish, and advance lets the delay of a staged write pass. The 200 rounds bound it, and the
    // assertion below reports a write that did not come.
    for (int step = 0; step < 200 && watch.storedTotal() != c.shown.totalHint; ++step) {
      loop.runUntil([&] { return watch.storedTotal() == c.shown.totalHint; }, 50ms);
      loop.advance(100ms);
    }
    ASSERT_EQ(watch.storedTotal(), c.shown.totalHint);
    // A full poll interval reaches the reader's next poll wherever in the interval the write
    // landed.
    loop.advance(800ms);
    ASSERT_FALSE(reader.seen.empty());
    EXPECT_EQ(reader.seen.back(), c.shown);
    EXPECT_EQ(writer.bridge.current(), c.shown) << "no older push of its own is taken back";
  }
  EXPECT_TRUE(logger.lines().empty());
}

// Snapshots with pictures are written on workers: after a burst the store
// holds the newest, for another connection and for this one.
TEST_F(TwoProcessBridgeTest, AfterABurstOfPicturePushesTheNewestIsStored) {
  for (double total : {10.0, 20.0, 30.0}) till.bridge.pushLean(cartWithLogo(total));
  EXPECT_EQ(till.seen.size(), 3u) << "each is told at once";
  // Waits on the till's own view of the store, which could end with 10 or 20 if an earlier worker
  // write were allowed to land last.
  ASSERT_TRUE(loop.runUntil([&] { return storedTotal(till.prefs.getString(kSnapshotKey)) == 30; }, 10s));
  loop.advance(800ms);
  // The display polls after all three pushes, so it meets the last text and not the two before it.
  ASSERT_EQ(display.seen.size(), 1u);
  EXPECT_EQ(display.seen[0], cartWithLogo(30));
  EXPECT_EQ(till.bridge.current(), cartWithLogo(30)) << "no older push of its own is taken back";
  Side late{file, loop, clock, logger};
  EXPECT_EQ(late.bridge.current(), cartWithLogo(30));
  EXPECT_TRUE(logger.lines().empty());
}

TEST_F(TwoProcessBridgeTest, StoredTextsThatAreNoSnapshotChangeNothing) {
  // An array and an empty text are passed over in silence, although fromJson itself refuses an
  // array. Broken JSON and a total of the wrong kind are logged. Either way the display keeps the
  // snapshot it had, here the default one.
  const struct {
    const char* text;
    bool logged;
  } cases[] = {{"[1,2,3]", false}, {"{not json", true}, {R"({"mode":"cart","totalHint":"20"})", true}, {"", false}};
  for (const auto& c : cases) {
    logger.clear();
    ASSERT_TRUE(till.prefs.setString(kSnapshotKey, c.text));
    loop.advance(800ms);
    EXPECT_TRUE(display.seen.empty()) << c.text;
    EXPECT_EQ(display.bridge.current(), CustomerDisplaySnapshot{}) << c.text;
    EXPECT_EQ(logger.contains("customer display pull failed: "), c.logged) << c.text;
  }
}

TEST_F(TwoProcessBridgeTest, AMemberPhoneTypedOnTheDisplayIsTakenOnceByTheTill) {
  resultOf(display.bridge.submitMemberPhone("081-234-56"));
  EXPECT_FALSE(display.prefs.containsKey(kReplyKey)) << "8 digits write nothing";

  // Separators are dropped before the digits are counted, so this one has ten and is stored as
  // 0812345678.
  resultOf(display.bridge.submitMemberPhone("081-234-5678"));
  // Asking for another type of reply leaves the stored one in place. The matching call takes and
  // removes it, so asking a second time gives nothing.
  EXPECT_EQ(resultOf(till.bridge.consumeConsentReply()), std::nullopt);
  EXPECT_EQ(resultOf(till.bridge.consumeTopupReply()), std::nullopt);
  EXPECT_EQ(resultOf(till.bridge.consumeMemberPhoneReply()), std::optional<std::string>("0812345678"));
  EXPECT_EQ(resultOf(till.bridge.consumeMemberPhoneReply()), std::nullopt);
}

TEST_F(TwoProcessBridgeTest, ATransferReplyForAnotherRequestIsDropped) {
  resultOf(display.bridge.submitTransferReply("amount", "req-1", " 150.50 "));
  EXPECT_EQ(resultOf(till.bridge.consumeMemberPhoneReply()), std::nullopt) << "another type stays";
  // The type fits, so the reply is removed before its request id is compared. An answer to req-1
  // is thus gone for good and cannot turn up in a later request.
  EXPECT_EQ(resultOf(till.bridge.consumeTransferReply("amount", "req-2")), std::nullopt);
  till.prefs.reload();
  EXPECT_FALSE(till.prefs.containsKey(kReplyKey)) << "removed before it was checked";

  resultOf(display.bridge.submitTransferReply("amount", "req-2", "150.50"));
  EXPECT_EQ(resultOf(till.bridge.consumeTransferReply("accountNo", "req-2")), std::nullopt) << "another field";
  // The account number is reduced to its digits: 123-4-56789-0 comes back as 1234567890.
  resultOf(display.bridge.submitTransferReply("accountNo", "req-2", "123-4-56789-0"));
  EXPECT_EQ(resultOf(till.bridge.consumeTransferReply("accountNo", "req-2")), std::optional<std::string>("1234567890"));
}

TEST_F(TwoProcessBridgeTest, TransferFieldsThatBreakTheirRuleWriteNothing) {
  // Each row breaks one rule: a name of one letter once trimmed, an account number of five digits,
  // an amount of zero, an empty request id, a field name that is not accepted, and a blank bank.
  // The call still ends without an error, so the missing key is the sign of the refusal.
  const struct {
    const char* field;
    const char* requestId;
    const char* value;
  } cases[] = {
      {"accountName", "r", " ก "}, {"accountNo", "r", "12345"}, {"amount", "r", "0.00"},
      {"amount", "", "10"},        {"branch", "r", "x"},        {"bank", "r", "  "},
  };
  for (const auto& c : cases) {
    resultOf(display.bridge.submitTransferReply(c.field, c.requestId, c.value));
    EXPECT_FALSE(display.prefs.containsKey(kReplyKey)) << c.field << " " << c.value;
  }
}

TEST_F(TwoProcessBridgeTest, RepliesAreReadByTheirOwnRules) {
  // Written straight to the store, past the submit methods, to try a value of the wrong kind. The
  // text "true" counts as a refusal and not as no answer, and the reply is used up.
  ASSERT_TRUE(display.prefs.setString(kReplyKey, R"({"type":"consent","accepted":"true","step":""})"));
  EXPECT_EQ(resultOf(till.bridge.consumeConsentReply()), std::optional<bool>(false)) << "only JSON true accepts";
  EXPECT_EQ(resultOf(till.bridge.consumeConsentReply()), std::nullopt) << "consumed";

  // The network is trimmed and the amount may be a text, so " 150 " is read as 150.
  ASSERT_TRUE(display.prefs.setString(kReplyKey, R"({"type":"topup","network":" AIS ","phone":"0812345678",)"
                                                 R"("amount":" 150 "})"));
  EXPECT_EQ(resultOf(till.bridge.consumeTopupReply()),
            std::optional<CustomerDisplayTopupReply>(
                CustomerDisplayTopupReply{.network = "AIS", .phone = "0812345678", .amount = 150}));

  // Without an amount nothing is returned and the reply stays, unlike a transfer reply with the
  // wrong request id, which is removed.
  ASSERT_TRUE(display.prefs.setString(kReplyKey, R"({"type":"topup","network":"AIS","phone":"0812345678"})"));
  EXPECT_EQ(resultOf(till.bridge.consumeTopupReply()), std::nullopt);
  till.prefs.reload();
  EXPECT_TRUE(till.prefs.containsKey(kReplyKey)) << "an incomplete top-up stays in place";
}

// Holds what a bridge needs but not the bridge itself, so that each test can build one over the
// kind of preferences it wants.
class BridgeTest : public ::testing::Test {
 protected:
  MemoryPreferences prefs;
  testing::OpenFence fence;
  ManualScheduler loop;
  FixedClock clock{DateTime::utc(2026, 1, 1, 3, 0, 0)};
  MemoryLogger logger;
  MethodChannels channels;
};

TEST_F(BridgeTest, NoWindowHostIsNotAFault) {
  LocalCustomerDisplayBridge bridge(prefs, fence.fence, loop, clock, logger, channels);
  bridge.pushLean(kCart);
  resultOf(bridge.submitMemberPhone("0812345678"));
  // Two polls pass with no host handler set. The announcements of both writes go unanswered, and
  // that must not be logged.
  loop.advance(1600ms);
  EXPECT_TRUE(logger.lines().empty());
}

TEST_F(BridgeTest, AWindowHostHearsOfEveryWriteBeforeItIsMade) {
  LocalCustomerDisplayBridge bridge(prefs, fence.fence, loop, clock, logger, channels);
  // The flag tells whether the store already held the announced value when the host was called:
  // false for a snapshot, true for a reply.
  std::vector<std::pair<Json, bool>> heard;
  channels.setHostHandler(kBridgeChannel, [&](const MethodCall& call) {
    EXPECT_EQ(call.method, "notifyUpdate");
    const auto stored = prefs.getString(call.arguments.value("key", ""));
    heard.emplace_back(call.arguments, stored == call.arguments.value("value", ""));
    return Future<Json>::value(nullptr);
  });

  bridge.pushLean(kCart);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first["key"], kSnapshotKey);
  EXPECT_EQ(heard[0].first["value"], *prefs.getString(kSnapshotKey));
  EXPECT_FALSE(heard[0].second) << "the snapshot is announced before it is stored";

  resultOf(bridge.submitConsentReply(true));
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].first["key"], kReplyKey);
  EXPECT_TRUE(heard[1].second) << "a reply is announced after it is stored";

  // This handler throws straight away instead of returning a failed future. The push has to return
  // normally all the same, and the error ends up in the log.
  channels.setHostHandler(kBridgeChannel,
                          [](const MethodCall&) -> Future<Json> { throw std::runtime_error("host crashed"); });
  bridge.pushLean(kCart);
  EXPECT_TRUE(logger.contains("notifyCustomerDisplayWrite failed: host crashed"));
}

TEST_F(BridgeTest, TheHostsPullMakesTheBridgePullAndSignalAReply) {
  LocalCustomerDisplayBridge bridge(prefs, fence.fence, loop, clock, logger, channels);
  std::vector<CustomerDisplaySnapshot> seen;
  auto watch = bridge.snapshots().listen([&](const CustomerDisplaySnapshot& s) { seen.push_back(s); });
  int replies = 0;
  auto signalWatch = bridge.replySignals().listen([&] { ++replies; });

  // Stands for a write from the other side. The host's call makes the bridge read it before
  // invokeFromHost returns, without the loop moving.
  ASSERT_TRUE(prefs.setString(kSnapshotKey, kCart.encode(clock)));
  resultOf(channels.invokeFromHost(kSyncChannel, MethodCall{"pull", nullptr}));
  ASSERT_EQ(seen.size(), 1u) << "no wait for the poll";
  EXPECT_EQ(seen[0], kCart);
  EXPECT_EQ(replies, 0) << "reply signals come on a later turn";
  loop.runUntilIdle();
  EXPECT_EQ(replies, 1);

  resultOf(channels.invokeFromHost(kSyncChannel, MethodCall{"resize", nullptr}));
  loop.runUntilIdle();
  EXPECT_EQ(replies, 1) << "other methods do nothing";
}

// Preferences whose reload runs a hook once, to call in during a pull.
class HookedPreferences : public MemoryPreferences {
 public:
  void reload() override {
    ++reloads;
    // The hook is cleared before it runs. It starts pulls of its own, which reload again, and
    // would otherwise call itself without end.
    if (auto hook = std::exchange(onReload, nullptr)) hook();
  }
  int reloads = 0;
  std::function<void()> onReload;
};

TEST_F(BridgeTest, PullsThatArriveDuringAPullFoldIntoOneMore) {
  HookedPreferences hooked;
  LocalCustomerDisplayBridge bridge(hooked, fence.fence, loop, clock, logger, channels);
  ASSERT_EQ(hooked.reloads, 1) << "hydration pulls once";
  // Both calls arrive while the outer pull is still inside reload, so neither may start a pull
  // within it.
  hooked.onReload = [&] {
    channels.invokeFromHost(kSyncChannel, MethodCall{"pull", nullptr});
    channels.invokeFromHost(kSyncChannel, MethodCall{"notify", nullptr});
  };
  channels.invokeFromHost(kSyncChannel, MethodCall{"pull", nullptr});
  // One reload for hydration, one for the outer pull and one for the two nested calls together;
  // pulling for each of them would make four.
  EXPECT_EQ(hooked.reloads, 3);
}

TEST_F(BridgeTest, FailedWritesNeverReachThePusher) {
  LocalCustomerDisplayBridge bridge(prefs, fence.fence, loop, clock, logger, channels);
  int told = 0;
  auto watch = bridge.snapshots().listen([&](const CustomerDisplaySnapshot&) { ++told; });
  prefs.failWrites(true);

  bridge.pushLean(kCart);
  loop.runUntilIdle();
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(logger.contains("customer display persist failed: บันทึกข้อมูลในเครื่องไม่สำเร็จ"));

  // A phone number that cannot be stored is logged and the call still succeeds, while a transfer
  // field hands the same kind of failure to its caller.
  resultOf(bridge.submitMemberPhone("0812345678"));
  EXPECT_TRUE(logger.contains("submitMemberPhone failed: บันทึกข้อมูลจากจอลูกค้าไม่สำเร็จ"));
  const auto transfer = bridge.submitTransferReply("bank", "req-1", "กสิกรไทย");
  ASSERT_TRUE(transfer.hasError()) << "a transfer field's failure reaches the screen";
  EXPECT_THROW(transfer.get(), StateError);
}

TEST_F(BridgeTest, AfterDisposeNothingIsToldButPushesPersist) {
  LocalCustomerDisplayBridge bridge(prefs, fence.fence, loop, clock, logger, channels);
  int told = 0;
  auto watch = bridge.snapshots().listen([&](const CustomerDisplaySnapshot&) { ++told; });
  // Disposing ends the telling and the polling but not the writing: a later push still becomes the
  // current snapshot and reaches the store, and leaves no task on the loop.
  bridge.dispose();
  bridge.pushLean(kCart);
  EXPECT_EQ(told, 0);
  EXPECT_EQ(bridge.current(), kCart);
  EXPECT_TRUE(prefs.containsKey(kSnapshotKey));
  EXPECT_EQ(loop.pending(), 0u) << "no poll is left";
}

// Preferences whose commits wait until the test lets each one land.
class GatedPreferences : public MemoryPreferences {
 public:
  Future<bool> commitStrings(Scheduler&, std::vector<std::pair<std::string, std::string>> entries,
                             std::vector<std::string>) override {
    // Keeps the texts beside an open promise, so to the bridge the write stays on its way until
    // the test calls land.
    commits.push_back({std::move(entries), Promise<bool>()});
    return commits.back().done.future();
  }
  // Stores the commit's texts, or refuses them.
  void land(size_t commit, bool stored) {
    // The texts are stored before the promise is fulfilled, so whoever waits on it finds the store
    // already changed. A refused commit leaves the old texts in place.
    if (stored) setStrings(commits[commit].entries);
    commits[commit].done.setValue(stored);
  }
  // Relies on the snapshot being the first entry of its commit.
  double totalOf(size_t commit) const { return storedTotal(commits[commit].entries.at(0).second); }

  struct Commit {
    std::vector<std::pair<std::string, std::string>> entries;
    Promise<bool> done;
  };
  // Fulfilling a promise may lead straight to the next commit. A deque leaves its elements where
  // they are when one is added at the end; a vector could move the promise while it is in use.
  std::deque<Commit> commits;
};

// One write at a time, in push order; pushes made while one is on its way
// leave only the newest to write, and the store's older text is never taken
// back meanwhile.
TEST_F(BridgeTest, PicturePushesAreWrittenOneAtATimeNewestLast) {
  GatedPreferences gated;
  LocalCustomerDisplayBridge bridge(gated, fence.fence, loop, clock, logger, channels);
  std::vector<double> told;
  auto watch = bridge.snapshots().listen([&](const CustomerDisplaySnapshot& s) { told.push_back(s.totalHint); });

  bridge.pushLean(cartWithLogo(10));
  // The write is prepared on a worker, so the test has to wait for the commit to arrive instead of
  // expecting it right after the push.
  ASSERT_TRUE(loop.runUntil([&] { return gated.commits.size() == 1; }, 10s));
  EXPECT_EQ(gated.totalOf(0), 10);
  // Both are pushed while the first commit is held open. The one with 20 is told to listeners but
  // gets no commit, because 30 takes its place.
  bridge.pushLean(cartWithLogo(20));
  bridge.pushLean(cartWithLogo(30));
  loop.runUntilIdle();
  EXPECT_EQ(gated.commits.size(), 1u) << "nothing starts before the first write has landed";

  gated.land(0, true);
  ASSERT_TRUE(loop.runUntil([&] { return gated.commits.size() == 2; }, 10s));
  EXPECT_EQ(gated.totalOf(1), 30) << "the waiting push was replaced by the newest";
  // A poll passes while the store holds 10 and the second commit is open. The bridge has to know
  // that text as an older push of its own, or the screen would fall back from 30 to 10.
  loop.advance(800ms);
  EXPECT_EQ(bridge.current(), cartWithLogo(30)) << "the stored older push is not taken back";

  gated.land(1, true);
  loop.runUntilIdle();
  EXPECT_EQ(gated.commits.size(), 2u);
  EXPECT_EQ(storedTotal(gated.getString(kSnapshotKey)), 30);
  loop.advance(800ms);
  EXPECT_EQ(told, (std::vector<double>{10, 20, 30}));
  // A new bridge has just the store to go by, so it shows that the newest snapshot really got
  // there.
  LocalCustomerDisplayBridge reader(gated, fence.fence, loop, clock, logger, channels);
  EXPECT_EQ(reader.current(), cartWithLogo(30));
  EXPECT_TRUE(logger.lines().empty());
}

// A refused write is logged; what the store kept is not taken back, and the
// next push is written.
TEST_F(BridgeTest, ARefusedPictureWriteLeavesTheChainGoing) {
  GatedPreferences gated;
  LocalCustomerDisplayBridge bridge(gated, fence.fence, loop, clock, logger, channels);
  bridge.pushLean(cartWithLogo(10));
  ASSERT_TRUE(loop.runUntil([&] { return gated.commits.size() == 1; }, 10s));
  gated.land(0, true);
  loop.runUntilIdle();

  bridge.pushLean(cartWithLogo(20));
  ASSERT_TRUE(loop.runUntil([&] { return gated.commits.size() == 2; }, 10s));
  // From here the store still holds 10 while the bridge shows 20, and no write is on its way that
  // would settle the difference.
  gated.land(1, false);
  loop.runUntilIdle();
  EXPECT_TRUE(logger.contains("customer display persist failed: บันทึกข้อมูลในเครื่องไม่สำเร็จ"));
  // Two polls read the stored 10 again, and neither may bring it back.
  loop.advance(1600ms);
  EXPECT_EQ(bridge.current(), cartWithLogo(20)) << "the older stored push stays unshown";

  bridge.pushLean(cartWithLogo(30));
  // A third commit arrives just because the refusal ended the second one. Were that still counted
  // as on its way, this push would wait for good.
  ASSERT_TRUE(loop.runUntil([&] { return gated.commits.size() == 3; }, 10s));
  gated.land(2, true);
  loop.runUntilIdle();
  EXPECT_EQ(storedTotal(gated.getString(kSnapshotKey)), 30);
}

}  // namespace
}  // namespace tamberlo
