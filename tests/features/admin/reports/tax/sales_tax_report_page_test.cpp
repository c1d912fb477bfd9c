/*
 * Checks the sales tax report page: its figures, receipt cards, search, period, way to the
 * adjustment summary, and CSV exports. Small builders make sales, credit notes and voided bills in
 * shop time; the fixture signs in, turns VAT on, mounts the page and reads it through its figures
 * and its widgets. Figures are computed asynchronously, so a change of text or period is followed
 * by settle(). The receipts sit in a list that builds cards near the view only, so a card must be
 * scrolled to before it is read. The export tests add scripted answers for the save dialog, which
 * must be set before the export starts.
 */
#include "features/admin/reports/tax/admin_sales_tax_report_page.hpp"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "features/admin/reports/tax/sales_adjustment_summary_page.hpp"
#include "features/admin/reports/tax/sales_tax_receipt_card.hpp"
#include "features/admin/reports/tax/sales_tax_receipt_details.hpp"
#include "features/admin/reports/tax/sales_tax_stat.hpp"
#include "services/reports/sales_csv.hpp"
#include "tests/features/admin/reports/report_pages_world.hpp"
#include "ui/controls/lazy_row_list.hpp"
#include "ui/controls/pos_record_tile.hpp"
#include "ui/period/pos_period_selector.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

using testing::reportLine;
using testing::ReportPagesWorld;
using testing::reportSale;

// A shop-time (UTC+7) moment; the world's clock stands at 10 March 2026,
// 09:00, so the report period starts as 1 to 10 March.
DateTime taxShopAt(int y, int mo, int d, int h = 12, int mi = 0) {
  // The stored time is UTC: 10:00 on 2 March in the shop becomes 03:00 UTC. The default noon
  // becomes 05:00 UTC, so a sale given by its day alone has the same date in both zones.
  return DateTime::utc(y, mo, d, h, mi).subtract(std::chrono::hours(7));
}

// The same line as reportLine makes, but counted among the goods without VAT.
CartLine taxExemptLine(const std::string& productId, const std::string& name, double qty, double unitPrice) {
  CartLine line = reportLine(productId, name, qty, unitPrice);
  line.vatExempt = true;
  return line;
}

Sale taxCreditNote(const std::string& id, const std::string& source, DateTime at) {
  // The negative quantity makes the line -10. The VAT of -0.65 is the 7% contained in 10 baht, 10
  // × 7 / 107, so 9.35 is returned before VAT.
  Sale sale = reportSale(id, at, {reportLine("p_water", "น้ำดื่ม", -1, 10)});
  sale.vatAmount = -0.65;
  auto info = std::make_shared<SaleReturnInfo>();
  // One text serves as both the id and the receipt number of the source bill; the card shows it as
  // the reference.
  info->sourceSaleId = source;
  info->sourceReceiptNo = source;
  info->reason = "สินค้าชำรุด";
  sale.returnInfo = info;
  return sale;
}

// Works on its own copy and leaves the time of sale alone, so a bill can be sold in one month and
// voided in another.
Sale taxVoided(Sale sale, DateTime cancelledAt) {
  sale.status = SaleStatus::voided;
  sale.cancelledAt = cancelledAt;
  sale.cancelReason = "ลูกค้าเปลี่ยนใจ";
  return sale;
}

// The rate is 7% even with VAT off, so a test can tell the switch from the rate.
ShopSettings taxVatShop(bool enabled, bool included = true) {
  ShopSettings settings = builtInShopSettings();
  settings.vatEnabled = enabled;
  settings.pricesIncludeVat = included;
  settings.vatRate = 0.07;
  return settings;
}

class SalesTaxReportTest : public ::testing::Test {
 protected:
  explicit SalesTaxReportTest(QSize size = {1280, 720}) : world(size) {
    // Signing in and switching VAT on happen before any page exists, so a test that changes
    // nothing works with prices that include 7%.
    world.signIn();
    world.hub.shopSettingsProvider.set(taxVatShop(true));
  }

