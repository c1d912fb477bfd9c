/*
 * Runs the stock count page against a simulated world of two devices, a and b, that share a draft
 * through a cloud document. Typed values gather in the page's sheet, a timer or the closing of the
 * page writes them to the draft, and a save turns counts into ledger stock and product patches
 * before it clears them. The two-device tests check that a count already applied on one device is
 * not applied again by the other. Work on timers and workers only moves on through pageTime,
 * settleFor and settleUntil, so their order matters.
 */
#include "features/admin/stock/stock_count_page.hpp"

#include <gtest/gtest.h>

#include <QToolButton>

#include "tests/features/admin/stock_count_world.hpp"

namespace tamberlo {
namespace {

using testing::StockCountWorld;
constexpr const char* kCountDoc = "shopStockCountDraft/0891112222";

class StockCountPageTest : public ::testing::Test {
 protected:
  StockCountPageTest() {
    world.addProducts({StockCountWorld::product("p1", "น้ำปลา", 10, "885001"),
                       StockCountWorld::product("p2", "ไข่ไก่", 30, "885002"),
                       StockCountWorld::product("p3", "Apple", 5, "885003")});
  }
  // Gives an empty string when the product has no patch, when the patch has no adjustment id, or
  // when the id is not a string. A test can therefore read empty as "no stock adjustment was
  // made".
  std::string adjustmentOf(testing::StockCountDevice& device, const std::string& productId) {
    // Kept in a local because patch points into it until the return.
    const ProductPatchSet set = world.patchesOf(device);
    const ProductPatch* patch = set.find(productId);
    if (patch == nullptr || !patch->contains("stockAdjustmentId") || !patch->at("stockAdjustmentId").is_string())
      return "";
    return patch->at("stockAdjustmentId").get<std::string>();
  }
  StockCountWorld world;
};

TEST_F(StockCountPageTest, ScannedOnlyListsTheLastScanFirstAndAppendsSearchHits) {
  StockCountPage* page = world.open(world.a);
  EXPECT_TRUE(page->listedIds().empty());
  // The third scan repeats p1. It adds no second row and does not move p1 back above p2.
  for (const char* code : {"885001", "885002", "885001"}) page->scanProduct(code);
  EXPECT_EQ(page->listedIds(), (std::vector<std::string>{"p2", "p1"})) << "a rescan keeps its place";
  page->search()->setText("Apple");
  EXPECT_EQ(page->listedIds(), (std::vector<std::string>{"p2", "p1", "p3"}));
  // Typing a count puts p3 on the list itself, at its head. Before that it was listed only as a
  // search hit, behind the scanned products.
  world.type(page, "p3", StockCountCard::counted, "4");
  page->search()->clear();
  EXPECT_EQ(page->listedIds(), (std::vector<std::string>{"p3", "p2", "p1"})) << "a count keeps it listed";

  page->scanProduct("");
  EXPECT_EQ(world.noticeText(), "ไม่พบสินค้าสำหรับบาร์โค้ดนี้");
  page->setScannedOnly(false);
  // The full list is built off the loop, so it is not there yet right after the switch.
  world.settleFor(10);
  // This is the order of the letters' code points: Latin first, then น before ไ.
  EXPECT_EQ(page->listedIds(), (std::vector<std::string>{"p3", "p1", "p2"})) << "every product by name, off the loop";
  page->setFilter(StockCountFilter::variance);
  // p3 was counted as 4 against a stock of 5; the other two have no count and so no difference.
  EXPECT_EQ(page->listedIds(), std::vector<std::string>{"p3"});
  EXPECT_EQ(page->saveButton()->text(), "บันทึก (1)");
}

TEST_F(StockCountPageTest, EveryLineTypedInABurstIsWrittenAtTheTimerAndOnClose) {
  StockCountPage* page = world.open(world.a);
  world.type(page, "p1", StockCountCard::counted, "1");
  world.type(page, "p1", StockCountCard::counted, "12");
  world.type(page, "p2", StockCountCard::price, "25");
  // No page time passes between the three entries, so one wait covers them: 600 ms falls short of
  // the 700, and 150 more makes 750.
  world.pageTime(std::chrono::milliseconds(600));
  EXPECT_TRUE(world.draftOf(world.a).empty()) << "700 ms after the last change";
  world.pageTime(std::chrono::milliseconds(150));
  world.settleFor(5);
  const StockCountDraft draft = world.draftOf(world.a);
  ASSERT_EQ(draft.size(), 2u) << "both lines of the burst";
  // Only the last text of a field counts: "1" was replaced by "12" before the write.
  EXPECT_EQ(draft.find("p1")->qty, 12);
  EXPECT_EQ(draft.find("p1")->by, "เอ");
  EXPECT_EQ(draft.find("p2")->price, 25);

  world.type(page, "p3", StockCountCard::counted, "2");
  // No page time has passed since p3 was typed, so the timer cannot have made this write.
  world.closeTop();
  EXPECT_EQ(world.draftOf(world.a).find("p3")->qty, 2) << "a write pending at close is made at once";
  EXPECT_EQ(world.cloud.document(kCountDoc)["lines"].size(), 3u);
}

TEST_F(StockCountPageTest, ADoubleTapSavesOnceAndTheCountIsStoredBeforeTheDraftClears) {
  StockCountPage* page = world.open(world.a);
  world.type(page, "p1", StockCountCard::counted, "7");
  world.type(page, "p2", StockCountCard::price, "25");
  world.harness.click(page->saveButton());
  // The second tap comes before the loop has run, so the first one must have blocked further saves
  // already.
  world.harness.click(page->saveButton());
  EXPECT_TRUE(page->saving());
  EXPECT_FALSE(page->saveButton()->isEnabled());
  // The pull and the device writes land from workers.
  bool confirmed = false;
  QString labelWhileAsked;
  EXPECT_TRUE(world.settleUntil([&] {
    // Overwritten on each poll until the dialog button is found, so it ends as the label shown
    // while the question was open. Once confirmed is true, the || below stops further clicks.
    if (!confirmed) labelWhileAsked = page->saveButton()->text();
    return confirmed = confirmed || world.clickDialogButton("บันทึก");
  }));
  EXPECT_EQ(labelWhileAsked, "บันทึก (2)") << "not saving while the question is open";
  bool savingShown = false;
  EXPECT_TRUE(world.settleUntil([&] {
    // The label appears only for a while, so having seen it once is remembered.
    savingShown = savingShown || page->saveButton()->text() == "กำลังบันทึก…";
    return !page->saving();
  }));
  EXPECT_TRUE(savingShown);
  world.settleFor(5);
  // A save started by the second tap would have left another dialog to confirm here.
  EXPECT_FALSE(world.clickDialogButton("บันทึก")) << "one dialog";
  EXPECT_EQ(world.noticeText(), "บันทึกแล้ว 2 รายการ");
  EXPECT_EQ(page->statusText(), "บันทึกแล้ว · ล้างร่างร่วมทุกเครื่องแล้ว");
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p1"), 7);
  const ProductPatchSet set = world.patchesOf(world.a);
  EXPECT_EQ(set.find("p1")->at("stock"), 7);
  EXPECT_FALSE(adjustmentOf(world.a, "p1").empty());
  EXPECT_TRUE(adjustmentOf(world.a, "p2").empty()) << "a price alone is no stock adjustment";
  EXPECT_EQ(set.find("p2")->at("price"), 25);
  EXPECT_TRUE(world.draftOf(world.a).empty());
  EXPECT_FALSE(page->sheet().hasEdits());
}

TEST_F(StockCountPageTest, ARefusedProductKeepsItsLineAndTheRefusalIsTheNotice) {
  // p2 is archived before the page opens, so the save can store p1 but is refused for p2.
  world.settle(world.a.patches.archive(testing::kCountShop, StockCountWorld::product("p2", "ไข่ไก่", 30)));
  StockCountPage* page = world.open(world.a);
  world.type(page, "p1", StockCountCard::counted, "7");
  world.type(page, "p2", StockCountCard::counted, "8");
  world.save(page);
  EXPECT_EQ(world.noticeText(), "สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่");
  // p1 went through and left the sheet; only the refused count stays, both here and in the draft.
  EXPECT_EQ(page->sheet().counted().size(), 1u);
  EXPECT_EQ(page->sheet().counted().at("p2"), 8);
  const StockCountDraft draft = world.draftOf(world.a);
  ASSERT_EQ(draft.size(), 1u);
  EXPECT_EQ(draft.find("p2")->qty, 8);
}

// B's page lies under A's; each saves while on top.
TEST_F(StockCountPageTest, ACountIsAppliedOnceAcrossDevices) {
  // Opened first so that it ends up under A's page; closeTop later takes A's away and leaves this
  // one on top.
  StockCountPage* onB = world.open(world.b);
  StockCountPage* onA = world.open(world.a);
  world.type(onA, "p1", StockCountCard::counted, "7");
  world.pageTime(std::chrono::milliseconds(800));
  world.settleFor(5);
  // Without this pull B would not hold p1, and its later save could not show that the line is left
  // out.
  onB->pullDraft(false);
  world.settleFor(10);
  EXPECT_EQ(onB->sheet().counted().at("p1"), 7) << "B holds A's line on its page";
  // B's offline line, which A never sees before its save.
  world.cloud.b.client.faults().setOffline(true);
  world.type(onB, "p3", StockCountCard::counted, "1");
  world.pageTime(std::chrono::milliseconds(800));
  world.settleFor(5);

  world.save(onA);
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p1"), 7);
  // Remembered so that the end of the test can tell that A's adjustment was not replaced by a
  // second one.
  const std::string firstAdjustment = adjustmentOf(world.a, "p1");
  // A till sale on B after A's save.
  world.b.hub.stockLedgerProvider().set("p1", 6);
  // B's queued write lands without A's marks; A's next pull puts them back.
  world.cloud.b.client.faults().clear();
  world.settleFor(10);
  onA->pullDraft(true);
  world.settleFor(10);

  world.closeTop();
  onB->pullDraft(false);
  world.settleFor(10);
  EXPECT_FALSE(onB->sheet().counted().contains("p1")) << "A's applied line left B's page";
  EXPECT_EQ(onB->sheet().counted().at("p3"), 1) << "B's own line stays";
  world.save(onB);
  // Applying the count of 7 again would overwrite the 6 left by the sale.
  EXPECT_EQ(world.b.hub.stockLedgerProvider().of("p1"), 6) << "the sale is not undone";
  EXPECT_TRUE(adjustmentOf(world.b, "p1").empty()) << "B never adjusted p1";
  EXPECT_FALSE(adjustmentOf(world.b, "p3").empty());
  EXPECT_EQ(adjustmentOf(world.a, "p1"), firstAdjustment);
}

TEST_F(StockCountPageTest, AClearThatFailsStillAppliesTheCountOnce) {
  StockCountPage* onB = world.open(world.b);
  StockCountPage* onA = world.open(world.a);
  world.type(onA, "p1", StockCountCard::counted, "7");
  world.pageTime(std::chrono::milliseconds(800));
  world.settleFor(5);
  onB->pullDraft(false);
  world.settleFor(10);

  // The clear reaches the cloud only after its time-out.
  world.save(onA, [&] { world.cloud.a.client.faults().completeLateNext(20, std::chrono::minutes(5)); });
  world.cloud.a.client.faults().clear();
  world.settleFor(600);
  EXPECT_EQ(world.a.hub.stockLedgerProvider().of("p1"), 7);
  // Differs from the counted 7, so a second application on B would show in the ledger.
  world.b.hub.stockLedgerProvider().set("p1", 6);

  // A's next pull carries its marks to the cloud; B's pull then drops the line.
  onA->pullDraft(false);
  world.settleFor(10);
  EXPECT_TRUE(world.cloud.document(kCountDoc)["applied"].contains("p1"));
  world.closeTop();
  onB->pullDraft(false);
  world.settleFor(10);
  EXPECT_FALSE(onB->sheet().hasEdits());
  // The sheet is empty by now, so the click must not open a dialog.
  world.harness.click(onB->saveButton());
  world.settleFor(5);
  EXPECT_FALSE(world.clickDialogButton("บันทึก")) << "nothing left to save";
  EXPECT_EQ(world.b.hub.stockLedgerProvider().of("p1"), 6);
}

TEST_F(StockCountPageTest, TheExportSavesAFileWithItsNoticeAndNoneAfterACancel) {
  StockCountPage* page = world.open(world.a);
  page->exportSheet();
  world.settleFor(2);
  ASSERT_EQ(world.downloads.size(), 1u);
  EXPECT_EQ(world.noticeText(), "Export ใบนับสต็อกแล้ว");
  // The newline before the name shows that Apple starts a row of its own after the header.
  EXPECT_NE(world.downloads[0].second.find("\nApple,"), std::string::npos);
  // The first notice has to go, or the last check would find its text instead of what the
  // cancelled export shows.
  world.harness.notices().hideCurrentSnackBar();
  world.settleFor(2);
  // Makes the next save question come back as cancelled.
  world.saveAnswer = false;
  page->exportSheet();
  world.settleFor(2);
  EXPECT_EQ(world.noticeText(), "");
}

TEST_F(StockCountPageTest, ACameraScanAddsTheProductAsAWedgeScanDoes) {
  StockCountPage* page = world.open(world.a);
  auto* camera = page->findChild<QToolButton*>("stockCountCameraScan");
  ASSERT_NE(camera, nullptr);
  const int depth = world.harness.navigator().depth();
  world.harness.click(camera);
  world.settleFor(2);
  ASSERT_EQ(world.harness.navigator().depth(), depth + 1) << "the scanner is open";
  // Closes the scanner with a code as its result. The std::any holds a std::string, and a cast
  // back has to name that exact type. The spaces around the code must not keep the product from
  // being found.
  world.harness.navigator().pop(std::any(std::string(" 885002 ")));
  world.settleFor(2);
  EXPECT_EQ(page->listedIds(), std::vector<std::string>{"p2"});
  EXPECT_TRUE(page->search()->text().isEmpty());
}

}  // namespace
}  // namespace tamberlo
