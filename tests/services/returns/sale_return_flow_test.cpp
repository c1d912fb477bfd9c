/*
 * Walks a return through the device-side flow: a draft is checked into a request, the request is
 * recorded, and the cloud documents are then compared with the device's sale history, ledger,
 * catalogue and stored patches. The fixture puts bill s1 in the cloud, hydrates the queue and
 * stocks the catalogue before each test body. Tests swap in a new device over the same storage to
 * stand for a restart, or over the second store device to start a refusal case afresh. Several
 * assertions turn on one rule: a request is pending before its outcome is known and is forgotten
 * only after the device has caught up.
 */
#include "services/returns/sale_return_flow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/services/returns/return_flow_world.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

using testing::kReturnShop;
using testing::returnDraft;
using testing::returnRights;
using testing::returnSource;
using testing::stockProduct;

class SaleReturnFlowTest : public ::testing::Test {
 public:
  // The member initialisers have already built the world and the first device here. The levels 5,
  // 1 and 40 are the base of later figures, such as 5 + 1 = 6 for p_a.
  SaleReturnFlowTest() {
    w.putSource(returnSource());
    w.run(device->queue.hydrate(kReturnShop));
    device->stock({stockProduct("p_a", 5), stockProduct("p_pack", 1), stockProduct("p_base", 40)});
  }

  // Everything lasting comes from the given store device, so a second call with the same one finds
  // the pending request the first left behind. That is how a restart is played.
  std::unique_ptr<testing::ReturnFlowDevice> deviceOn(testing::StoreDevice& d) {
    return std::make_unique<testing::ReturnFlowDevice>(d.preferences, d.fence, d.scope, d.till, w.world.loop,
                                                       w.world.clock);
  }
  // Gives the refusal's text, or "(accepted)" when the check went through, so an unexpected
  // success shows up as a plain string mismatch.
  std::string refusalOf(const SaleReturnDraft& draft, StaffPermissionSet rights = returnRights()) {
    return w.failureOf(device->flow.check(draft, rights));
  }
  // For recordings expected to succeed: the result is read without looking at hasError first.
  // Recording is settled with workers, while a check needs only the world's own run.
  RecordedSaleReturn record(const ReturnRequest& request) {
    auto recorded = testing::settleWithWorkers(w.world.loop, device->flow.record(request, returnRights()));
    return recorded.get();
  }
  ReturnRequest checked(const SaleReturnDraft& draft) {
    auto future = device->flow.check(draft, returnRights());
    w.run(future);
    return future.get().request;
  }
  // Needs a patch with a stock level for the product, so call it only after a restock has reached
  // the cloud.
  double cloudStock(const std::string& productId) {
    return w.patchesDoc()["patches"][productId]["stock"].get<double>();
  }

  // Declared before the device because the device's initialiser uses it, and so also destroyed
  // after it.
  testing::ReturnWorld w;
  std::unique_ptr<testing::ReturnFlowDevice> device = deviceOn(w.world.a);
};