  AdminSalesTaxReportPage* open() {
    // The location is resolved with the live session and permissions to prove that it leads to
    // this page for the signed-in user. The page itself is then built directly, so that the test
    // holds a typed pointer to it.
    const RedirectState state{world.hub.sessionProvider.value(), world.hub.staffPermissionsProvider().value(), true};
    const auto resolved = resolveLocation("/admin/reports/sales-tax", state);
    EXPECT_TRUE(resolved.match && resolved.match->workspacePage == WorkspacePage::adminSalesTaxReportPage);
    page = new AdminSalesTaxReportPage(world.services());
    world.harness.mount(page);
    settle();
    return page;
  }
  void settle() {
    // Settling comes first: a computation that starts shortly after the change would be missed if
    // computing() were asked at once, and the test would read the old figures.
    world.settleFor(3);
    world.runUntil([this] { return !page->computing(); });
  }
  void type(const QString& text) {
    auto* search = page->findChild<QLineEdit*>("sales_tax_search");
    // Cleared first, since the keys below add to the text already there.
    search->clear();
    // Key by key, Thai letters too (QTest's key clicks take ASCII only).
    for (const QChar c : text) {
      // The event carries the character as text and no key code, which is enough for a line edit
      // to insert it. It may live on the stack because sendEvent returns after it has been
      // handled.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(search, &press);
    }
    settle();
  }
  void setPeriod(const ReportPeriod& period) {
    // The period is set in the shared state, not through the page's selector, so this also tests
    // that the page follows changes made elsewhere.
    world.reports.reportPeriod().set(period);
    settle();
  }
  QString mode() const { return page->findChild<QLabel*>("sales_tax_mode")->text(); }
  // Figures are found by their label, as the widgets have no other name used here. A missing label
  // is recorded as a failure under its own text, and null is returned.
  SalesTaxStat* stat(const QString& label) const {
    for (SalesTaxStat* s : page->findChildren<SalesTaxStat*>()) {
      if (s->label() == label) return s;
    }
    ADD_FAILURE() << label.toStdString();
    return nullptr;
  }
  std::vector<std::string> cards() const {
    // Read from the figures and not from the widgets, so receipts far out of view are included, in
    // the order of the list.
    std::vector<std::string> receipts;
    for (const SaleRow& sale : page->figures().taxSales) receipts.push_back(sale->receiptNo);
    return receipts;
  }
  // The row's card, scrolled into view.
  QWidget* card(int row) const {
    // The list builds rows near the view, so the row is brought there before its widget is asked
    // for; without the scroll the result may be null.
    page->receipts()->verticalScrollBar()->setValue(page->receipts()->rowTop(row));
    return page->receipts()->rowWidget(row);
  }
  QString cardText(int row, const char* key) const { return card(row)->findChild<ElidedLabel*>(key)->text(); }

  ReportPagesWorld world;
  AdminSalesTaxReportPage* page = nullptr;
};

// The end of the mode line, the same in each VAT mode. The amount left out follows it when it is
// not 0.
const QString kTaxModeRest = " · ไม่รวมยอดโอน/เติม/บิลและค่าบริการที่ไม่คิด VAT";

TEST_F(SalesTaxReportTest, TheRouteBuildsThisPage) {
  open();
  EXPECT_EQ(page->objectName(), "AdminSalesTaxReportPage");
  // The back button must ask for the reports page exactly once; the world records where it was
  // sent.
  world.harness.click(page->findChild<QWidget*>("pos_back_button"));
  EXPECT_EQ(world.went, std::vector<std::string>{"/admin/reports"});
}

