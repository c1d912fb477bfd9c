#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "features/till/history/bill_management_page.hpp"
#include "features/till/history/bill_recalc.hpp"
#include "tests/features/till/sales_history_world.hpp"
#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

using testing::SalesHistoryWorld;

CartLine managedLine(const std::string& id, double price, double qty, bool exempt = false) {
  CartLine line;
  line.lineId = "l_" + id;
  line.productId = id;
  line.name = id;
  line.unitPrice = price;
  line.qty = qty;
  line.vatExempt = exempt;
  return line;
}

Sale managedBill(std::vector<CartLine> lines) {
  Sale sale = testing::sampleSale("b1", SalesHistoryWorld::kShop);
  sale.lines = std::move(lines);
  return sale;
}

TEST(BillRecalc, PricesTheEditedLinesByTheTillsRules) {
  struct Case {
    const char* name;
    std::vector<CartLine> lines;
    double discount;
    bool pricesIncludeVat;
    double paid;
    double total;
    double vat;
    double change;
  };
  const std::vector<Case> cases{
      {"vat included", {managedLine("a", 100, 2), managedLine("b", 50, 1)}, 10, true, 0, 240, 240 * 0.07 / 1.07, 0},
      {"vat excluded", {managedLine("a", 100, 2), managedLine("b", 50, 1)}, 10, false, 0, 240, 16.80, 0},
      {"exempt line, discount over the taxable lines",
       {managedLine("a", 20, 1), managedLine("x", 300, 1, true)},
       50,
       false,
       0,
       270,
       0,
       0},
      {"discount above the lines", {managedLine("a", 20, 1)}, 50, true, 20, 0, 0, 20},
      {"change from the cash paid", {managedLine("a", 125, 2)}, 0, false, 300, 250, 17.5, 50},
  };
  for (const Case& c : cases) {
    ShopSettings settings;
    settings.vatEnabled = true;
    settings.vatRate = 0.07;
    settings.pricesIncludeVat = c.pricesIncludeVat;
    Sale bill = managedBill(c.lines);
    bill.cloudSynced = true;
    bill.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = c.paid}};
    const Sale corrected = recalcBill(bill, c.lines, c.discount, settings);
    EXPECT_NEAR(corrected.total, c.total, 1e-9) << c.name;
    EXPECT_NEAR(corrected.vatAmount, c.vat, 1e-9) << c.name;
    EXPECT_NEAR(corrected.change, c.change, 1e-9) << c.name;
    EXPECT_EQ(corrected.discount, c.discount) << c.name;
    EXPECT_FALSE(corrected.cloudSynced) << c.name;
    EXPECT_EQ(corrected.receiptNo, bill.receiptNo) << c.name;
  }
}

TEST(BillManagementPage, EnablesEditReturnAndVoidByTheKindOfBill) {
  auto withEdc = [] {
    Sale sale = managedBill({managedLine("a", 10, 2)});
    sale.payments = {PaymentSplit{.amount = 20, .edc = nlohmann::ordered_json{{"rrn", "1"}}}};
    return sale;
  };
  auto withReturn = [](double returned) {
    Sale sale = managedBill({managedLine("a", 10, 2)});
    sale.refundDocumentIds = {"cn_1"};
    sale.returnedQuantities = {{"l_a", returned}};
    return sale;
  };
  struct Case {
    const char* name;
    Sale sale;
    bool edit, ret, voids;
  };
  const std::vector<Case> cases{
      {"active", managedBill({managedLine("a", 10, 2)}), true, true, true},
      {"card terminal", withEdc(), false, true, false},
      {"one earlier return", withReturn(1), false, true, false},
      {"all returned", withReturn(2), false, false, false},
      {"counter service", managedBill({managedLine("svc_topup", 100, 1)}), false, false, true},
  };
  const BillManagementRights all{.allowEdit = true, .allowReturn = true, .allowVoid = true};
  for (const Case& c : cases) {
    BillManagementPage page(c.sale, all);
    EXPECT_EQ(page.canEdit(), c.edit) << c.name;
    EXPECT_EQ(page.canReturn(), c.ret) << c.name;
    EXPECT_EQ(page.canVoid(), c.voids) << c.name;
    EXPECT_EQ(page.findChild<QWidget*>("bill-edit-fields") != nullptr, c.edit) << c.name;
    EXPECT_EQ(page.findChild<QPushButton*>("bill-void-all")->isEnabled(), c.voids) << c.name;
  }
  BillManagementPage none(managedBill({managedLine("a", 10, 2)}), {});
  EXPECT_FALSE(none.canEdit() || none.canReturn() || none.canVoid());
}

