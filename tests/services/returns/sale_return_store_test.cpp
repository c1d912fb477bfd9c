/*
 * Commits returns straight through the store, without the draft check or the device's local
 * updates, and reads the cloud documents to see what each commit did. A commit adds a credit note,
 * marks the bill's returned quantities, moves the shop's yearly counter and, when lines are
 * restocked, raises the shared stock. Two stores over one cloud play two devices. Calling commit
 * on a store leaves the request pending until it is forgotten or abandoned, whereas the world's
 * own commit helper ends with it forgotten; which one a test uses decides what it can observe. The
 * last test covers only the request's JSON form.
 */
#include "services/returns/sale_return_store.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "tests/services/returns/return_world.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::kReturnShop;
using testing::returnRequest;
using testing::returnRights;
using testing::returnSource;
using testing::stockProduct;

class SaleReturnStoreTest : public ::testing::Test {
 protected:
  // A commit reads the bill from the cloud, and one that is missing there is refused as not
  // synced.
  void SetUp() override { w.putSource(returnSource()); }

  testing::ReturnWorld w;
};

TEST_F(SaleReturnStoreTest, CreditNotesAreNumberedPerShopYear) {
  const ReturnCommit first = w.commit(w.storeA, returnRequest(returnSource(), {{"a", 1}}));
  EXPECT_EQ(first.creditNote.receiptNo, "CN2026-000001");
  // One unit of a costs 100 baht, and a credit note carries it as a negative total and a negative
  // payment.
  EXPECT_EQ(first.creditNote.total, -100.0);
  EXPECT_EQ(first.creditNote.payments.at(0).amount, -100.0);
  EXPECT_EQ(first.creditNote.returnInfo->sourceSaleId, "s1");
  EXPECT_EQ(first.source.returnedQuantities.at("a"), 1.0);
  EXPECT_EQ(w.salesDoc()["creditNoteCounters"]["2026"], 1);

  // 23:30 UTC on 31 December is already the next year in shop time.
  w.world.clock.set(DateTime::utc(2026, 12, 31, 23, 30));
  // The first return changed the bill, so the next request is built from the bill as it now
  // stands, with one unit already returned.
  const Sale after = Sale::fromJson(w.receipt("s1"));
  const ReturnCommit next = w.commit(w.storeA, returnRequest(after, {{"a", 1}}, "0000000000000002"));
  // Numbering starts again at 1 in the new year, and the counter for 2026 keeps its value.
  EXPECT_EQ(next.creditNote.receiptNo, "CN2027-000001");
  EXPECT_EQ(w.salesDoc()["creditNoteCounters"]["2026"], 1);
  EXPECT_EQ(w.salesDoc()["creditNoteCounters"]["2027"], 1);
  EXPECT_EQ(w.receipt("s1")["refundDocumentIds"].size(), 2u);
  // The credit note keeps the fingerprint of its request, which ties the document to exactly that
  // content.
  EXPECT_EQ(w.receipt("refund_0000000000000002")["returnInfo"]["requestHash"],
            returnRequest(after, {{"a", 1}}, "0000000000000002").fingerprint());
}

TEST_F(SaleReturnStoreTest, ALostReplyIsRecoveredByCommittingTheSameRequestAgain) {
  const ReturnRequest request = returnRequest(returnSource(), {{"a", 1}});
  // The next call fails for the caller but still takes effect 20 seconds later, so the 30 seconds
  // advanced below are enough for it to land.
  w.world.a.client.faults().completeLateNext(1, 20s);
  EXPECT_NE(w.failureOf(w.storeA.commit(request, returnRights())), "(accepted)");
  EXPECT_TRUE(w.storeA.pending(kReturnShop));
  w.world.loop.advance(30s);  // the late transaction lands meanwhile
  // Kept whole, so that the comparison after the second commit would notice a change to any field.
  const auto recorded = w.receipt(request.id);
  ASSERT_FALSE(recorded.is_null());

  const ReturnCommit again = w.commit(w.storeA, request);
  EXPECT_EQ(again.creditNote.receiptNo, "CN2026-000001");
  EXPECT_EQ(w.salesDoc()["creditNoteCounters"]["2026"], 1) << "the counter moved once";
  EXPECT_EQ(w.receipt(request.id), recorded) << "nothing written the second time";
  EXPECT_EQ(w.receipt("s1")["returnedQuantities"]["a"], 1.0);
  EXPECT_FALSE(w.storeA.pending(kReturnShop));
}

// The recorder forgets the request once the device holds the commit, so a
// cut between the two leaves it to be recorded again.
TEST_F(SaleReturnStoreTest, ARecordedRequestStaysPendingUntilItsRecorderForgetsIt) {
  const ReturnRequest request = returnRequest(returnSource(), {{"a", 1}});
  // Called on the store directly, because the world's helper would forget the request as well.
  auto recorded = w.storeA.commit(request, returnRights());
  w.run(recorded);
  ASSERT_FALSE(recorded.hasError());
  EXPECT_TRUE(w.storeA.pending(kReturnShop));
  // This request differs in both id and quantity from the pending one, so forgetting it must have
  // no effect.
  w.storeA.forgetPending(returnRequest(returnSource(), {{"a", 2}}, "0000000000000009"));
  EXPECT_TRUE(w.storeA.pending(kReturnShop)) << "another request leaves it";
  w.storeA.forgetPending(request);
  EXPECT_FALSE(w.storeA.pending(kReturnShop));
}

TEST_F(SaleReturnStoreTest, TwoClientsReturningOneBillAtOnceNeverReturnAQuantityTwice) {
  // One unit each: both go through, with different numbers.
  auto one = w.storeA.commit(returnRequest(returnSource(), {{"a", 1}}, "aaaaaaaaaaaaaaa1"), returnRights());
  // Started before the first has been run, so the two commits compete for the same bill and the
  // same counter.
  auto two = w.storeB.commit(returnRequest(returnSource(), {{"a", 1}}, "bbbbbbbbbbbbbbb1"), returnRights());
  w.run(one);
  w.run(two);
  EXPECT_NE(one.get().creditNote.receiptNo, two.get().creditNote.receiptNo);
  // A store refuses a new request while another is pending, so both are forgotten before the
  // second round. Rebuilding a request from the same arguments is enough to name it.
  w.storeA.forgetPending(returnRequest(returnSource(), {{"a", 1}}, "aaaaaaaaaaaaaaa1"));
  w.storeB.forgetPending(returnRequest(returnSource(), {{"a", 1}}, "bbbbbbbbbbbbbbb1"));
  EXPECT_EQ(w.receipt("s1")["returnedQuantities"]["a"], 2.0);

  // Two units each of the one left: the second to commit is refused.
  w.putSource(returnSource());
  // The bill has just been put back with nothing returned, but the shop's counter still stands at
  // 2. Two returns of two units together exceed what the bill holds.
  auto three = w.storeA.commit(returnRequest(returnSource(), {{"a", 2}}, "aaaaaaaaaaaaaaa2"), returnRights());
  auto four = w.storeB.commit(returnRequest(returnSource(), {{"a", 2}}, "bbbbbbbbbbbbbbb2"), returnRights());
  w.run(three);
  w.run(four);
  // Comparing the two flags as unequal demands one success and one failure without fixing which
  // client wins.
  EXPECT_NE(three.hasError(), four.hasError()) << "exactly one goes through";
  EXPECT_EQ(w.receipt("s1")["returnedQuantities"]["a"], 2.0);
  // Two numbers from the first round and one from the second: the refused commit used none.
  EXPECT_EQ(w.salesDoc()["creditNoteCounters"]["2026"], 3);
}

TEST_F(SaleReturnStoreTest, APendingRequestBlocksOthersSurvivesARestartAndIsAbandonedOnlyWhileUnrecorded) {
  const ReturnRequest request = returnRequest(returnSource(), {{"a", 1}});
  const ReturnRequest other = returnRequest(returnSource(), {{"a", 2}}, "0000000000000009");
  w.world.a.client.faults().failNext(1, "unavailable");
  EXPECT_NE(w.failureOf(w.storeA.commit(request, returnRights())), "(accepted)");

  // A second store over the same device's storage stands for the restarted app.
  SaleReturnStore restarted = w.storeOf(w.world.a);
  ASSERT_TRUE(restarted.pending(kReturnShop));
  EXPECT_EQ(restarted.pending(kReturnShop)->fingerprint(), request.fingerprint());
  // Refused because of the pending request, and the missing receipt shows that nothing was written
  // for the other one.
  EXPECT_EQ(w.failureOf(restarted.commit(other, returnRights())), "มีรายการคืนที่ยังไม่ยืนยันผล กรุณาตรวจรายการเดิมก่อน");
  EXPECT_TRUE(w.receipt(other.id).is_null());

  // Abandoning another request leaves this one pending.
  w.run(restarted.abandonPending(other));
  EXPECT_TRUE(restarted.pending(kReturnShop));

  // The pending request does not block itself, and committing it is how its outcome gets settled.
  w.commit(restarted, request);
  EXPECT_FALSE(restarted.pending(kReturnShop));
  // Refused although nothing is pending any more: what counts is that the cloud holds the credit
  // note.
  EXPECT_EQ(w.failureOf(restarted.abandonPending(request)), "รายการบันทึกแล้ว กรุณาตรวจสอบรายการเดิมเพื่อรับใบลดหนี้");

  // A request that never reached the cloud can be abandoned.
  w.world.a.client.faults().failNext(1, "unavailable");
  // The failure is expected and not looked at; the call is there only to leave the request
  // pending.
  w.run(restarted.commit(other, returnRights()));
  w.run(restarted.abandonPending(other));
  EXPECT_FALSE(restarted.pending(kReturnShop));
}

TEST_F(SaleReturnStoreTest, RefusalsWriteNothing) {
  // A change may alter the bill as well as the request, since the bill goes to the cloud only
  // after it has run.
  struct Case {
    const char* name;
    std::function<void(Sale&, ReturnRequest&)> change;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"VAT bill without a tax document",
       [](Sale& s, ReturnRequest& r) {
         s.vatAmount = 26.17;
         // Built again from the changed bill so that the expected VAT matches, leaving the missing
         // tax document as the reason for refusal.
         r = returnRequest(s, {{"a", 1}});
       },
       "บิลที่มีภาษีต้องออกใบลดหนี้ภาษี"},
      {"transfer without a reference", [](Sale&, ReturnRequest& r) { r.method = PaymentMethod::promptPay; },
       "ระบุเลขอ้างอิงการโอนคืนหรือคืนเงินผ่านผู้ให้บริการ"},
      {"101st return", [](Sale& s, ReturnRequest&) { s.refundDocumentIds.assign(100, "refund_earlier"); },
       "บิลนี้มีเอกสารคืนครบ 100 รายการแล้ว"},
      {"changed quote", [](Sale&, ReturnRequest& r) { r.expectedCents += 1; },
       "ยอดหรือจำนวนคืนเปลี่ยนแล้ว กรุณาตรวจบิลเดิมก่อนคืนเงิน"},
      {"restocking a line not returned", [](Sale&, ReturnRequest& r) { r.restockLineIds = {"k"}; },
       "รายการคืนเข้าสต็อกไม่ถูกต้อง"},
      {"restocking without the product", [](Sale&, ReturnRequest& r) { r.restockLineIds = {"a"}; },
       "ไม่พบสินค้าในคลัง กรุณาคืนเงินโดยไม่คืนเข้าสต็อก"},
      {"source not synced", [](Sale&, ReturnRequest& r) { r.saleId = "s_missing"; }, "บิลเดิมยังไม่ซิงก์ กรุณาซิงก์ประวัติขายก่อน"},
      {"without rights to restock", [](Sale&, ReturnRequest& r) { r.restockLineIds = {"a"}; },
       "ต้องมีสิทธิ์จัดการคืนสินค้า คืน/ยกเลิกบิล และปรับสต็อก"},
      {"bad id", [](Sale&, ReturnRequest& r) { r.id = "refund_short"; }, "ข้อมูลการคืนเงินไม่ครบหรือไม่ถูกต้อง"},
      {"tax document without the buyer's tax id",
       [](Sale&, ReturnRequest& r) {
         // The other tax fields are filled in, so the five-digit buyer id is the one at fault.
         r.taxDocument = true;
         r.issuerTaxId = "0105551234567";
         r.issuerAddress = "กรุงเทพ";
         r.buyerName = "บริษัท ก";
         r.buyerAddress = "นนทบุรี";
         r.buyerTaxId = "12345";
       },
       "ใบลดหนี้ภาษีต้องมีชื่อ ที่อยู่ และเลขผู้เสียภาษีของร้านกับผู้ซื้อครบ"},
      {"tax document for another buyer",
       [](Sale& s, ReturnRequest& r) {
         // Both buyers have complete details, so what is refused is the mismatch between bill and
         // request.
         s.buyerTaxId = "0105559999999";
         s.buyerName = "บริษัท ข";
         s.buyerAddress = "ชลบุรี";
         r.taxDocument = true;
         r.issuerTaxId = "0105551234567";
         r.issuerAddress = "กรุงเทพ";
         r.buyerName = "บริษัท ก";
         r.buyerAddress = "นนทบุรี";
         r.buyerTaxId = "0105550000000";
       },
       "ผู้ซื้อในใบลดหนี้ต้องตรงกับใบกำกับภาษีเดิม"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sale source = returnSource();
    ReturnRequest request = returnRequest(source, {{"a", 1}});
    c.change(source, request);
    w.putSource(source);
    StaffPermissionSet rights = returnRights();
    // This case changes the request exactly as the one about the missing product does. Only the
    // rights differ, so its refusal shows that rights are checked before the product is looked up.
    // The match is by name, so keep the two strings equal.
    if (std::string(c.name) == "without rights to restock") rights.erase(StaffPermission::products);
    EXPECT_EQ(w.failureOf(w.storeA.commit(request, rights)), c.refusal);
    EXPECT_TRUE(w.receipt(request.id).is_null());
    // The world is shared by all cases, so a counter written by any one of them would also show up
    // in those after it.
    EXPECT_TRUE(w.salesDoc().is_null());
    // Clears whatever the refused commit may have left pending, which could otherwise block the
    // next case with a different refusal.
    w.run(w.storeA.abandonPending(request));
  }
}

TEST_F(SaleReturnStoreTest, ATaxCreditNoteCarriesTheBuyerAndTheVatInSatang) {
  Sale source = returnSource();
  source.vatAmount = 26.17;
  source.buyerName = "บริษัท ก";
  source.buyerAddress = "นนทบุรี";
  source.buyerTaxId = "0105550000000";
  w.putSource(source);
  // Built after the VAT and the buyer are set on the bill, because the expected amounts are worked
  // out from it.
  ReturnRequest request = returnRequest(source, {{"a", 1}});
  request.taxDocument = true;
  request.method = PaymentMethod::promptPay;
  request.paymentReference = "TRX-1";
  request.issuerTaxId = "0105551234567";
  request.issuerAddress = "กรุงเทพ";
  // The spaces are deliberate: the name must still match the bill's, which has none.
  request.buyerName = " บริษัท ก ";
  request.buyerAddress = "นนทบุรี";
  request.buyerTaxId = "0105550000000";
  // The VAT is shared out by amount: 2617 satang × 10000 / 40000 = 654.25, rounded to 654.
  ASSERT_EQ(request.expectedVatCents, 654);

  const Sale note = w.commit(w.storeA, request).creditNote;
  EXPECT_EQ(note.vatAmount, -6.54);
  EXPECT_EQ(note.total, -100.0);
  EXPECT_EQ(note.payments.at(0).label, "เงินโอน");
  // Net amounts leave out the VAT: 10000 − 654 = 9346 for the credit and 40000 − 2617 = 37383 for
  // the original bill.
  EXPECT_EQ(note.returnInfo->creditNetCents, 10000 - 654);
  EXPECT_EQ(note.returnInfo->originalNetCents, 40000 - 2617);
  EXPECT_TRUE(note.returnInfo->taxDocument);
  // Read back from the cloud document, so the reference is shown to be stored and not just present
  // in the reply.
  EXPECT_EQ(Sale::fromJson(w.receipt(request.id)).returnInfo->paymentReference, "TRX-1");
}

TEST_F(SaleReturnStoreTest, CloudlessDemoAndDeviceOnlyShopsAreRefused) {
  const ReturnRequest request = returnRequest(returnSource(), {{"a", 1}});
  // The false gives a store without a cloud connection.
  SaleReturnStore cloudless = w.storeOf(w.world.a, false);
  EXPECT_EQ(w.failureOf(cloudless.commit(request, returnRights())), "เชื่อมต่อคลาวด์ก่อนบันทึกการคืนเงิน");

  ReturnRequest demo = request;
  // Only the shop code changes, so the refusal comes from the shop and not from the return.
  demo.storeId = std::string(DemoShop::kShopCode);
  EXPECT_EQ(w.failureOf(w.storeA.commit(demo, returnRights())),
            "โหมดเดโม่เก็บข้อมูลในเครื่อง ฟังก์ชันแชร์ข้อมูลข้ามเครื่องใช้ได้ในร้านจริง");

  w.run(w.world.b.scope.installForNewAccount(kReturnShop));
  // Only the fact of a refusal is checked here, not its wording.
  EXPECT_NE(w.failureOf(w.storeB.commit(request, returnRights())), "(accepted)");
  EXPECT_TRUE(w.receipt(request.id).is_null());
}

TEST_F(SaleReturnStoreTest, RestockingStartsSharedStockAtTheDeviceLevelThenAddsToIt) {
  ReturnRequest request = returnRequest(returnSource(), {{"a", 1}, {"k", 1}});
  request.restockLineIds = {"k", "a"};
  // These are the device's levels, used because the cloud has none yet: 5 + 1 = 6 for p_a, 2 + 1 =
  // 3 for p_pack, and 30 + 1 × 6 = 36 for p_base.
  request.stockProducts = {
      {"p_a", stockProduct("p_a", 5)}, {"p_pack", stockProduct("p_pack", 2)}, {"p_base", stockProduct("p_base", 30)}};
  const ReturnCommit first = w.commit(w.storeA, request);
  const auto patches = w.patchesDoc()["patches"];
  EXPECT_EQ(patches["p_a"]["stock"], 6.0);
  EXPECT_EQ(patches["p_pack"]["stock"], 3.0);
  EXPECT_EQ(patches["p_base"]["stock"], 36.0) << "a pack restocks its base by quantity × pack quantity";
  EXPECT_EQ(patches["p_a"]["stockManaged"], true);
  EXPECT_EQ(w.patchesDoc()["schema"], "product_patches_v1");
  // The clock has not moved since the commit, so its time can be compared exactly. The same start
  // is kept in the patch and in the sales document.
  const std::string since = w.world.clock.now().toUtc().toIso8601String();
  EXPECT_EQ(patches["p_a"]["stockManagedSince"], since);
  EXPECT_EQ(w.salesDoc()["stockManagedSince"]["p_a"], since);
  EXPECT_EQ(first.patches.size(), 3u);
  EXPECT_EQ(w.receipt(request.id)["managedStockQuantities"]["p_base"], 6.0);

  // Once shared, the cloud level counts, not the device's.
  w.world.clock.advance(1h);
  // An hour has passed, so a start time written anew by the second commit would differ from the
  // first.
  const Sale after = Sale::fromJson(w.receipt("s1"));
  ReturnRequest later = returnRequest(after, {{"a", 1}}, "0000000000000002");
  later.restockLineIds = {"a"};
  // The device claims 100 but the cloud holds 6, so the result must be 7 and not 101.
  later.stockProducts = {{"p_a", stockProduct("p_a", 100)}};
  w.commit(w.storeA, later);
  EXPECT_EQ(w.patchesDoc()["patches"]["p_a"]["stock"], 7.0);
  EXPECT_EQ(w.patchesDoc()["patches"]["p_a"]["stockManagedSince"], since);
}

TEST_F(SaleReturnStoreTest, FindsTheOneReturnableBill) {
  // The spaces around the receipt number are ignored in the search.
  auto found = w.storeA.findOriginal(kReturnShop, "  R-s1 ");
  w.run(found);
  EXPECT_EQ(found.get().id, "s1");
  EXPECT_EQ(w.failureOf(w.storeA.findOriginal(kReturnShop, "R-none")), "ไม่พบบิล หรือเลขบิลซ้ำ กรุณาตรวจสอบประวัติขาย");
  Sale voided = returnSource("s2");
  // This bill is found but cannot be returned, which has its own message, apart from the one for a
  // missing or repeated number.
  voided.status = SaleStatus::voided;
  w.putSource(voided);
  EXPECT_EQ(w.failureOf(w.storeA.findOriginal(kReturnShop, "R-s2")), "บิลนี้คืนสินค้าไม่ได้");
}

TEST(ReturnRequestTest, ReadsStrictlyAndFingerprintsItsCanonicalText) {
  // Quantities and ticked lines are given with k first, so the sorted JSON below shows an order
  // that does not depend on the caller. Equal content therefore gives equal fingerprints.
  ReturnRequest request = returnRequest(returnSource(), {{"k", 1}, {"a", 2}});
  request.restockLineIds = {"k", "a"};
  const auto json = request.toJson();
  EXPECT_EQ(json["quantities"].dump(), R"({"a":2.0,"k":1.0})");
  EXPECT_EQ(json["restockLineIds"].dump(), R"(["a","k"])");
  const ReturnRequest back = ReturnRequest::fromJson(json);
  EXPECT_EQ(back.fingerprint(), request.fingerprint());
  EXPECT_EQ(request.fingerprint().size(), 64u);

  auto withoutOptional = json;
  withoutOptional.erase("caseId");
  withoutOptional.erase("paymentReference");
  EXPECT_EQ(ReturnRequest::fromJson(withoutOptional).caseId, "");
  auto notTrue = json;
  // The number 1 is not the boolean true, so it reads as false instead of being converted or
  // refused.
  notTrue["taxDocument"] = 1;
  EXPECT_FALSE(ReturnRequest::fromJson(notTrue).taxDocument);
  // The first two fields are removed to show they are required, while the method stays present
  // with an unknown value.
  for (const char* broken : {"buyerName", "actor", "method"}) {
    auto bad = json;
    if (std::string(broken) == "method") {
      bad["method"] = "cheque";
    } else {
      bad.erase(broken);
    }
    EXPECT_THROW(ReturnRequest::fromJson(bad), ReturnError) << broken;
  }
}

}  // namespace
}  // namespace tamberlo