// The Part's edge cases, each in a shop of its own sales.
TEST_F(SalesTaxReportTest, EdgeCasesOfTheFigures) {
  // The bill has 20 baht with VAT and 45 without. Its VAT of 1.31 is 20 × 7 / 107, rounded.
  Sale goods = reportSale("g1", taxShopAt(2026, 3, 2, 10),
                          {reportLine("p_water", "น้ำดื่ม", 2, 10), taxExemptLine("p_egg", "ไข่ไก่", 1, 45)});
  goods.receiptNo = "INV-1";
  goods.vatAmount = 1.31;
  // The svc_ product id marks the line as a service: it gets no card and appears in the mode line
  // as the 100 baht left out.
  Sale services = reportSale("svc", taxShopAt(2026, 3, 3), {reportLine("svc_topup_1", "เติมเงิน AIS", 1, 100)});
  Sale zero = reportSale("z1", taxShopAt(2026, 3, 3), {reportLine("p_free", "แถม", 1, 0)});
  world.sell(goods);
  world.sell(services);
  world.sell(zero);
  world.sell(taxCreditNote("cn1", "INV-1", taxShopAt(2026, 3, 4, 11, 30)));
  // Sold in February, voided on 5 March: counted, never a card.
  world.sell(taxVoided(reportSale("late", taxShopAt(2026, 2, 20), {reportLine("p_rice", "ข้าวสาร", 1, 200)}),
                       taxShopAt(2026, 3, 5)));
  world.sell(taxVoided(reportSale("now", taxShopAt(2026, 3, 6), {reportLine("p_rice", "ข้าวสาร", 1, 150)}),
                       taxShopAt(2026, 3, 6, 13)));
  open();

  EXPECT_EQ(cards(), (std::vector<std::string>{"cn1", "INV-1"})) << "newest first; no service, zero or voided card";
  EXPECT_EQ(mode(), "ราคารวม VAT 7%" + kTaxModeRest + " 100 บาท");
  EXPECT_EQ(page->figures().vatable.count, 2) << "the credit note's line counts too";
  // 20 baht of water less the 10 returned. The top-up of 100 and the free item's line are in
  // neither the sum nor the count.
  EXPECT_DOUBLE_EQ(page->figures().vatable.sum, 10);
  EXPECT_EQ(page->figures().exempt.count, 1);
  EXPECT_EQ(stat("ยอดรายการมี VAT")->value(), "10");
  EXPECT_EQ(stat("ยอดรายการมี VAT")->hint(), "2 รายการ · ก่อนส่วนลดท้ายบิล");
  EXPECT_EQ(stat("ไม่มี VAT / ยกเว้น")->value(), "45");
  EXPECT_EQ(stat("ยอดขายสุทธิหลังลดหนี้")->hint(), "3 บิลขาย · 1 ใบลดหนี้")
      << "the summary's own sales keep the service and zero bills";
  // 200 sold in February and 150 sold in March, both voided in the period: the day of the void
  // decides, not the day of sale. They are shown for reference and not taken off the sales.
  EXPECT_EQ(stat("บิลยกเลิก (อ้างอิง)")->value(), "350");
  EXPECT_EQ(stat("บิลยกเลิก (อ้างอิง)")->hint(), "2 บิล · ไม่หักซ้ำ");
  // The returned 10 baht split into 9.35 and 0.65. The net VAT is then 1.31 less 0.65, which is
  // 0.66.
  EXPECT_EQ(stat("มูลค่าลดหนี้ก่อน VAT")->value(), "9.35");
  EXPECT_EQ(stat("VAT ที่ลดจากใบลดหนี้")->value(), "0.65");
  EXPECT_EQ(stat("VAT สุทธิหลังลดหนี้")->value(), "0.66");

  // The credit note of 4 March is newer than the bill of 2 March, so it is row 0.
  ASSERT_NE(card(0), nullptr);
  EXPECT_EQ(cardText(0, "sales_tax_card_title"), "ใบลดหนี้ · cn1");
  EXPECT_EQ(cardText(0, "sales_tax_card_subtitle"), "4/3/2026 11:30 · 1 รายการ · อ้างอิง INV-1");
  EXPECT_EQ(cardText(1, "sales_tax_card_title"), "INV-1");
  EXPECT_EQ(cardText(1, "sales_tax_card_subtitle"), "2/3/2026 10:00 · 2 รายการ");
  EXPECT_EQ(page->findChild<QLabel*>("sales_tax_heading")->text(), "รายละเอียดตามใบเสร็จ");
  EXPECT_FALSE(page->findChild<QWidget*>("sales_tax_empty")->isVisible());
}