// The order shows in the cases that carry two faults at once: whichever refusal comes back belongs
// to the earlier check.
TEST_F(SaleReturnFlowTest, TheChecksRefuseInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(SaleReturnDraft&, SaleReturnFlowTest&)> change;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"a quantity that is no number",
       [](SaleReturnDraft& d, SaleReturnFlowTest&) {
         // The blank reason is a second fault. The refusal must not be the one about the reason,
         // which puts the quantity check ahead of it.
         d.quantities = {{"a", std::nan("")}};
         d.reason = " ";
       },
       ""},
      {"a blank reason", [](SaleReturnDraft& d, SaleReturnFlowTest&) { d.reason = "  "; }, "ระบุเหตุผลการคืนสินค้า"},
      {"a tax document not confirmed",
       [](SaleReturnDraft& d, SaleReturnFlowTest&) {
         d.taxDocument = true;
         d.method = PaymentMethod::card;
       },
       "ตรวจสอบและยืนยันว่าบิลเดิมออกใบกำกับภาษีแล้ว"},
      {"a transfer without reference",
       [](SaleReturnDraft& d, SaleReturnFlowTest&) {
         d.method = PaymentMethod::promptPay;
         d.paymentReference = "  ";
       },
       "ระบุเลขอ้างอิงการคืนเงิน"},
      {"a restocked product no longer in the catalogue",
       [](SaleReturnDraft& d, SaleReturnFlowTest&) {
         d.source.lines[0].productId = "p_gone";
         d.restockLineIds = {"a"};
       },
       "ไม่พบ สินค้า a ในคลัง กรุณาปิดคืนเข้าสต็อก"},
      {"a restocked pack whose base is gone",
       [](SaleReturnDraft& d, SaleReturnFlowTest&) {
         // Line k's pack, p_pack, is in the catalogue, so only the lookup of its base product can
         // fail.
         d.quantities = {{"k", 1}};
         d.source.lines[1].packOfId = "p_base_gone";
         d.restockLineIds = {"k"};
       },
       "ไม่พบสินค้าหน่วยย่อยของแพ็ก"},
      {"a staff member without restock rights",
       [](SaleReturnDraft& d, SaleReturnFlowTest&) { d.restockLineIds = {"a"}; },
       "ต้องมีสิทธิ์จัดการคืนสินค้า คืน/ยกเลิกบิล และปรับสต็อก"},
      // Last: the waiting sale stays on the device for the cases after it.
      {"a sale of the shop not uploaded, whatever bill",
       [](SaleReturnDraft& d, SaleReturnFlowTest& t) {
         // The waiting sale is unrelated to the bill being returned, and the reason is blank as
         // well. The expected refusal shows that the check covers the whole shop and runs before
         // the reason is looked at.
         t.w.run(t.device->queue.enqueue(testing::sampleSale("waiting", kReturnShop)));
         d.reason = " ";
       },
       "มีบิลขายที่ยังไม่ซิงก์หรือยังไม่ตัดสต็อก กรุณาซิงก์ให้เสร็จก่อนคืนสินค้า"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device = deviceOn(w.world.b);  // a fresh device with an empty queue each time
    w.run(device->queue.hydrate(kReturnShop));
    device->stock({stockProduct("p_a", 5), stockProduct("p_pack", 1), stockProduct("p_base", 40)});
    SaleReturnDraft draft = returnDraft(returnSource(), {{"a", 1}});
    c.change(draft, *this);
    StaffPermissionSet rights = returnRights();
    // The rights are chosen by the case's name, so renaming the case without changing this string
    // would run it with full rights.
    if (std::string(c.name) == "a staff member without restock rights") rights.erase(StaffPermission::products);
    const std::string refusal = refusalOf(draft, rights);
    // An empty expected text means the wording is left open: the draft must be refused, but not
    // for its reason.
    if (c.refusal.empty()) {
      EXPECT_NE(refusal, "(accepted)");  // the quote's own refusal
      EXPECT_NE(refusal, "ระบุเหตุผลการคืนสินค้า");
    } else {
      EXPECT_EQ(refusal, c.refusal);
    }
    EXPECT_FALSE(device->store.pending(kReturnShop)) << "a refused check keeps nothing";
  }
}

TEST_F(SaleReturnFlowTest, TheRequestSendsTheTickedLinesWithAQuantityAndSnapshotsOfPackAndBase) {
  // Only the ledger drops to 0 while the catalogue still says 40, so the snapshot reveals which of
  // the two was read.
  device->ledger.set("p_base", 0);
  SaleReturnDraft draft = returnDraft(returnSource(), {{"k", 1}, {"a", 2}}, {"k", "a", "ticked-without-quantity"});
  draft.reason = "  ชำรุด  ";
  const ReturnRequest request = checked(draft);
  // The ticked order is kept, and the ticked id without a quantity is dropped.
  EXPECT_EQ(request.restockLineIds, (std::vector<std::string>{"k", "a"}));
  // Two lines give three snapshots, because the pack line brings both p_pack and its base.
  ASSERT_EQ(request.stockProducts.size(), 3u);
  EXPECT_EQ(request.stockProducts.at("p_a").stock, 5.0);
  EXPECT_EQ(request.stockProducts.at("p_pack").stock, 1.0);
  EXPECT_EQ(request.stockProducts.at("p_base").stock, 0.0) << "the ledger's level, not the catalogue's";
  EXPECT_EQ(request.reason, "ชำรุด");
  EXPECT_EQ(request.id.size(), std::string("refund_").size() + 36);
  EXPECT_TRUE(request.id.starts_with("refund_"));
  // Amounts are in satang: two of a at 10000 and one k at 5000 make 25000.
  EXPECT_EQ(request.expectedCents, 2 * 10000 + 5000);
}

