/*
 * Works the sales history as staff do: listing and filtering bills, opening one, voiding it,
 * reprinting it and changing its member. The tests add bills to a world that holds the real queue,
 * ledger and catalog together with a scripted cloud, open the history, and check both the widgets
 * and the stores behind them. A void runs from the detail through the management page and the
 * reason dialog to the queue; the stock, the upload and the notice follow only when that write
 * changed the bill. One test handles the reason dialog by itself, without a world.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <map>

#include "features/till/history/bill_management_page.hpp"
#include "features/till/history/cancel_reason_dialog.hpp"
#include "tests/features/till/sales_history_world.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

using testing::SalesHistoryWorld;

// A missing chip gives an empty text, so the comparison fails with a readable message where a null
// pointer would have ended the run.
QString chipText(SalesHistoryWorld& world, const char* kind) {
  auto* chip = world.find<PosChip>(kind);
  return chip ? chip->label()->text() : QString();
}

class SalesHistoryPageTest : public ::testing::Test {
 protected:
  // Opens the bill's management, voids the whole bill with the first fixed
  // reason and answers whether the reason dialog appeared.
  bool voidFromDetail() {
    world_.click("sale-manage-bill");
    world_.click("bill-void-all");
    auto* dialog = world_.harness.window().findChild<CancelReasonDialog*>();
    if (!dialog) return false;
    // The confirm button stays disabled until a reason is there, so the reason has to be chosen
    // and settled before the click.
    dialog->chooseReason(0);
    world_.harness.settle();
    world_.click("cancel-reason-confirm");
    world_.harness.settle();
    return true;
  }

  SalesHistoryWorld world_;
};

TEST_F(SalesHistoryPageTest, TheHistoryButtonListsTodaysBillsWithTheirNetAndChipCounts) {
  Sale bill = world_.bill("s-200", 200);
  bill.memberName = "Somchai";
  bill.memberPhone = "0891234567";
  world_.add(bill);
  Sale note = world_.bill("cn-50", -50);
  // Five minutes later than the bill, which gives the two a definite order.
  note.createdAt = note.createdAt.add(std::chrono::minutes(5));
  auto info = std::make_shared<SaleReturnInfo>();
  info->sourceSaleId = "s-200";
  info->sourceReceiptNo = "s-200";
  note.returnInfo = info;
  world_.add(note);
  Sale yesterday = world_.bill("old");
  // One day back puts this bill outside today's list, yet it counts again when the month is shown.
  yesterday.createdAt = yesterday.createdAt.subtract(std::chrono::hours(24));
  world_.add(yesterday);

  SalesHistoryPage* history = world_.openHistory();
  ASSERT_TRUE(history);
  EXPECT_EQ(world_.pulls, 1);  // once after the first frame
  EXPECT_EQ(history->model()->rowCount(), 2);
  // The sale of 200 less the credit note of 50. Both appear as rows, so two documents are counted.
  EXPECT_EQ(world_.textOf("history-net-total"), "฿150");
  EXPECT_EQ(world_.textOf("history-result-count"), "2 บิล");
  EXPECT_EQ(chipText(world_, "history-kind-all"), "ทั้งหมด 2");
  EXPECT_EQ(chipText(world_, "history-kind-sales"), "บิลขาย 1");
  EXPECT_EQ(chipText(world_, "history-kind-refunds"), "คืนสินค้า 1");
  // Today is the last day to show, so there is no next day and no need for a button back to today.
  EXPECT_FALSE(world_.find("history-next-day")->isEnabled());
  EXPECT_TRUE(world_.find("history-today")->isHidden());

  // Matches the middle of the member's phone number, which the credit note does not carry.
  QTest::keyClicks(world_.find<QLineEdit>("history-search"), "1234");
  world_.harness.settle();
  EXPECT_EQ(history->model()->rowCount(), 1);
  // The search would otherwise stay in force and hide the older bill on the days visited next.
  world_.find<QLineEdit>("history-search")->clear();

  world_.click("history-previous-day");
  EXPECT_EQ(history->model()->rowCount(), 1);
  EXPECT_TRUE(world_.find("history-next-day")->isEnabled());
  EXPECT_FALSE(world_.find("history-today")->isHidden());
  // Two days back nothing was sold. An empty day offers the month instead, and that brings back
  // the two bills of today and the one of yesterday.
  world_.click("history-previous-day");
  EXPECT_EQ(history->model()->rowCount(), 0);
  EXPECT_EQ(world_.find<QPushButton>("history-reset-filter")->text(), "ดูเดือนนี้");
  world_.click("history-reset-filter");
  EXPECT_EQ(history->model()->rowCount(), 3);
  EXPECT_EQ(history->period().unit(), ReportPeriodUnit::month);
  // Stepping by a day makes no sense while a month is shown.
  EXPECT_TRUE(world_.find("history-previous-day")->isHidden());
}

// A tile is as tall as its texts: each line a bill adds (its member, its
// status) makes it one line taller, and a plain bill's tile no taller.
TEST_F(SalesHistoryPageTest, TilesAreAsTallAsTheirTexts) {
  world_.add(world_.bill("plain"));
  Sale member = world_.bill("member");
  member.createdAt = member.createdAt.add(std::chrono::minutes(1));
  member.memberName = "คุณสมหญิง ใจดี";
  world_.add(member);
  // Copied from the member's bill so that it keeps the member line and gains the refund status,
  // giving tiles of one, two and three steps in height.
  Sale returned = member;
  returned.id = returned.receiptNo = "returned";
  returned.createdAt = member.createdAt.add(std::chrono::minutes(1));
  returned.refundDocumentIds = {"cn_1"};
  world_.add(returned);
  SalesHistoryPage* history = world_.openHistory();
  ASSERT_EQ(history->model()->rowCount(), 3);
  std::map<std::string, int> height;
  for (int row = 0; row < 3; ++row) {
    // Stored by id because the list runs newest first, the reverse of the order in which the bills
    // were added.
    height[history->model()->saleAt(row)->id] = history->list()->visualRect(history->model()->index(row)).height();
  }
  EXPECT_LT(height["plain"], height["member"]);
  EXPECT_LT(height["member"], height["returned"]);
  // One pixel is allowed because line heights may be rounded.
  EXPECT_NEAR(height["returned"] - height["member"], height["member"] - height["plain"], 1) << "a line each";
}

// A void shows on its tile at once, before the history is queried again,
// while a long list is still being laid out a batch at a time.
TEST_F(SalesHistoryPageTest, AVoidShowsOnItsTileAtOnceWhileTheListIsLaidOut) {
  // Enough rows that the layout does not finish in its first batch, so the change arrives in the
  // middle of it.
  for (int i = 0; i < 250; ++i) world_.add(world_.bill("s" + std::to_string(i)));
  SalesHistoryPage* history = world_.openHistory();
  ASSERT_EQ(history->model()->rowCount(), 250);
  history->list()->doItemsLayout();  // the first batch now, the rest on later turns
  const std::string top = history->model()->saleAt(0)->id;
  const Future<SaleRow> voided = world_.hub.saleQueueProvider().voidSale(top, SalesHistoryWorld::kShop, "ทดสอบ");
  // Checked before the future is waited for: the model has to take up the change as soon as the
  // queue announces it.
  EXPECT_EQ(history->model()->saleAt(0)->status, SaleStatus::voided);
  // Lets the void finish before the world and its stores are torn down.
  world_.harness.waitFor(voided);
}

TEST_F(SalesHistoryPageTest, WithoutTheRightThePageSaysSoAndShowsTheBillsOnceGranted) {
  world_.add(world_.bill("s1"));
  SalesHistoryPage* history = world_.openHistory();
  ASSERT_TRUE(history);
  auto& rights = world_.hub.staffPermissionsProvider();
  // A copy of the set with one right taken out. The full set is kept as well, to grant the right
  // again later.
  StaffPermissionSet without = rights.value();
  without.erase(StaffPermission::viewHistory);
  const StaffPermissionSet with = rights.value();
  rights.set(without);
  world_.harness.settle();
  EXPECT_TRUE(world_.find("history-sync")->isHidden());
  EXPECT_FALSE(world_.find("history-search")->isVisible());
  bool saysSo = false;
  // The message has no object name, so it is looked for by its text. It must be visible too,
  // because a hidden label with that text would prove nothing.
  for (QLabel* label : history->findChildren<QLabel*>()) {
    saysSo = saysSo || (label->isVisible() && label->text() == "ไม่มีสิทธิ์ดูประวัติการขาย");
  }
  EXPECT_TRUE(saysSo);

  rights.set(with);
  world_.harness.settle();
  EXPECT_FALSE(world_.find("history-sync")->isHidden());
  EXPECT_TRUE(world_.find("history-list")->isVisible());
  EXPECT_EQ(history->model()->rowCount(), 1);
}

TEST_F(SalesHistoryPageTest, AFailedPullKeepsTheLocalBillsAndShowsTheCloudOffRow) {
  world_.add(world_.bill("local"));
  // Set before the history is opened, as the pull follows the first frame.
  world_.pullFails = true;
  SalesHistoryPage* history = world_.openHistory();
  ASSERT_TRUE(history);
  // The bills come from the device, so a cloud that does not answer adds a row about it but takes
  // no bill away.
  EXPECT_EQ(history->model()->rowCount(), 1);
  QWidget* offline = world_.find("history-offline");
  EXPECT_TRUE(offline->isVisible());
  EXPECT_EQ(offline->toolTip(), "cloud down");
  EXPECT_TRUE(world_.logger.contains("sales history pull failed: cloud down"));
}

TEST_F(SalesHistoryPageTest, AVoidTurnsTheDetailVoidedAndReturnsTheStockOnce) {
  world_.add(world_.bill("s1", 20));
  SalesHistoryPage* history = world_.openHistory();
  SaleDetailPage* detail = world_.openRow(history, 0);
  ASSERT_TRUE(detail);
  // Noted before the void, so that the check below can demand exactly one step.
  const int64_t revision = world_.hub.catalog.catalogRevisionProvider.value();

  ASSERT_TRUE(voidFromDetail());
  const SaleRow stored = world_.hub.saleQueueProvider().get("s1", SalesHistoryWorld::kShop);
  EXPECT_EQ(stored->status, SaleStatus::voided);
  EXPECT_EQ(stored->cancelReason, "ลูกค้าเปลี่ยนใจ");
  // The detail swaps its actions for the void box. With the actions gone the same bill cannot be
  // voided again by a click.
  EXPECT_TRUE(world_.find("sale-void-box"));
  EXPECT_FALSE(world_.find("sale-actions"));
  // The ledger goes from 5 to 7, and the catalog's product must show the same stock. A revision
  // that rises by exactly one means a single change was announced for it.
  EXPECT_EQ(world_.hub.stockLedgerProvider().of("p_water"), 7);
  EXPECT_EQ(world_.hub.catalog.catalogIndexProvider().byId("p_water")->stock, 7);
  EXPECT_EQ(world_.hub.catalog.catalogRevisionProvider.value(), revision + 1);
  // One upload, made after the local write, and it already carries the new status.
  ASSERT_EQ(world_.sales.pushed.size(), 1u);
  EXPECT_EQ(world_.sales.pushed[0].status, SaleStatus::voided);
  // The notification arrives on a later turn, so the event loop runs once more before it is read.
  world_.harness.settle();
  const auto notes = world_.hub.notificationStoreProvider().items();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "ยกเลิกใบเสร็จ");
  EXPECT_EQ(notes[0].body, "เหตุผล ลูกค้าเปลี่ยนใจ");
  EXPECT_EQ(notes[0].amount, 20);
  EXPECT_EQ(history->model()->saleAt(0)->status, SaleStatus::voided);

  // Voided by now: a second run changes nothing.
  detail->cancelBill();
  world_.harness.settle();
  // Calling the void directly goes past the missing button. The stock and the number of uploads
  // stay as they were, because the bill's own status stops the second run.
  EXPECT_EQ(world_.hub.stockLedgerProvider().of("p_water"), 7);
  EXPECT_EQ(world_.sales.pushed.size(), 1u);
}

TEST_F(SalesHistoryPageTest, TheDetailIsRebuiltForItsOwnBillOnlyNotForEveryQueueChange) {
  world_.add(world_.bill("s1", 20));
  SalesHistoryPage* history = world_.openHistory();
  ASSERT_TRUE(world_.openRow(history, 0));
  // A guarded pointer turns null when its widget is deleted. A plain one could equal a new widget
  // placed at the same address and hide the rebuild.
  const QPointer<QWidget> shown = world_.find("sale-detail");
  ASSERT_TRUE(shown);

  world_.add(world_.bill("s2", 30));
  // The same widget is still there, which spares the user a lost scroll position or focus when
  // other bills arrive.
  EXPECT_EQ(world_.find("sale-detail"), shown.data()) << "another bill left the detail as it was";

  world_.harness.waitFor(world_.hub.saleQueueProvider().voidSale("s1", SalesHistoryWorld::kShop, "ทดสอบ"));
  world_.harness.settle();
  EXPECT_TRUE(world_.find("sale-void-box"));
  EXPECT_NE(world_.find("sale-detail"), shown.data());
}

TEST_F(SalesHistoryPageTest, AFailedVoidWriteShowsTheQueueMessageAndChangesNothing) {
  world_.add(world_.bill("s1", 20));
  world_.openRow(world_.openHistory(), 0);
  // Switched on after the bill has been stored, so it is the void's own write that fails.
  world_.memoryPrefs.failWrites(true);
  ASSERT_TRUE(voidFromDetail());
  EXPECT_EQ(world_.noticeText(), "ทำรายการไม่สำเร็จ: บันทึกประวัติขายในเครื่องไม่สำเร็จ");
  // The local write comes first in the chain. As it failed, the bill stays active, no stock
  // returns, nothing is uploaded and the actions remain for another try.
  EXPECT_EQ(world_.hub.saleQueueProvider().get("s1", SalesHistoryWorld::kShop)->status, SaleStatus::active);
  EXPECT_EQ(world_.hub.stockLedgerProvider().of("p_water"), 5);
  EXPECT_TRUE(world_.sales.pushed.empty());
  EXPECT_TRUE(world_.find("sale-actions"));
  world_.memoryPrefs.failWrites(false);
}

TEST_F(SalesHistoryPageTest, ABillVoidedMeanwhileByAnotherPathGetsNoSecondStockReturn) {
  world_.add(world_.bill("s1", 20));
  world_.openRow(world_.openHistory(), 0);
  world_.click("sale-manage-bill");
  world_.click("bill-void-all");
  auto* dialog = world_.harness.window().findChild<CancelReasonDialog*>();
  ASSERT_TRUE(dialog);
  // A void merged from elsewhere while the dialog is open.
  world_.harness.waitFor(world_.hub.saleQueueProvider().voidSale("s1", SalesHistoryWorld::kShop, "ที่อื่น"));
  dialog->chooseReason(3);
  world_.click("cancel-reason-confirm");
  // The earlier reason stands, so the late confirmation did not overwrite the bill.
  EXPECT_EQ(world_.hub.saleQueueProvider().get("s1", SalesHistoryWorld::kShop)->cancelReason, "ที่อื่น");
  // The queue's void does not touch the stock; the detail's flow returns it after a void of its
  // own. Here that flow found the bill voided already, so the ledger keeps its five.
  EXPECT_EQ(world_.hub.stockLedgerProvider().of("p_water"), 5);
  EXPECT_TRUE(world_.sales.pushed.empty());
}

TEST_F(SalesHistoryPageTest, ACardTerminalBillGetsTheNoticeAndNoDialog) {
  Sale card = world_.bill("edc");
  PaymentSplit edc;
  edc.amount = 20;
  // The terminal's data on a payment is what marks the bill as paid by card terminal, whatever the
  // amount.
  edc.edc = nlohmann::ordered_json{{"rrn", "1"}};
  card.payments = {edc};
  world_.add(card);
  SaleDetailPage* detail = world_.openRow(world_.openHistory(), 0);
  ASSERT_TRUE(detail);
  // Called directly, as the rule has to hold in the method itself and not merely in what the page
  // offers.
  detail->cancelBill();
  world_.harness.settle();
  EXPECT_EQ(world_.noticeText(), "บิล EDC ต้องยืนยัน void/คืนเงินจริงจากผู้ให้บริการก่อน ไม่สามารถยกเลิกเฉพาะใน POS ได้");
  EXPECT_FALSE(world_.harness.window().findChild<CancelReasonDialog*>());
  EXPECT_FALSE(world_.find("sale-edit-member"));  // no member edits on a card-terminal bill
}

TEST(CancelReasonDialog, TypingDropsTheChosenChipAndBlankReasonsCannotBeConfirmed) {
  CancelReasonDialog dialog(true);
  QPushButton confirm;
  // The button lives outside the dialog, which takes it over and switches it according to the
  // reason text.
  dialog.useConfirmButton(&confirm);
  EXPECT_FALSE(confirm.isEnabled());
  dialog.chooseReason(3);
  EXPECT_EQ(dialog.selectedReason(), 3u);
  EXPECT_TRUE(confirm.isEnabled());
  // The cursor goes to the end first, so the new words follow the fixed reason and do not land in
  // front of it.
  dialog.reasonField()->moveCursor(QTextCursor::End);
  dialog.reasonField()->insertPlainText(" รอบสอง");
  // The edited text is no longer the fixed reason, so no chip is selected, but the text itself is
  // kept.
  EXPECT_FALSE(dialog.selectedReason());
  EXPECT_EQ(dialog.reason(), "ทดสอบระบบ รอบสอง");
  // Blanks alone do not count as a reason, so the button is disabled again.
  dialog.reasonField()->setPlainText("   ");
  EXPECT_FALSE(confirm.isEnabled());
  EXPECT_TRUE(dialog.findChild<QWidget*>("cancel-service-warning"));
}

}  // namespace
}  // namespace tamberlo

namespace tamberlo {
namespace {

// Two boxes are possible, one for PromptPay and one for the transfer code. When neither applies,
// the dialog is skipped and printing starts at once.
TEST(SaleDetailReprint, TheDialogAsksOnlyWhatTheShopAndTheBillOffer) {
  struct Case {
    const char* name;
    std::string promptPayId;
    std::optional<bool> printTransferQr;
    std::vector<std::string> merchantQrs;
    bool dialog;
    // The optional tells three states apart: no box, a box without a tick and a box with one.
    std::optional<bool> promptPayBox;  // none: not offered
    std::optional<QString> transferTitle;
    bool transferTicked;
  };
  const std::vector<Case> cases{
      {"no PromptPay, no transfer data", "", std::nullopt, {}, false, std::nullopt, std::nullopt, false},
      {"PromptPay only", "0812223333", std::nullopt, {}, true, false, std::nullopt, false},
      {"transfer stored as false", "", false, {}, true, std::nullopt, "พิมพ์ QR เงินโอนลงสลิป", false},
      {"merchant QR", "0812223333", std::nullopt, {"qr-payload"}, true, false, "พิมพ์ QR รับชำระเงินลงสลิป", true},
  };
  for (const Case& c : cases) {
    // A new world per case, so that settings, bills and open dialogs do not carry over.
    testing::SalesHistoryWorld world;
    ShopSettings settings = world.hub.shopSettingsProvider.value();
    settings.promptPayId = c.promptPayId;
    settings.slipPrinter.device.enabled = true;
    settings.slipPrinter.device.linkType = PrinterLinkType::bluetooth;  // refused at once: nothing to wait for
    world.hub.shopSettingsProvider.set(settings);
    Sale bill = world.bill("s1");
    bill.printTransferQr = c.printTransferQr;
    bill.merchantReceiptQrs = c.merchantQrs;
    world.add(bill);
    world.openRow(world.openHistory(), 0);
    world.click("sale-print-receipt");
    EXPECT_EQ(world.find("reprint-dialog") != nullptr, c.dialog) << c.name;
    auto* promptPay = world.find<QCheckBox>("reprint-promptpay");
    EXPECT_EQ(promptPay ? std::optional<bool>(promptPay->isChecked()) : std::nullopt, c.promptPayBox) << c.name;
    auto* transfer = world.find<QCheckBox>("reprint-transfer");
    EXPECT_EQ(transfer ? std::optional<QString>(transfer->text()) : std::nullopt, c.transferTitle) << c.name;
    if (transfer) EXPECT_EQ(transfer->isChecked(), c.transferTicked) << c.name;
    // The failure notice proves that printing was tried without a question, since the printer set
    // above refuses it.
    if (!c.dialog) EXPECT_TRUE(world.noticeText().startsWith("พิมพ์ใบเสร็จไม่สำเร็จ: ")) << c.name;
  }
}

TEST(SaleDetailMember, APickedMemberIsStoredAndRemovedWithTheirNotices) {
  testing::SalesHistoryWorld world;
  world.add(world.bill("s1"));
  // What the member picker will answer when it is clicked below, so it has to be set first.
  world.pickedMember = Member{.id = "m_1", .storeId = SalesHistoryWorld::kShop, .phone = "0899999999", .name = "คุณบี"};
  world.openRow(world.openHistory(), 0);
  world.click("sale-member-pick");
  EXPECT_EQ(world.noticeText(), "บันทึกสมาชิกในบิลแล้ว");
  const SaleRow picked = world.hub.saleQueueProvider().get("s1", SalesHistoryWorld::kShop);
  EXPECT_EQ(picked->memberName, "คุณบี");
  // A change on the device makes the bill differ from its cloud copy, so it must be marked for
  // upload again.
  EXPECT_FALSE(picked->cloudSynced);
  world.click("sale-member-clear");
  EXPECT_EQ(world.noticeText(), "ลบสมาชิกออกจากบิลแล้ว");
  // Removing empties the id in the stored bill as well, and not just on the page.
  EXPECT_FALSE(world.hub.saleQueueProvider().get("s1", SalesHistoryWorld::kShop)->memberId);
}

}  // namespace
}  // namespace tamberlo