TEST_F(SalesTaxReportTest, TheModeLineFollowsTheShopSettings) {
  world.sell(reportSale("g1", taxShopAt(2026, 3, 2), {reportLine("p_water", "น้ำดื่ม", 1, 10)}));
  open();
  const struct {
    ShopSettings settings;
    QString line;
  } cases[] = {{taxVatShop(true, true), "ราคารวม VAT 7%" + kTaxModeRest},
               {taxVatShop(true, false), "ราคาแยก VAT 7%" + kTaxModeRest},
               {taxVatShop(false), "ปิด VAT ในตั้งค่าร้าน" + kTaxModeRest}};
  for (const auto& c : cases) {
    // The mode line is read without settling, so it has to follow the settings within the call.
    // The receipt must stay in each case, because the figures come from the sales and not from the
    // switch.
    world.hub.shopSettingsProvider.set(c.settings);
    EXPECT_EQ(mode(), c.line) << "no excluded part at 0";
    EXPECT_EQ(cards(), std::vector<std::string>{"g1"}) << "the figures stay with VAT off";
  }
}

TEST_F(SalesTaxReportTest, TallyLinesBeforeTheBillDiscountAndShowTheOpenCard) {
  // 23:30 UTC on 1 March is 06:30 on 2 March in the shop, so a card that printed UTC would show
  // the wrong day.
  Sale sale = reportSale("d1", DateTime::utc(2026, 3, 1, 23, 30),
                         {reportLine("p_water", "น้ำดื่ม", 3, 10), taxExemptLine("p_egg", "ไข่ไก่", 2, 5)});
  sale.lines[0].unit = "ขวด";
  // The line discount of 4 lowers the water from 30 to 26. The bill discount of 6 comes later: 26
  // and 10 make the subtotal of 36, and 30 is paid. The tallies must stay at 26 and 10.
  sale.lines[0].discount = 4;
  sale.subtotal = 36;
  sale.discount = 6;
  sale.total = 30;
  sale.vatAmount = 1.96;
  sale.buyerName = "บริษัท ก";
  sale.buyerTaxId = "0105551234567";
  world.sell(sale);
  open();
  EXPECT_DOUBLE_EQ(page->figures().vatable.sum, 26);
  EXPECT_DOUBLE_EQ(page->figures().exempt.sum, 10);
  EXPECT_EQ(cardText(0, "sales_tax_card_subtitle"), "2/3/2026 06:30 · 2 รายการ · มีใบกำกับ") << "in shop time";

  page->toggle(0);
  // The card is fetched after the toggle, as the row may have a new widget for its open state.
  QWidget* open = card(0);
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(page->isExpanded("d1"));
  const auto* details = open->findChild<SalesTaxReceiptDetails*>();
  ASSERT_NE(details, nullptr);
  QStringList chips;
  for (const auto& chip : details->chips()) chips << chip.text;
  // The discount chip shows the bill's 6 and not the water line's 4, which appears beside that
  // line.
  EXPECT_EQ(chips, (QStringList{"มี VAT 26", "ไม่มี VAT 10", "ส่วนลด 6"}));
  EXPECT_EQ(details->buyer(), "ผู้ขอใบกำกับ: บริษัท ก · 0105551234567");
  const auto& lines = details->lines();
  ASSERT_EQ(lines.size(), 2u);
  // The minus sign here is the typographic one, while the discount total below uses a plain
  // hyphen; the two texts are compared exactly.
  EXPECT_EQ(lines[0].detail, "3 ขวด × 10 (−4)");
  EXPECT_EQ(lines[0].amount, "26");
  EXPECT_FALSE(lines[0].vatExempt) << "its chip says มี VAT";
  EXPECT_TRUE(lines[1].vatExempt) << "its chip says ไม่มี VAT";
  EXPECT_EQ(details->total("subtotal"), "36");
  EXPECT_EQ(details->total("discount"), "-6");
  EXPECT_EQ(details->total("vat"), "1.96");
  EXPECT_EQ(details->total("total"), "30");
  EXPECT_EQ(open->findChild<QLabel*>("sales_tax_card_less") != nullptr, true);
}

// Every part of a card has a fixed height: the list places the cards by
// heightFor, so it must be what the card's layout asks for.
TEST_F(SalesTaxReportTest, ACardIsAsTallAsTheListPlacesIt) {
  Sale plain = reportSale("a", taxShopAt(2026, 3, 2), {reportLine("p_water", "น้ำดื่ม", 1, 10)});
  Sale rich = reportSale("b", taxShopAt(2026, 3, 2),
                         {reportLine("p_water", "น้ำดื่ม", 1, 10), taxExemptLine("p_egg", "ไข่ไก่", 2, 5)});
  // The second bill adds what can make a card taller: an exempt line, a discount and a buyer. The
  // third is a credit note with its reference.
  rich.discount = 2;
  rich.buyerName = "คุณเอ";
  for (const Sale& sale : {plain, rich, taxCreditNote("c", "INV-9", taxShopAt(2026, 3, 2))}) {
    for (const bool expanded : {false, true}) {
      // The card stands alone, outside the list, with an empty callback because nothing is
      // clicked. A heightFor that differs from the layout would make the cards overlap or leave
      // gaps.
      SalesTaxReceiptCard card(sale, expanded, [] {});
      EXPECT_EQ(card.layout()->sizeHint().height(), SalesTaxReceiptCard::heightFor(sale, expanded))
          << sale.id << (expanded ? " open" : " closed");
    }
  }
}

TEST_F(SalesTaxReportTest, ALineNameSearchKeepsTheWholeReceipt) {
  world.sell(reportSale("mix", taxShopAt(2026, 3, 2),
                        {reportLine("p_water", "น้ำดื่ม", 1, 10), reportLine("p_bread", "ขนมปัง", 1, 25)}));
  Sale member = reportSale("m", taxShopAt(2026, 3, 3), {reportLine("p_water", "น้ำดื่ม", 1, 10)});
  member.memberName = "Kaew Dee";
  member.memberPhone = "0891234567";
  world.sell(member);
  open();
  // The text may be part of a line name, a member name in another case with spaces around it, or
  // the start of a phone number. Both bills have water, so that search gives both, the newer one
  // first.
  const struct {
    QString text;
    std::vector<std::string> cards;
  } cases[] = {{"ขนม", {"mix"}}, {"  KAEW ", {"m"}}, {"089123", {"m"}}, {"น้ำ", {"m", "mix"}}, {"ไม่มี", {}}};
  for (const auto& c : cases) {
    type(c.text);
    EXPECT_EQ(cards(), c.cards) << c.text.toStdString();
  }
  type("ขนม");
  page->toggle(0);
  ASSERT_NE(card(0)->findChild<SalesTaxReceiptDetails*>(), nullptr);
  // The search chose the receipt by its bread line, yet the open card must list the water as well.
  EXPECT_EQ(card(0)->findChild<SalesTaxReceiptDetails*>()->lines().size(), 2u) << "all its lines";
  type("ไม่มี");
  EXPECT_EQ(page->findChild<QLabel*>("sales_tax_heading")->text(), "ยังไม่มีใบเสร็จในช่วงนี้");
  EXPECT_TRUE(page->findChild<QWidget*>("sales_tax_empty")->isVisible());
}

TEST_F(SalesTaxReportTest, OpenCardsStayOpenAcrossPeriodChanges) {
  world.sell(reportSale("a", taxShopAt(2026, 3, 2), {reportLine("p_water", "น้ำดื่ม", 1, 10)}));
  world.sell(reportSale("b", taxShopAt(2026, 3, 3), {reportLine("p_water", "น้ำดื่ม", 1, 10)}));
  open();
  // Row 1 is the older bill, "a". The click goes to the tile, so the way from the mouse to the
  // open state is tested, which toggle() would skip.
  world.harness.click(card(1)->findChild<PosRecordTile*>());
  EXPECT_TRUE(page->isExpanded("a"));
  // Row 0 is still closed, so the next row starts one closed card and a gap of 10 further down.
  EXPECT_EQ(page->receipts()->rowTop(1) - page->receipts()->rowTop(0),
            SalesTaxReceiptCard::heightFor(*page->figures().taxSales[0], false) + 10);
  // This one-day period drops "a" from the list. Its open state must be kept by the receipt and
  // not by the row, or it would be lost here or pass to "b".
  setPeriod(ReportPeriod({2026, 3, 3}, {2026, 3, 3}));
  EXPECT_EQ(cards(), std::vector<std::string>{"b"});
  setPeriod(ReportPeriod({2026, 3, 1}, {2026, 3, 10}));
  EXPECT_TRUE(page->isExpanded("a"));
  ASSERT_NE(card(1)->findChild<SalesTaxReceiptDetails*>(), nullptr);
  EXPECT_FALSE(card(1)->findChild<SalesTaxReceiptDetails*>()->lines().empty());
  // A second click closes the card again, also after it has left the list and come back.
  world.harness.click(card(1)->findChild<PosRecordTile*>());
  EXPECT_FALSE(page->isExpanded("a"));
}

TEST_F(SalesTaxReportTest, TheSummaryButtonPushesTheAdjustmentsOnThisPeriodAndSearch) {
  world.sell(
      taxVoided(reportSale("v", taxShopAt(2026, 3, 2), {reportLine("p_water", "น้ำดื่ม", 1, 10)}), taxShopAt(2026, 3, 2)));
  open();
  // Both are changed from their defaults before the click, so the new page can show these values
  // only if they were handed over.
  setPeriod(ReportPeriod({2026, 3, 2}, {2026, 3, 4}));
  type("น้ำ");
  world.harness.click(page->findChild<QPushButton*>("tax-adjustment-summary"));
  world.settleFor(3);
  auto* summary = qobject_cast<SalesAdjustmentSummaryPage*>(world.harness.navigator().top()->content());
  ASSERT_NE(summary, nullptr);
  // The pushed page computes its own summary, so its figures are waited for separately.
  world.runUntil([summary] { return summary->summary() != nullptr; });
  EXPECT_EQ(summary->findChild<QLineEdit*>("adjustments-search")->text(), "น้ำ");
  EXPECT_EQ(summary->findChild<PosPeriodSelector*>()->period(), ReportPeriod({2026, 3, 2}, {2026, 3, 4}));
  EXPECT_EQ(summary->summary()->cancelled().size(), 1u);
  world.harness.click(summary->findChild<QWidget*>("pos_back_button"));
  world.settleFor(3);
  // Back must uncover the same page object, not a new one, so its search and open cards live on.
  EXPECT_EQ(world.harness.navigator().top()->content(), page);
}

class SalesTaxExportTest : public SalesTaxReportTest {
 protected:
  // Taps the download button and picks `choice` on the selection page.
  Future<void> exportChoosing(const char* choice) {
    // The export first opens the selection page, so the settling must come before the tile is
    // looked for. The future stays open until a choice and the save dialog are dealt with. With a
    // null choice no tile is clicked.
    Future<void> done = page->exportCsv();
    world.settleFor(3);
    if (choice) {
      auto* tile = world.harness.window().findChild<PosRecordTile*>(QString("sales_tax_export_") + choice);
      EXPECT_NE(tile, nullptr) << choice;
      // A missing tile is reported above and then skipped, so the click never gets a null widget.
      if (tile) world.harness.click(tile);
    }
    world.runUntil([&done] { return done.isDone(); });
    world.settleFor(3);
    return done;
  }
};

TEST_F(SalesTaxExportTest, NothingToExportSaysSo) {
  open();
  Future<void> done = page->exportCsv();
  world.settleFor(2);
  // It finishes without a choice being made: with nothing to export the page goes straight to the
  // notice and never asks where to save.
  EXPECT_TRUE(done.isDone());
  EXPECT_EQ(world.noticeText(), "ยังไม่มีใบเสร็จในช่วงนี้ให้ Export");
  EXPECT_EQ(world.dialogs.saveRequests(), 0);
}

