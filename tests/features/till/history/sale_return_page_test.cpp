/*
 * Follows a return of goods from the form through the confirmation to a recorded credit note, and
 * checks what is left when that path breaks off. The world places a bill on the device and in the
 * cloud, opens the page by receipt number and waits until it is idle; the tests then type a
 * quantity and a reason, save, and answer the question. A confirmed request that could not be
 * recorded stays pending in the shared return store, where the next page finds it. Cloud faults
 * and staff rights are switched in the middle of a test to reach such states.
 */
#include "features/till/history/sale_return_page.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/storage/durable_text_store.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "tests/features/till/sales_history_world.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/navigation/pos_page_openers.hpp"

namespace tamberlo {
namespace {

using testing::SalesHistoryWorld;

// The history of the till whose bill detail opens the real return page over
// the hub's return store, on the world's embedded cloud.
class ReturnPageWorld : public SalesHistoryWorld {
 public:
  // Starts the ledger at five pieces, the figure from which the stock checks below count.
  explicit ReturnPageWorld(QSize size = {1280, 720}) : SalesHistoryWorld(size) {
    hub.stockLedgerProvider().set("p_water", 5);
  }

  // Replaces the return opener of the world's plain services. It and open() refer to each other,
  // but the lambda calls open() only when a page is asked for, so building the services does not
  // recurse. The lambda captures the world, which therefore has to outlive the pages.
  SalesHistoryServices returnServices() {
    SalesHistoryServices history = services();
    history.returnPage = [this](QWidget* context, std::string receiptNo) {
      return pushPosPage<bool>(context, [this, receiptNo] { return open(receiptNo); })
          .then([](const std::optional<bool>&) {});
    };
    return history;
  }
  // Returns a bare new page, whose ownership passes to whoever pushes or mounts it. The flow and
  // the page share the hub's one return store, which is how a pending request is seen by both.
  SaleReturnPage* open(const std::string& receiptNo) {
    return new SaleReturnPage({.history = returnServices(),
                               .returns = hub.saleReturnStoreProvider(),
                               .flow = SaleReturnFlow({.queue = hub.saleQueueProvider(),
                                                       .store = hub.saleReturnStoreProvider(),
                                                       .catalog = hub.catalog,
                                                       .ledger = hub.stockLedgerProvider(),
                                                       .patches = patches})},
                              receiptNo, "");
  }
  // Pushes a page for the receipt number and lets it restore.
  SaleReturnPage* push(const std::string& receiptNo) {
    SaleReturnPage* page = harness.mount(open(receiptNo));
    for (int i = 0; i < 5; ++i) harness.settle();  // the restore runs after the first frame
    // The restore may still be asking the cloud after those frames, and the tests read the source
    // sale as soon as they get the page.
    settleUntil([page] { return !page->busy(); });
    return page;
  }
  SaleReturnPage* current() { return harness.window().findChild<SaleReturnPage*>(); }
  void closeTop() {
    harness.navigator().remove(harness.navigator().top());
    settleUntil([] { return true; });
  }

  // The bill in the device history and, uploaded, in the cloud.
  Sale uploaded(const std::string& id, double qty = 3, double total = 30) {
    Sale sale = bill(id, total);
    sale.lines[0].lineId = "l1";
    sale.lines[0].qty = qty;
    sale.lines[0].unitPrice = 10;
    sale.subtotal = total;
    sale.cloudSynced = true;
    add(sale);
    cloud.putDocument(SaleReturnStore::receiptPath(kShop, id), sale.toJson());
    return sale;
  }
  // Returns nothing because a fatal gtest assertion can only be used in a void function. A failed
  // one leaves this helper alone, not the calling test.
  void type(const char* name, const QString& text) {
    auto* edit = find<QLineEdit>(name);
    ASSERT_TRUE(edit) << name;
    edit->setText(text);
    harness.settle();
  }
  void typeReason(const QString& text) {
    auto* editor = find<QPlainTextEdit>("return-reason");
    ASSERT_TRUE(editor);
    editor->setPlainText(text);
  }
  // Looks for the button by its text inside dialogs of the given name, so a button with the same
  // text on the page behind is not hit. False means that the dialog or the button was not there.
  bool answer(const char* dialog, const QString& button) {
    for (auto* frame : harness.window().findChildren<PosDialogFrame*>(dialog)) {
      for (auto* candidate : frame->findChildren<QPushButton*>()) {
        if (candidate->text() == button) {
          harness.click(candidate);
          return true;
        }
      }
    }
    return false;
  }
  // Saves and answers, then waits for the page to be idle again, whichever way the answer leads.
  // The page is looked up afresh on each turn, so the wait also copes with a moment when none is
  // in the window.
  void saveAnswering(const QString& button) {
    click("return-save");
    settleUntil([this] { return harness.window().findChild<PosDialogFrame*>("return-confirm-dialog") != nullptr; });
    ASSERT_TRUE(answer("return-confirm-dialog", button));
    settleUntil([this] {
      auto* page = current();
      return page && !page->busy();
    });
  }