TEST_F(SaleReturnFlowTest, ARecordingBringsHistoryPatchesCatalogueAndLedgerInLineThenForgetsTheRequest) {
  const ReturnRequest request = checked(returnDraft(returnSource(), {{"a", 1}, {"k", 1}}, {"a", "k"}));
  const int64_t revision = device->catalog.catalogRevisionProvider.value();
  const RecordedSaleReturn recorded = record(request);
  EXPECT_FALSE(recorded.localFailure);
  EXPECT_EQ(recorded.commit.creditNote.receiptNo, "CN2026-000001");
  EXPECT_FALSE(device->store.pending(kReturnShop));

  const SaleRow note = device->queue.get(request.id, kReturnShop);
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->returnInfo);
  const SaleRow source = device->queue.get("s1", kReturnShop);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->returnedQuantities.at("a"), 1.0);
  EXPECT_TRUE(source->cloudSynced);

  // One a lifts 5 to 6. One pack holds six base units, so p_base goes from 40 to 46, while p_pack
  // itself goes from 1 to 2.
  EXPECT_EQ(cloudStock("p_a"), 6.0);
  EXPECT_EQ(cloudStock("p_base"), 46.0);
  EXPECT_EQ(device->ledger.of("p_a"), 6.0);
  EXPECT_EQ(device->ledger.of("p_base"), 46.0);
  EXPECT_EQ(device->catalog.catalogIndexProvider().byId("p_pack")->stock, 2.0);
  EXPECT_GT(device->catalog.catalogRevisionProvider.value(), revision);
  // Reads the patches kept on the device, apart from the cloud document checked above.
  const ProductPatchSet stored = testing::settleWithWorkers(w.world.loop, device->patches.loadAll(kReturnShop)).get();
  ASSERT_TRUE(stored.find("p_a"));
  EXPECT_EQ((*stored.find("p_a"))["stock"].get<double>(), 6.0);
}

// A kill after the transaction leaves the cloud recorded, the device behind
// and the request pending; recording it again finishes the device once.
TEST_F(SaleReturnFlowTest, ARequestCutOffAfterItsTransactionIsFinishedByRecordingItAgain) {
  const ReturnRequest request = checked(returnDraft(returnSource(), {{"a", 1}}, {"a"}));
  // Committing through the store skips the flow's local steps, which leaves the same state as a
  // kill right after the transaction.
  auto cut = device->store.commit(request, returnRights());
  w.run(cut);
  ASSERT_FALSE(cut.hasError());
  const std::string number = cut.get().creditNote.receiptNo;

  device = deviceOn(w.world.a);  // the restart
  w.run(device->queue.hydrate(kReturnShop));
  // The catalogue starts again at 5, the level before the return, while the cloud already says 6.
  device->stock({stockProduct("p_a", 5)});
  const std::optional<ReturnRequest> pending = device->store.pending(kReturnShop);
  ASSERT_TRUE(pending);
  EXPECT_FALSE(device->queue.get(request.id, kReturnShop)) << "the device is behind the cloud";
  // The cloud holds the credit note, so dropping the request is refused and recording it again is
  // the way forward.
  EXPECT_EQ(w.failureOf(device->store.abandonPending(*pending)), "รายการบันทึกแล้ว กรุณาตรวจสอบรายการเดิมเพื่อรับใบลดหนี้");

  const RecordedSaleReturn again = record(*pending);
  EXPECT_EQ(again.commit.creditNote.receiptNo, number) << "the same credit note";
  EXPECT_EQ(w.salesDoc()["creditNoteCounters"]["2026"], 1);
  EXPECT_EQ(cloudStock("p_a"), 6.0) << "raised once";
  EXPECT_EQ(device->ledger.of("p_a"), 6.0);
  EXPECT_TRUE(device->queue.get(request.id, kReturnShop));
  EXPECT_FALSE(device->store.pending(kReturnShop));

  const RecordedSaleReturn third = record(*pending);  // repeating is harmless
  EXPECT_EQ(third.commit.creditNote.receiptNo, number);
  EXPECT_EQ(device->ledger.of("p_a"), 6.0);
  // The credit note and the marked bill: three commits of one request added no further entries.
  EXPECT_EQ(device->queue.forStore(kReturnShop).size(), 2u);
}

TEST_F(SaleReturnFlowTest, AFailedTransactionKeepsTheRequestPending) {
  const ReturnRequest request = checked(returnDraft(returnSource(), {{"a", 1}}));
  // Set after the check, so that only the recording meets the fault.
  w.world.a.client.faults().setOffline(true);
  EXPECT_NE(w.failureOf(device->flow.record(request, returnRights())), "(accepted)");
  ASSERT_TRUE(device->store.pending(kReturnShop));
  // The same fingerprint proves the kept request is unchanged and can be recorded later as it is.
  EXPECT_EQ(device->store.pending(kReturnShop)->fingerprint(), request.fingerprint());
  EXPECT_FALSE(device->queue.get(request.id, kReturnShop));
}

}  // namespace
}  // namespace tamberlo