// Only a bill voided in the period: still three files, the receipts and
// lines files with their header rows alone.
TEST_F(SalesTaxExportTest, AVoidedBillAloneStillOffersTheThreeFiles) {
  world.sell(
      taxVoided(reportSale("v", taxShopAt(2026, 3, 2), {reportLine("p_water", "น้ำดื่ม", 1, 10)}), taxShopAt(2026, 3, 2)));
  open();
  // The names hold the kind, the first and last day of the period, and then the moment of the
  // export: 10 March at 09:00, where the world's clock stands.
  const struct {
    const char* choice;
    std::string name;
    QString notice;
  } cases[] = {{"summary", "sales-tax-summary-20260301-20260310-20260310-0900.csv", "Export สรุปภาษีและใบลดหนี้แล้ว"},
               {"receipts", "sales-tax-receipts-20260301-20260310-20260310-0900.csv", "Export สรุปใบเสร็จแล้ว 0 ใบ"},
               {"lines", "sales-tax-lines-20260301-20260310-20260310-0900.csv", "Export รายละเอียดสินค้าแล้ว"}};
  for (const auto& c : cases) {
    Future<void> done = exportChoosing(c.choice);
    EXPECT_FALSE(done.hasError());
    ASSERT_FALSE(world.dialogs.written().empty());
    EXPECT_EQ(world.dialogs.written().back().suggestedName, c.name);
    EXPECT_EQ(world.noticeText(), c.notice);
  }
  const auto& files = world.dialogs.written();
  ASSERT_EQ(files.size(), 3u);
  // The voided bill of 10 baht appears in the summary file, so that file has content although no
  // receipt is listed.
  EXPECT_NE(files[0].bytes.find("บิลยกเลิก (อ้างอิง ไม่หักซ้ำ)\",\"10.00\""), std::string::npos);
  EXPECT_EQ(files[1].bytes, SalesCsv::exportReceipts({}));
  EXPECT_EQ(files[2].bytes, SalesCsv::exportLines({}));
  // The last row has no line end, so a file with just a header holds no line break at all.
  EXPECT_EQ(files[1].bytes.find('\n'), std::string::npos) << "the header row alone";
}

TEST_F(SalesTaxExportTest, TheFilesFollowTheSearchAndPeriod) {
  // The leading = makes this name look like a formula to a spreadsheet; the search for its later
  // letters still finds it.
  world.sell(reportSale("a", taxShopAt(2026, 3, 2), {reportLine("p_water", "=น้ำดื่ม", 1, 10)}));
  world.sell(reportSale("b", taxShopAt(2026, 3, 3), {reportLine("p_bread", "ขนมปัง", 1, 25)}));
  open();
  type("น้ำ");
  exportChoosing("lines");
  ASSERT_EQ(world.dialogs.written().size(), 1u);
  const std::string& lines = world.dialogs.written()[0].bytes;
  EXPECT_NE(lines.find("'=น้ำดื่ม"), std::string::npos) << "a formula is guarded";
  EXPECT_EQ(lines.find("ขนมปัง"), std::string::npos);
  // The file must equal an export of the very rows behind the cards, which ties it to the search
  // and period on screen.
  EXPECT_EQ(lines, SalesCsv::exportLines(page->figures().taxSales));
}

TEST_F(SalesTaxExportTest, ACancelledChoiceOrSaveShowsNothingAndAFailureIsNotCaught) {
  world.sell(reportSale("a", taxShopAt(2026, 3, 2), {reportLine("p_water", "น้ำดื่ม", 1, 10)}));
  open();
  Future<void> left = page->exportCsv();
  world.settleFor(3);
  // Closes the selection page without a choice. The future must still finish, or a caller would
  // wait for ever.
  world.harness.navigator().maybePop();
  world.runUntil([&left] { return left.isDone(); });
  EXPECT_EQ(world.dialogs.saveRequests(), 0) << "closed without a choice";

  // The answer is queued before the export starts, as the dialog takes it when the page asks.
  world.dialogs.answerSave(testing::ScriptedFileDialogs::Cancel{});
  Future<void> cancelled = exportChoosing("receipts");
  EXPECT_FALSE(cancelled.hasError());
  // The total is 1, so the export left earlier really asked for nothing. A cancelled save is no
  // error: the future ends normally, with no file and no notice.
  EXPECT_EQ(world.dialogs.saveRequests(), 1);
  EXPECT_TRUE(world.dialogs.written().empty());
  EXPECT_EQ(world.noticeText(), "");

  world.dialogs.answerSave(testing::ScriptedFileDialogs::Failure{"disk full"});
  Future<void> failed = exportChoosing("summary");
  // Unlike a cancel, a failed save reaches the caller through the future, and the page shows no
  // notice of its own.
  EXPECT_TRUE(failed.hasError());
  EXPECT_EQ(world.noticeText(), "");
}