  // The order of these two matters: the patch store is built on the durable store and is destroyed
  // before it. Both also use members of the base class, which exist by then.
  DurableTextStore durable{prefs, fence.fence};
  ShopProductPatchStore patches{cloud.a.till.services(), durable, prefs};
};

class SaleReturnPageTest : public ::testing::Test {
 protected:
  ReturnPageWorld w;
};

TEST_F(SaleReturnPageTest, TheBillDetailsButtonOpensThePageOnThatBillAndARecordingShowsTheCreditNote) {
  w.uploaded("INV-1");
  // Has to be set before the history is opened, because it swaps in a history whose return button
  // leads to the real page.
  w.moreOpeners = [this](TillPageOpeners& openers) {
    openers.salesHistory = [this](QWidget* context) {
      return showSalesHistorySheet(context, {}, [this] { return new SalesHistoryPage(w.returnServices()); });
    };
  };
  w.openRow(w.openHistory(), 0);
  w.click("sale-manage-bill");
  w.click("bill-return-items");
  // The page appears before its bill is loaded, so both are waited for.
  w.settleUntil([this] { return w.current() && w.current()->sourceSale(); });
  SaleReturnPage* page = w.current();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->sourceSale()->id, "INV-1");
  EXPECT_EQ(w.textOf("return-line-text-l1"), "ขาย 3.0 ชิ้น · คืนแล้ว 0.0 · เหลือ 3.0");
  EXPECT_FALSE(w.find<QPushButton>("return-save")->isEnabled()) << "nothing chosen yet";