TEST(BillManagementPage, SaveRefusesWhatCannotBeABillAndAcceptsAFreeLine) {
  struct Case {
    const char* name;
    QString qty, price, discount;
    bool refused;
  };
  for (const Case& c : std::vector<Case>{{"quantity 0", "0", "10", "0", true},
                                         {"negative price", "1", "-1", "0", true},
                                         {"discount not a number", "1", "10", "abc", true},
                                         {"negative discount", "1", "10", "-5", true},
                                         {"quantity not a number", "x", "10", "0", true},
                                         {"price 0", "1", "0", "0", false}}) {
    BillManagementPage page(managedBill({managedLine("a", 10, 2)}), {.allowEdit = true});
    auto* qty = page.findChild<QLineEdit*>("bill-qty-l_a");
    auto* price = page.findChild<QLineEdit*>("bill-price-l_a");
    ASSERT_TRUE(qty && price);
    qty->clear();
    QTest::keyClicks(qty, c.qty);
    price->clear();
    QTest::keyClicks(price, c.price);
    page.discountField()->setText(c.discount);
    page.save();
    EXPECT_EQ(page.errorLabel()->text() == BillManagementPage::kInvalidEdit, c.refused) << c.name;
  }
}

TEST(BillManagementFlow, ASavedQuantityMovesTheLedgerAndADiscardedEditLeadsToTheVoid) {
  SalesHistoryWorld world;
  world.add(world.bill("s1", 20));
  world.openRow(world.openHistory(), 0);
  world.click("sale-manage-bill");
  world.click("bill-edit-toggle");
  QLineEdit* qty = nullptr;
  for (QLineEdit* field : world.harness.window().findChildren<QLineEdit*>()) {
    if (field->objectName().startsWith("bill-qty-")) qty = field;
  }
  ASSERT_TRUE(qty);
  qty->selectAll();
  QTest::keyClicks(qty, "3");
  const int64_t revision = world.hub.catalog.catalogRevisionProvider.value();
  world.click("bill-save-edits");
  const SaleRow stored = world.hub.saleQueueProvider().get("s1", SalesHistoryWorld::kShop);
  EXPECT_EQ(stored->lines[0].qty, 3);
  EXPECT_EQ(stored->total, 30);
  EXPECT_EQ(world.hub.stockLedgerProvider().of("p_water"), 4);
  EXPECT_EQ(world.hub.catalog.catalogRevisionProvider.value(), revision + 1);

  world.click("sale-manage-bill");
  world.click("bill-edit-toggle");
  world.find<QLineEdit>("bill-discount")->setText("5");
  world.click("bill-void-all");
  ASSERT_TRUE(world.find("bill-discard-dialog"));
  world.click("bill-discard-confirm");
  EXPECT_TRUE(world.harness.window().findChild<QWidget*>("cancel-reason-dialog"));
  EXPECT_EQ(world.hub.saleQueueProvider().get("s1", SalesHistoryWorld::kShop)->discount, 0);
}

// The page's card is whole: white inside its rounded top, the section's
// arrow turning as it opens and back as it closes.
TEST(BillManagementLooks, TheCardShowsItsTopAndTheArrowTurns) {
  for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
    SalesHistoryWorld world(size);
    world.add(world.bill("s1", 20));
    world.openRow(world.openHistory(), 0);
    world.click("sale-manage-bill");
    auto* toggle = world.find<QPushButton>("bill-edit-toggle");
    ASSERT_TRUE(toggle);
    const QImage closed = toggle->icon().pixmap(20).toImage();
    ASSERT_FALSE(closed.isNull());
    world.click("bill-edit-toggle");
    world.harness.savePng(QString("bill_management_open_%1x%2").arg(size.width()).arg(size.height()));
    EXPECT_NE(toggle->icon().pixmap(20).toImage(), closed) << "open";
    QWidget* card = world.find<QWidget>("pos_form_card");
    const QImage image = card->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    EXPECT_EQ(at(card->width() / 2, 6), QColor::fromRgba(pos_colors::kWhite)) << "inside the top edge";
    EXPECT_EQ(at(24, 12), QColor::fromRgba(pos_colors::kWhite)) << "inside the rounded corner";
    EXPECT_NE(at(1, 1), QColor::fromRgba(pos_colors::kWhite)) << "outside the rounded corner";
    world.click("bill-edit-toggle");
    EXPECT_EQ(toggle->icon().pixmap(20).toImage(), closed) << "closed again";
  }
}

}  // namespace
}  // namespace tamberlo