TEST_F(SalesTaxReportTest, AYearOfReceiptsBuildsOnlyTheCardsInView) {
  std::vector<Sale> sales;
  for (int i = 0; i < 300; ++i) {
    // The minutes run to 299 past 08:00, which is 12:59, so each sale stays on its day and all 300
    // fall inside the period.
    sales.push_back(reportSale("s" + std::to_string(i), taxShopAt(2026, 3, 1 + i % 9, 8).add(std::chrono::minutes(i)),
                               {reportLine("p_water", "น้ำดื่ม", 1, 10)}));
  }
  world.hub.saleQueueProvider().mergeRemoteSales(sales);
  open();
  EXPECT_EQ(page->receipts()->count(), 300);
  // The count covers all the receipts, but widgets exist just for those near the view. Building
  // 300 cards at once is what the list is there to avoid.
  EXPECT_LT(page->receipts()->builtRows(), 20);
  QScrollBar* bar = page->receipts()->verticalScrollBar();
  bar->setValue(bar->maximum());
  EXPECT_NE(page->receipts()->rowWidget(299), nullptr);
  // Checked again at the end of the list: cards scrolled out of view must be let go, or they would
  // pile up with each scroll.
  EXPECT_LT(page->receipts()->builtRows(), 20);
}

class SalesTaxScreens : public SalesTaxReportTest, public ::testing::WithParamInterface<QSize> {
 protected:
  // The size has to reach the base class here, because the world and its window are made in the
  // constructor; a later resize would not test the first layout.
  SalesTaxScreens() : SalesTaxReportTest(GetParam()) {}
};

TEST_P(SalesTaxScreens, Render) {
  Sale sale =
      reportSale("s1", taxShopAt(2026, 3, 8, 14, 5),
                 {reportLine("p_water", "น้ำดื่มตราช้าง 600 มล.", 6, 10), taxExemptLine("p_egg", "ไข่ไก่เบอร์ 2", 1, 55),
                  reportLine("svc_topup_1", "เติมเงิน AIS", 1, 100)});
  // The lines come to 55 after the discount of 5, another 55, and 100 for the top-up: 210, less 10
  // on the bill, is 200. The long names and number put the narrow layout under strain.
  sale.receiptNo = "INV-20260308-0012";
  sale.lines[0].discount = 5;
  sale.subtotal = 210;
  sale.discount = 10;
  sale.total = 200;
  sale.vatAmount = 2.88;
  sale.buyerName = "บริษัท ป้าแดงค้าส่ง จำกัด";
  sale.buyerTaxId = "0105551234567";
  world.sell(sale);
  world.sell(taxCreditNote("CN-20260309-0001", "INV-20260308-0012", taxShopAt(2026, 3, 9, 9, 40)));
  world.sell(taxVoided(reportSale("v1", taxShopAt(2026, 2, 27), {reportLine("p_rice", "ข้าวสาร", 1, 200)}),
                       taxShopAt(2026, 3, 4)));
  open();
  const QSize size = GetParam();
  const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
  EXPECT_FALSE(world.harness.savePng("sales_tax_" + suffix).isEmpty());
  // Row 0 is the credit note of 9 March and row 1 the sale of the day before. The bill voided in
  // the period was sold in February and has no card.
  page->toggle(1);
  QScrollBar* bar = page->receipts()->verticalScrollBar();
  // Stops 120 pixels above the first card, so that the picture shows the cards with a little of
  // what is before them.
  bar->setValue(page->receipts()->rowTop(0) - 120);
  EXPECT_FALSE(world.harness.savePng("sales_tax_cards_" + suffix).isEmpty());
  for (int row : {0, 1}) {
    // Asked without scrolling, so both rows must already be built at this position. On the narrow
    // window a long receipt number could push the amount out, which the width check would catch.
    QLabel* total = page->receipts()->rowWidget(row)->findChild<QLabel*>("sales_tax_card_total");
    EXPECT_TRUE(total->isVisible()) << "the amounts stay beside the number, row " << row;
    EXPECT_GT(total->width(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SalesTaxScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo
