/*
 * Renders the sales history and the pages reached from it, saving a picture at every stop for
 * three window sizes. One test first books an active bill, a voided bill and a credit note that
 * points back to the active one, then walks from the history into the details and back by popping
 * pages. Its checks cover little besides the page opening and the row count; the pictures are the
 * result.
 */
#include <gtest/gtest.h>

#include "features/till/history/bill_management_page.hpp"
#include "tests/features/till/sales_history_world.hpp"

namespace tamberlo {
namespace {

using testing::SalesHistoryWorld;

// The history, a bill in each state and its management, as the cashier
// sees them on a phone and on a full-HD till, for review.
class SalesHistoryScreens : public ::testing::TestWithParam<QSize> {
 protected:
  // The size goes into the file name, as in sales_history_390x844, so the three runs do not
  // overwrite each other's pictures.
  QString suffix() const { return QString("%1x%2").arg(GetParam().width()).arg(GetParam().height()); }
  void save(SalesHistoryWorld& world, const QString& name) { world.harness.savePng(name + "_" + suffix()); }
};

TEST_P(SalesHistoryScreens, HistoryDetailAndManagement) {
  SalesHistoryWorld world(GetParam());
  Sale member = world.bill("INV-20260305-0001", 245.5);
  member.memberName = "คุณสมหญิง ใจดี";
  member.memberPhone = "0891234567";
  member.lines[0].name = "น้ำดื่มตราช้าง 600 มล.";
  member.vatAmount = 16.06;
  world.add(member);
  Sale voided = world.bill("INV-20260305-0002", 80);
  // The later times, 20 and 40 minutes on, fix the row order: newest first, the note is row 0,
  // this bill row 1 and the member's bill row 2.
  voided.createdAt = voided.createdAt.add(std::chrono::minutes(20));
  world.add(voided);
  world.harness.waitFor(world.hub.saleQueueProvider().voidSale(voided.id, voided.storeId, "ลูกค้าเปลี่ยนใจ"));
  Sale note = world.bill("CN-20260305-0001", -20);
  note.createdAt = note.createdAt.add(std::chrono::minutes(40));
  auto info = std::make_shared<SaleReturnInfo>();
  info->sourceSaleId = member.id;
  info->sourceReceiptNo = member.receiptNo;
  info->reason = "สินค้าชำรุด";
  note.returnInfo = info;
  note.lines[0].qty = -2;
  world.add(note);

  SalesHistoryPage* history = world.openHistory();
  ASSERT_TRUE(history);
  save(world, "sales_history");
  ASSERT_EQ(history->model()->rowCount(), 3);
  world.openRow(history, 2);
  save(world, "sale_detail_active");
  world.click("sale-tax-invoice");
  save(world, "buyer_info");
  world.harness.navigator().pop();
  world.harness.settle();
  world.click("sale-manage-bill");
  world.click("bill-edit-toggle");
  save(world, "bill_management");
  world.harness.navigator().pop();
  world.harness.settle();
  // The first pop left bill management; this second one leaves the detail, so the next row is
  // opened from the history.
  world.harness.navigator().pop();
  world.harness.settle();
  world.openRow(history, 1);
  save(world, "sale_detail_voided");
  world.harness.navigator().pop();
  world.harness.settle();
  world.openRow(history, 0);
  save(world, "sale_detail_credit_note");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SalesHistoryScreens,
                         ::testing::Values(QSize(390, 844), QSize(1024, 600), QSize(1920, 1080)));

}  // namespace
}  // namespace tamberlo
