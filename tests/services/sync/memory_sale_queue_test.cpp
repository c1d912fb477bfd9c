/*
 * Drives the device's sale queue through storing, marking as synced, merging cloud copies, voids,
 * returns and demo clean-up, over in-memory preferences and a hand-driven loop. Changes that must
 * reach storage answer with a future, which settle drives; marks and merges return at once and are
 * saved later. To see what was really stored, a test hydrates a second queue from the same
 * preferences: straight away to prove that an operation wrote by itself, or after a flush through
 * restarted().
 */
#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/sync/sale_queue.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::sampleSale;

constexpr const char* kShop = "0891234567";

std::vector<std::string> idsOf(const std::vector<SaleRow>& rows) {
  std::vector<std::string> ids;
  for (const auto& row : rows) ids.push_back(row->id);
  return ids;
}

class MemorySaleQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { queue_ = hydratedQueue(); }

  // Returns the value itself, so a failed future throws here and EXPECT_THROW can wrap the whole
  // call.
  template <class T>
  T settle(Future<T> future) {
    testing::advanceWithWorkers(loop_, 100ms, 100, [&future] { return future.isDone(); });
    return future.get();
  }
  std::unique_ptr<MemorySaleQueue> hydratedQueue() {
    auto queue = world_.queue(prefs_, loop_, logger_);
    settle(queue->hydrate(kShop));
    return queue;
  }
  // The queue as the next start of the program sees it.
  std::unique_ptr<MemorySaleQueue> restarted() {
    // Marks and merges give no future to wait for, so their writes are pushed out here before the
    // second queue reads the preferences.
    settle(queue_->flushPersist());
    return hydratedQueue();
  }
  // Returns the sale as it was passed in; use stored() to see the row the queue made of it.
  Sale add(Sale sale) {
    settle(queue_->enqueue(sale));
    return sale;
  }
  Sale stored(const std::string& id, MemorySaleQueue* queue = nullptr) {
    const SaleRow row = (queue ? queue : queue_.get())->get(id, kShop);
    EXPECT_TRUE(row) << id;
    // A missing row fails the test through the expectation above, and the empty sale lets it run
    // on without dereferencing null.
    return row ? *row : Sale{};
  }
  // The bill as synced: stored, uploaded and marked.
  Sale addSynced(Sale sale) {
    add(sale);
    // Passes the very content that was stored, since a mark with differing content is refused.
    queue_->markSynced(sale.id, kShop, sale);
    return stored(sale.id);
  }

  TempFolder temp_;
  ManualScheduler loop_;
  MemoryLogger logger_;
  MemoryPreferences prefs_;
  testing::SaleQueueWorld world_{temp_.path()};
  // Declared last, so it is destroyed before the preferences, loop and logger it was given.
  std::unique_ptr<MemorySaleQueue> queue_;
};

TEST_F(MemorySaleQueueTest, ReceiptsInSlicesCopiesTheVisibleRowsOrGivesNullWhenARowChangedMeanwhile) {
  add(sampleSale("a", kShop));
  const Sale b = add(sampleSale("b", kShop));
  add(sampleSale("fenced", "0899999999"));
  settle(world_.fence.install({"0899999999"}));

  const std::shared_ptr<std::vector<SaleRow>> copy = settle(queue_->receiptsInSlices());
  ASSERT_TRUE(copy);
  EXPECT_EQ(idsOf(*copy), idsOf(queue_->receipts()));
  EXPECT_EQ(idsOf(*copy), (std::vector<std::string>{"a", "b"}));

  // The copy has started but the loop has not been driven, so the mark below falls between two
  // slices. The caller then gets null and has to start over, instead of a list that mixes old and
  // new rows.
  Future<std::shared_ptr<std::vector<SaleRow>>> stale = queue_->receiptsInSlices();
  queue_->markSynced(b.id, kShop, b);  // before the next slice: the place held may be gone
  EXPECT_FALSE(settle(stale));
}

TEST_F(MemorySaleQueueTest, ReadsHideFencedShopsAndNeverQueueTheDemoShop) {
  Sale older = sampleSale("old", kShop);
  // An earlier date makes the two orders visible: all() and forStore() list the newest first,
  // pending() the oldest first.
  older.createdAt = DateTime::utc(2026, 2, 1);
  add(older);
  // The same phone number as kShop in its 66 form. The queue treats both as one shop, so this sale
  // shows up under kShop below.
  add(sampleSale("new", "66891234567"));
  add(sampleSale("fenced", "0899999999"));
  add(sampleSale("demo", "0812345678"));
  add(sampleSale("noshop", ""));
  settle(world_.fence.install({"0899999999"}));

  EXPECT_EQ(idsOf(queue_->all()), (std::vector<std::string>{"new", "demo", "noshop", "old"}));
  EXPECT_EQ(idsOf(queue_->forStore(kShop)), (std::vector<std::string>{"new", "old"}));
  // An empty shop matches nothing, although the sale without a shop is listed by all().
  EXPECT_TRUE(queue_->forStore("").empty());
  EXPECT_FALSE(queue_->get("fenced", "0899999999"));
  EXPECT_FALSE(queue_->get("noshop", ""));
  EXPECT_TRUE(queue_->get("new", kShop));
  // The demo sale and the one without a shop are never due for upload, and the fenced one is held
  // back. The count below is 3 because it includes the fenced sale along with old and new.
  EXPECT_EQ(idsOf(settle(queue_->pending())), (std::vector<std::string>{"old", "new"}));
  EXPECT_EQ(queue_->pendingCount(), 3);  // the fenced shop's sale still counts
  // The demo code alone is no sale of today's demo shop.
  EXPECT_EQ(idsOf(queue_->needingStockApplied()), (std::vector<std::string>{"old", "new", "fenced"}));
}

TEST_F(MemorySaleQueueTest, MarkSyncedOnlyForTheContentThatWasUploaded) {
  struct Case {
    std::string name;
    Sale::Patch uploadedChange;
    bool marked;
  };
  // stockApplied is this device's own flag and is left out of the comparison. A differing
  // cancelReason means that the bill changed after the upload, so marking it would lose that
  // change.
  const std::vector<Case> cases = {
      {"differs only in stockApplied", {.stockApplied = true}, true},
      {"differs in cancelReason", {.cancelReason = "ลูกค้าเปลี่ยนใจ"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The position in the table gives the ids s_0 and s_1, so the cases do not share a row.
    const Sale sale = add(sampleSale("s_" + std::to_string(&c - cases.data()), kShop));
    const Sale uploaded = sale.copyWith(c.uploadedChange);
    queue_->markSynced(sale.id, kShop, uploaded);
    EXPECT_EQ(stored(sale.id).cloudSynced, c.marked);

    const Sale other = add(sampleSale(sale.id + "_many", kShop));
    // The batch call has to follow the same content rule as the single one.
    queue_->markSyncedMany({other.id}, kShop, {other.copyWith(c.uploadedChange)});
    EXPECT_EQ(stored(other.id).cloudSynced, c.marked);
  }
}

TEST_F(MemorySaleQueueTest, AfterAMemberChangeCloudCopiesWithTheOldMemberAreIgnored) {
  Sale sale = sampleSale("s1", kShop);
  sale.memberId = "m_old";
  const Sale synced = addSynced(sale);
  ASSERT_TRUE(synced.cloudSynced);
  // The cloud's copy from before the member change. It also carries a void, so accepting it by
  // mistake would show in both the member and the status.
  const Sale oldInCloud = synced.copyWith({.status = SaleStatus::voided, .cancelReason = "ยกเลิก"});

  settle(queue_->update(synced.copyWith({.memberId = "m_new"})));
  // A member change makes the bill unsynced again, as the cloud still has the old member.
  EXPECT_FALSE(stored("s1").cloudSynced);
  EXPECT_EQ(hydratedQueue()->get("s1", kShop)->memberId, "m_new");  // written at once

  const Sale edited = stored("s1");
  // Marked as synced on purpose: merges leave unsynced bills alone anyway, so without this the
  // refusals below would not prove the member rule.
  queue_->markSynced("s1", kShop, edited);
  EXPECT_EQ(queue_->mergeRemoteSales({oldInCloud}), 0);
  queue_->cacheHistoryReceipt(oldInCloud);
  EXPECT_EQ(stored("s1").memberId, "m_new");
  EXPECT_EQ(stored("s1").status, SaleStatus::active);

  // A copy with the new member confirms the change; from then on the cloud
  // is heard again.
  EXPECT_EQ(queue_->mergeRemoteSales({edited}), 0);
  EXPECT_EQ(queue_->mergeRemoteSales({oldInCloud}), 1);
  EXPECT_EQ(stored("s1").status, SaleStatus::voided);
}

TEST_F(MemorySaleQueueTest, ARemoteVoidReplacesASyncedCopyButKeepsThisDevicesFlags) {
  addSynced(sampleSale("s1", kShop));
  queue_->markStockApplied("s1", kShop);
  add(sampleSale("unsynced", kShop));
  // Both device flags are set opposite to the stored row, so taking either from the remote copy
  // would show.
  Sale remoteVoid = stored("s1").copyWith(
      {.status = SaleStatus::voided, .cancelReason = "ลูกค้าคืน", .stockApplied = false, .receiptPrinted = true});
  remoteVoid.total = 18;
  const Sale remoteUnsynced = stored("unsynced").copyWith({.status = SaleStatus::voided});
  Sale fresh = sampleSale("other-till", kShop);

  // The two are the void of s1 and the new bill from the other till. The unsynced bill keeps its
  // local state, and the sale with an empty id is skipped.
  EXPECT_EQ(queue_->mergeRemoteSales({remoteVoid, remoteUnsynced, fresh, sampleSale("", kShop)}), 2);

  const Sale merged = stored("s1");
  EXPECT_EQ(merged.status, SaleStatus::voided);
  EXPECT_EQ(merged.total, 18);
  EXPECT_TRUE(merged.stockApplied);
  EXPECT_FALSE(merged.receiptPrinted);
  EXPECT_TRUE(merged.cloudSynced);
  EXPECT_EQ(stored("unsynced").status, SaleStatus::active);
  // A bill that arrives from the cloud is already there, so it is stored as synced and not
  // uploaded again.
  EXPECT_TRUE(stored("other-till").cloudSynced);

  // A voided local bill is never brought back to active.
  queue_->cacheHistoryReceipt(stored("s1").copyWith({.status = SaleStatus::active}));
  EXPECT_EQ(stored("s1").status, SaleStatus::voided);
}

TEST_F(MemorySaleQueueTest, MergesTakeRefundsAndBuyerDetailsIntoASyncedCopy) {
  addSynced(sampleSale("s1", kShop));
  const Sale remote = stored("s1").copyWith({.buyerName = "บริษัท ก",
                                             .buyerTaxId = "0105551234567",
                                             .buyerPhone = "021234567",
                                             .returnedQuantities = std::map<std::string, double>{{"l1", 1}},
                                             .refundDocumentIds = std::vector<std::string>{"cn_1"}});
  EXPECT_EQ(queue_->mergeRemoteSales({remote}), 1);
  const Sale merged = stored("s1");
  EXPECT_EQ(merged.refundDocumentIds, std::vector<std::string>{"cn_1"});
  EXPECT_EQ(merged.buyerName, "บริษัท ก");
  EXPECT_EQ(merged.buyerTaxId, "0105551234567");
  EXPECT_EQ(merged.buyerPhone, std::nullopt);
  // The remote copy still has a phone number that the stored row lacks. Getting 0 here shows that
  // this difference alone does not count as a change.
  EXPECT_EQ(queue_->mergeRemoteSales({remote}), 0);
}

TEST_F(MemorySaleQueueTest, EditsOfBillsWithReturnsOrServicesKeepTheirMoney) {
  Sale withNote = sampleSale("returned", kShop);
  // A refund document id is what marks a bill as having returns; for a service bill it is the
  // product id of the line. Buyer details stay editable on the first, while a new discount, total
  // or status is refused.
  withNote.refundDocumentIds = {"cn_1"};
  const Sale note = add(withNote);
  Sale service = sampleSale("service", kShop);
  service.lines[0].productId = "svc_topup";
  add(service);

  settle(queue_->update(note.copyWith({.buyerName = "บริษัท ก", .buyerTaxId = "0105551234567"})));
  EXPECT_EQ(stored("returned").buyerTaxId, "0105551234567");
  EXPECT_THROW(settle(queue_->update(stored("returned").copyWith({.discount = 5.0}))), StateError);
  EXPECT_THROW(settle(queue_->update(stored("returned").copyWith({.status = SaleStatus::voided}))), StateError);
  EXPECT_THROW(settle(queue_->update(stored("service").copyWith({.total = 30.0}))), StateError);
  EXPECT_EQ(stored("returned").discount, 0);
  // Updating a bill that the queue does not hold completes without an error and does not add it.
  settle(queue_->update(sampleSale("absent", kShop)));
  EXPECT_FALSE(queue_->get("absent", kShop));
}

TEST_F(MemorySaleQueueTest, VoidingTwiceKeepsTheFirstVoidAndRefusedBillsStayActive) {
  add(sampleSale("s1", kShop));
  const SaleRow first = settle(queue_->voidSale("s1", kShop, "  ลูกค้าเปลี่ยนใจ "));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->cancelReason, "ลูกค้าเปลี่ยนใจ");
  EXPECT_EQ(first->cancelledAt, world_.clock.now());
  EXPECT_FALSE(first->cloudSynced);
  // Moves the clock on, so a second void that rewrote the time would differ from the first by five
  // minutes.
  world_.clock.advance(std::chrono::minutes(5));
  EXPECT_EQ(settle(queue_->voidSale("s1", kShop, "อีกครั้ง"))->cancelledAt, first->cancelledAt);

  Sale card = sampleSale("card", kShop);
  PaymentSplit edc;
  edc.amount = 20;
  // Card terminal data on a payment is what makes the queue refuse to void this bill.
  edc.edc = nlohmann::ordered_json{{"rrn", "123"}};
  card.payments = {edc};
  add(card);
  Sale returned = sampleSale("returned", kShop);
  returned.refundDocumentIds = {"cn_1"};
  add(returned);
  add(sampleSale("no-reason", kShop));
  EXPECT_THROW(settle(queue_->voidSale("card", kShop, "x")), StateError);
  EXPECT_THROW(settle(queue_->voidSale("returned", kShop, "x")), StateError);
  // A reason of only spaces is no error: the bill comes back unchanged and still active. An
  // unknown id gives a null row.
  EXPECT_EQ(settle(queue_->voidSale("no-reason", kShop, "  "))->status, SaleStatus::active);
  EXPECT_FALSE(settle(queue_->voidSale("absent", kShop, "x")));
  EXPECT_EQ(stored("card").status, SaleStatus::active);
}

TEST_F(MemorySaleQueueTest, AVoidAnswersOnlyOnceStoredAndAFailedWriteLeavesTheBillActive) {
  add(sampleSale("kept", kShop));
  add(sampleSale("refused", kShop));

  auto voiding = queue_->voidSale("kept", kShop, "ลูกค้าเปลี่ยนใจ");
  ASSERT_TRUE(settle(voiding));
  const auto afterKill = hydratedQueue();  // no flush: the void itself wrote the row
  EXPECT_EQ(stored("kept", afterKill.get()).status, SaleStatus::voided);
  EXPECT_EQ(stored("kept", afterKill.get()).cancelReason, "ลูกค้าเปลี่ยนใจ");

  prefs_.failWrites(true);
  try {
    settle(queue_->voidSale("refused", kShop, "คีย์ผิด"));
    ADD_FAILURE() << "a void that was not stored answered";
  } catch (const StateError& error) {
    EXPECT_EQ(std::string(error.what()), "บันทึกประวัติขายในเครื่องไม่สำเร็จ");
  }
  // The failed write must also be undone in memory, or the screen would show a void that storage
  // does not have.
  EXPECT_EQ(stored("refused").status, SaleStatus::active);
  prefs_.failWrites(false);
  // Writes work again and the queue is flushed first, so a void left waiting in memory would reach
  // storage here and be caught.
  const auto next = restarted();
  EXPECT_EQ(stored("refused", next.get()).status, SaleStatus::active);
  EXPECT_FALSE(stored("refused", next.get()).cancelReason);
}

// A new sale's stock goes in the sale's own commit: stored both or neither.
TEST_F(MemorySaleQueueTest, ASaleEnqueuedWithItsStockIsStoredMarkedWithItsLevelsOrMovesItBack) {
  const std::string level = StockLevelStore::keyFor(kShop, "p_rice");
  const auto levelText = [](int stock) {
    return R"({"storeId":"0891234567","productId":"p_rice","stock":)" + std::to_string(stock) + "}";
  };
  int movedBack = 0;
  // Stands in for the stock ledger. texts are written in the same commit as the sale, 9 being the
  // level after it; undo runs only if that commit fails and reports the level moved back to 10. It
  // runs after this lambda has returned, so it may refer only to variables of the test itself.
  const MemorySaleQueue::StockTake take = [&](const Sale&) {
    return MemorySaleQueue::StockMoved{.texts = {{level, levelText(9)}}, .undo = [&] {
                                         ++movedBack;
                                         return StockLevelStore::Texts{{level, levelText(10)}};
                                       }};
  };

  settle(queue_->enqueue(sampleSale("kept", kShop), take));
  const auto afterKill = hydratedQueue();  // no flush: the sale's commit wrote both
  EXPECT_TRUE(stored("kept", afterKill.get()).stockApplied);
  EXPECT_EQ(prefs_.getString(level), std::optional<std::string>(levelText(9)));
  EXPECT_EQ(movedBack, 0);

  prefs_.failWrites(true);
  // The refused sale leaves no trace: it is gone from the queue, undo ran exactly once, and
  // storage still has the 9 written with the first sale.
  EXPECT_THROW(settle(queue_->enqueue(sampleSale("refused", kShop), take)), StateError);
  EXPECT_EQ(movedBack, 1) << "the ledger moves back when the sale is not stored";
  EXPECT_FALSE(queue_->get("refused", kShop));
  prefs_.failWrites(false);
  EXPECT_EQ(prefs_.getString(level), std::optional<std::string>(levelText(9)));

  const MemorySaleQueue::StockTake failing = [](const Sale&) -> MemorySaleQueue::StockMoved {
    throw StateError("ledger");
  };
  // A failing ledger does not stop the sale: the enqueue succeeds, but without stockApplied.
  settle(queue_->enqueue(sampleSale("later", kShop), failing));
  EXPECT_FALSE(stored("later", hydratedQueue().get()).stockApplied) << "stored, for the stock stage to take";
  EXPECT_EQ(prefs_.getString(level), std::optional<std::string>(levelText(9)));
}

TEST_F(MemorySaleQueueTest, TheFlagsTheseOperationsSetSurviveARestart) {
  add(sampleSale("synced", kShop));
  add(sampleSale("stock", kShop));
  add(sampleSale("void", kShop));
  queue_->markSyncedMany({"synced"}, kShop, {stored("synced")});
  queue_->markStockApplied("stock", kShop);
  settle(queue_->voidSale("void", kShop, "ผิดราคา"));
  // Stored as synced without any mark call, and that flag has to survive the restart as well.
  queue_->mergeRemoteSales({sampleSale("remote", kShop)});

  const auto next = restarted();
  EXPECT_TRUE(stored("synced", next.get()).cloudSynced);
  EXPECT_TRUE(stored("stock", next.get()).stockApplied);
  EXPECT_EQ(stored("void", next.get()).status, SaleStatus::voided);
  EXPECT_EQ(stored("void", next.get()).cancelReason, "ผิดราคา");
  EXPECT_TRUE(stored("remote", next.get()).cloudSynced);
}

TEST_F(MemorySaleQueueTest, AReturnCommitIsStoredBeforeItCompletes) {
  Sale source = sampleSale("s1", kShop);
  source.refundDocumentIds = {"cn_1"};
  // The 66 form of the same number: the shops of the two bills are compared as shops, not as text,
  // so this pair is accepted.
  Sale creditNote = sampleSale("cn_1", "66891234567");
  creditNote.total = -20;

  auto commit = queue_->cacheReturnCommit(source, creditNote);
  settle(commit);
  const auto next = hydratedQueue();  // without a flush of this queue
  // Neither flag was set on the bill passed in; the commit sets both, so the bill is not uploaded
  // and its stock is not taken again.
  EXPECT_TRUE(stored("s1", next.get()).cloudSynced);
  EXPECT_TRUE(stored("s1", next.get()).stockApplied);
  EXPECT_EQ(stored("cn_1", next.get()).total, -20);

  // Three pairs are refused: a credit note of another shop, one with the same id as its source,
  // and one without an id.
  EXPECT_THROW(settle(queue_->cacheReturnCommit(source, sampleSale("cn_2", "0899999999"))), StateError);
  EXPECT_THROW(settle(queue_->cacheReturnCommit(source, source)), StateError);
  EXPECT_THROW(settle(queue_->cacheReturnCommit(source, sampleSale("", kShop))), StateError);
}

TEST_F(MemorySaleQueueTest, OnlyTheDemoShopDiscardsOtherDaysDemoSales) {
  // The demo shop's id depends on the day, so moving the clock's time back 24 hours gives an id
  // that has expired today.
  const std::string today = DemoShop::dailyStoreId(world_.clock.now());
  const std::string yesterday = DemoShop::dailyStoreId(world_.clock.now().subtract(std::chrono::hours(24)));
  add(sampleSale("today", today));
  add(sampleSale("yesterday", yesterday));
  add(sampleSale("real", kShop));

  // With a real shop given nothing is removed, not even yesterday's demo sale. Given today's demo
  // id, the next call removes that one and keeps the real shop's sale.
  queue_->discardExpiredDemo(kShop);
  EXPECT_EQ(queue_->all().size(), 3u);
  queue_->discardExpiredDemo(today);
  EXPECT_EQ(idsOf(queue_->all()), (std::vector<std::string>{"today", "real"}));
  // Today's demo sale does take part in stock, unlike a sale under the plain demo number in the
  // test of the reads.
  EXPECT_EQ(idsOf(queue_->needingStockApplied()), (std::vector<std::string>{"today", "real"}));
}

}  // namespace
}  // namespace tamberlo