  w.type("return-qty-l1", "1");
  // One of three pieces at 10 baht each, without VAT on the bill.
  EXPECT_EQ(w.textOf("return-refund"), "ยอดคืน 10.00 บาท · VAT 0.00 บาท");
  w.typeReason("ชำรุด");
  auto* restock = w.find<QCheckBox>("return-restock-l1");
  ASSERT_TRUE(restock->isEnabled()) << "the owner holds the stock right";
  restock->setChecked(true);
  w.saveAnswering("คืนเงินแล้ว · บันทึก");
  ASSERT_TRUE(page->committed());
  EXPECT_EQ(w.textOf("return-committed-headline"), "บันทึกแล้ว · CN2026-000001");
  // Once recorded, the request must be gone from the store, or the next return page would open on
  // it.
  EXPECT_FALSE(w.hub.saleReturnStoreProvider().pending(SalesHistoryWorld::kShop));
  EXPECT_TRUE(w.hub.saleQueueProvider().get(page->committed()->id, SalesHistoryWorld::kShop));
  // Five at the start plus the one piece whose restock box was ticked.
  EXPECT_EQ(w.hub.stockLedgerProvider().of("p_water"), 6) << "restocked on the device";
  EXPECT_EQ(w.hub.saleQueueProvider().get("INV-1", SalesHistoryWorld::kShop)->returnedQuantities.at("l1"), 1.0);
}

TEST_F(SaleReturnPageTest, QuantitiesFillTheRestSkipZerosAndRefuseWhatIsNoNumber) {
  Sale sale = w.uploaded("INV-2");
  sale.returnedQuantities = {{"l1", 1.0}};
  // Only the cloud document learns of the earlier return; the device copy still says nothing was
  // returned. The line showing 1.0 returned and 2.0 left thus proves that the page goes by the
  // cloud.
  w.cloud.putDocument(SaleReturnStore::receiptPath(SalesHistoryWorld::kShop, "INV-2"), sale.toJson());
  SaleReturnPage* page = w.push("INV-2");
  ASSERT_TRUE(page && page->sourceSale());
  EXPECT_EQ(w.textOf("return-line-text-l1"), "ขาย 3.0 ชิ้น · คืนแล้ว 1.0 · เหลือ 2.0");
  // Filling takes what is left and not what was sold, so 3 sold less 1 returned gives 2.0 and a
  // refund of 20.00.
  w.click("return-fill-all");
  EXPECT_EQ(w.find<QLineEdit>("return-qty-l1")->text(), "2.0");
  EXPECT_EQ(w.textOf("return-refund"), "ยอดคืน 20.00 บาท · VAT 0.00 บาท");
  // Zeros and blanks mean that the line is not being returned. Without a chosen line there is no
  // quote.
  for (const QString& none : {"0", "0.0", "   "}) {
    w.type("return-qty-l1", none);
    EXPECT_FALSE(page->quote()) << none.toStdString() << ": nothing chosen";
  }
  w.type("return-qty-l1", "abc");
  EXPECT_FALSE(page->quote());
  EXPECT_EQ(w.textOf("return-refund"), "ยอดคืน 0.00 บาท · VAT 0.00 บาท");
  EXPECT_FALSE(w.find<QPushButton>("return-save")->isEnabled());
}

// The VAT amount on the source bill takes the choice away: the box is ticked and locked, and the
// buyer is copied from the bill as read-only text.
TEST_F(SaleReturnPageTest, AVatBillAlwaysIssuesATaxCreditNoteKeepingTheSourceBuyer) {
  Sale sale = w.uploaded("INV-3");
  sale.vatAmount = 1.96;
  sale.buyerName = "บริษัท ก";
  sale.buyerTaxId = "0105550000000";
  w.cloud.putDocument(SaleReturnStore::receiptPath(SalesHistoryWorld::kShop, "INV-3"), sale.toJson());
  w.push("INV-3");
  auto* tax = w.find<QCheckBox>("return-tax-document");
  ASSERT_TRUE(tax);
  EXPECT_TRUE(tax->isChecked());
  EXPECT_FALSE(tax->isEnabled());
  EXPECT_TRUE(w.find<QLineEdit>("return-buyer-name")->isReadOnly());
  EXPECT_EQ(w.find<QLineEdit>("return-buyer-name")->text(), "บริษัท ก");
}

TEST_F(SaleReturnPageTest, ADeclinedConfirmationLeavesNoPendingRequest) {
  w.uploaded("INV-4");
  SaleReturnPage* page = w.push("INV-4");
  w.type("return-qty-l1", "1");
  w.typeReason("ชำรุด");
  // The answer that goes back to the form. The request must be dropped again, since a stored one
  // would block the next return with a refund that was not paid.
  w.saveAnswering("กลับไปตรวจสอบ");
  EXPECT_FALSE(page->committed());
  EXPECT_FALSE(page->pendingRequest());
  EXPECT_FALSE(w.hub.saleReturnStoreProvider().pending(SalesHistoryWorld::kShop));
  EXPECT_TRUE(w.find<QPushButton>("return-save")->isEnabled()) << "back on the form";
}

TEST_F(SaleReturnPageTest, APendingRequestOutlivesThePageTakesOverTheNextAndIsRecordedOnce) {
  w.uploaded("INV-5");
  w.uploaded("INV-6");
  SaleReturnPage* page = w.push("INV-5");
  w.type("return-qty-l1", "2");
  w.typeReason("ลูกค้าเปลี่ยนใจ");
  // Cut off after the page has loaded its bill, so the form works and it is the recording that
  // fails.
  w.cloud.a.client.faults().setOffline(true);
  w.saveAnswering("คืนเงินแล้ว · บันทึก");
  ASSERT_TRUE(page->pendingRequest()) << "the failed recording shows the pending view";
  EXPECT_TRUE(page->error());
  w.closeTop();

  w.cloud.a.client.faults().setOffline(false);
  page = w.push("INV-6");
  // The page was opened for INV-6 but shows the request of INV-5, as an unfinished refund goes
  // first.
  ASSERT_TRUE(page->pendingRequest());
  EXPECT_FALSE(page->sourceSale()) << "the bill it was opened for is not looked up";
  EXPECT_EQ(w.textOf("return-pending-details"),
            "เงินคืน 20.00 บาท\nเหตุผล ลูกค้าเปลี่ยนใจ\nตรวจสอบรายการเดิมด้วยเลขอ้างอิงเดิม เพื่อป้องกันบันทึกซ้ำ");
  // A copy, because the same request is committed a second time below, after the page has finished
  // with it.
  const ReturnRequest request = *page->pendingRequest();
  w.click("return-pending-record");
  w.settleUntil([&] { return !page->busy(); });
  ASSERT_TRUE(page->committed());
  EXPECT_EQ(page->committed()->receiptNo, "CN2026-000001");
  EXPECT_FALSE(w.hub.saleReturnStoreProvider().pending(SalesHistoryWorld::kShop));

  // Recorded again, the same credit note comes back.
  auto again = w.hub.saleReturnStoreProvider().commit(request, w.hub.staffPermissionsProvider().value());
  w.settleUntil([&] { return again.isDone(); });
  ASSERT_FALSE(again.hasError());
  EXPECT_EQ(again.get().creditNote.receiptNo, "CN2026-000001");
  // The counter still stands at one, so the second commit took no new number and did not merely
  // return an old one by chance.
  EXPECT_EQ(w.cloud.document(std::string("shopSales/") + SalesHistoryWorld::kShop)["creditNoteCounters"]["2026"], 1);
}

TEST_F(SaleReturnPageTest, AbandoningARequestWhoseCreditNoteExistsIsRefusedAndTheSameRequestIsFinished) {
  w.uploaded("INV-7");
  SaleReturnPage* page = w.push("INV-7");
  w.type("return-qty-l1", "1");
  w.typeReason("ชำรุด");
  // The reply is lost; the transaction lands later.
  w.cloud.a.client.faults().completeLateNext(1, std::chrono::seconds(20));
  w.saveAnswering("คืนเงินแล้ว · บันทึก");
  ASSERT_TRUE(page->pendingRequest());
  // Thirty seconds carry the cloud past the twenty-second delay. From here on the credit note
  // exists there, although the page still holds its request as pending.
  w.cloud.loop.advance(std::chrono::seconds(30));

  w.click("return-abandon");
  // Abandoning asks first, then checks the cloud. Finding the credit note there, it refuses,
  // because dropping the request would hide a return that was really recorded.
  w.settleUntil([this] { return w.harness.window().findChild<PosDialogFrame*>("return-abandon-dialog") != nullptr; });
  ASSERT_TRUE(w.answer("return-abandon-dialog", "ตรวจสอบและยกเลิก"));
  w.settleUntil([&] { return !page->busy(); });
  EXPECT_EQ(page->error().value_or(""), "รายการบันทึกแล้ว กรุณาตรวจสอบรายการเดิมเพื่อรับใบลดหนี้");
  ASSERT_TRUE(page->pendingRequest()) << "the pending view stays";

  w.click("return-pending-record");
  w.settleUntil([&] { return !page->busy(); });
  ASSERT_TRUE(page->committed());
  EXPECT_EQ(page->committed()->receiptNo, "CN2026-000001");
  // The stock stays at the starting five, which also shows that finishing the request a second
  // time did not add the piece.
  EXPECT_EQ(w.hub.stockLedgerProvider().of("p_water"), 5) << "no restock was asked";
  EXPECT_TRUE(w.hub.saleQueueProvider().get(page->committed()->id, SalesHistoryWorld::kShop));
}

TEST_F(SaleReturnPageTest, RightsDecideWhatThePageOffers) {
  w.uploaded("INV-8");
  SaleReturnPage* page = w.push("INV-8");
  ASSERT_TRUE(page->sourceSale());
  // Changed while the page is open, so the page has to follow the rights as they change and not
  // just read them when it is built.
  w.hub.staffPermissionsProvider().set({StaffPermission::orders, StaffPermission::voidBill});
  w.harness.settle();
  EXPECT_FALSE(w.find<QCheckBox>("return-restock-l1")->isEnabled()) << "restocking needs the stock right";

  w.type("return-qty-l1", "1");
  w.typeReason("ชำรุด");
  w.saveAnswering("คืนเงินแล้ว · บันทึก");
  ASSERT_TRUE(page->committed());
  // With the void right gone a new return would be refused, yet the finished credit note remains
  // on screen so that the staff member can still use it.
  w.hub.staffPermissionsProvider().set({StaffPermission::orders});
  EXPECT_TRUE(w.find<QLabel>("return-committed-headline")) << "the credit note just recorded stays shown";
  // Now the other right is the missing one, and this time the page refuses. The two sets together
  // show that one right does not stand in for the other.
  w.hub.staffPermissionsProvider().set({StaffPermission::voidBill});
  w.harness.settle();
  EXPECT_EQ(w.textOf("return-refused"), "ต้องมีสิทธิ์จัดการคืนสินค้าและคืน/ยกเลิกบิล");
}

// The page as the staff member sees it, on a phone and on a till, for review.
class SaleReturnScreens : public ::testing::TestWithParam<QSize> {};

TEST_P(SaleReturnScreens, TheFormOfABill) {
  // Built in the test body because the fixture of this suite is empty and the window's size comes
  // from the parameter.
  ReturnPageWorld w(GetParam());
  w.uploaded("INV-20260305-0009", 3, 30);
  w.push("INV-20260305-0009");
  w.type("return-qty-l1", "1");
  w.typeReason("สินค้าชำรุด");
  const QString size = QString("%1x%2").arg(GetParam().width()).arg(GetParam().height());
  w.harness.savePng("sale_return_" + size);
  w.saveAnswering("คืนเงินแล้ว · บันทึก");
  w.harness.savePng("sale_return_committed_" + size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaleReturnScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo
