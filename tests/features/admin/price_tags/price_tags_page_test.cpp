/*
 * Covers the price tag page from picking products to a finished print or a shared PDF. The
 * selection is checked on its own against a small catalogue, then the page runs inside
 * PriceTagsWorld, which joins the widget harness, a store, the shop services and scripted dialogs.
 * Printer settings and products are changed on the shared hub, and the page reacts once time has
 * run. A print is first checked for products, label size and barcode length; only then does it
 * become a job, whose phase decides the buttons, the card and the notice.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/shop_services_composition.hpp"
#include "features/admin/price_tags/admin_price_tags_page.hpp"
#include "features/admin/price_tags/price_tag_list.hpp"
#include "features/admin/price_tags/price_tag_selection.hpp"
#include "features/admin/settings/devices/sticker_print_progress_card.hpp"
#include "platform/log/memory_logger.hpp"
#include "services/print/stickers/qt_pdf_page_source.hpp"
#include "services/print/stickers/sticker_size_check.hpp"
#include "tests/services/print/label_listener.hpp"
#include "tests/services/print/sticker_stream_decoder.hpp"
#include "tests/support/recording_pdf_print_dialog.hpp"
#include "tests/support/scripted_file_dialogs.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_card.hpp"

namespace tamberlo {
namespace {

Product tagProduct(const std::string& id, const std::string& name, const std::string& barcode, double price = 20) {
  Product product;
  product.id = id;
  product.name = name;
  product.price = price;
  product.unit = "ขวด";
  // Without a code the list stays empty, rather than holding one empty barcode.
  if (!barcode.empty()) product.barcodes = {barcode};
  return product;
}

// All four barcodes start with 885000, so the queries "8850" and "88500" match the whole
// catalogue. The order here differs from the order by name, which is apple, bread, water, soap, so
// sorting shows in the results.
std::vector<Product> tagCatalog() {
  return {tagProduct("p_water", "น้ำดื่ม", "8850001"), tagProduct("p_bread", "ขนมปัง", "8850002", 35),
          tagProduct("p_soap", "สบู่เหลว", "8850003", 59), tagProduct("p_apple", "Apple juice", "8850004", 45)};
}

// Writes rows in a short form for comparison: "p_bread#3" is selected with three copies, a bare
// "p_apple" is only a search match.
std::vector<std::string> ids(const std::vector<PriceTagRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.product.id + (row.selected() ? "#" + std::to_string(row.copies) : ""));
  return out;
}

TEST(PriceTagSelectionTest, TheListFollowsScansSelectionsAndRemovals) {
  // Serves only the checks after the loop. The cases change their catalogue, so each one fills its
  // own.
  CatalogIndex index;
  index.replaceAll(tagCatalog());
  struct Case {
    const char* what;
    std::function<void(PriceTagSelection&, CatalogIndex&)> steps;
    const char* query;
    // Selected products come first in the order they were selected, then the query's other matches
    // by name.
    std::vector<std::string> rows;
    // Ids of the print jobs in order. Search matches that are not selected do not appear here.
    std::vector<std::string> printOrder;
  };
  const Case cases[] = {
      {"a second scan neither adds a copy nor moves it",
       [](auto& s, auto& i) {
         // The spaces around the code must not keep it from matching.
         s.scan(i, " 8850002 ");
         s.scan(i, "8850001");
         s.setCopies("p_bread", 3);
         // Bread is scanned again after its copies were set to 3, and must keep both the 3 and its
         // place ahead of water.
         s.scan(i, "8850002");
       },
       "",
       {"p_bread#3", "p_water#1"},
       {"p_bread", "p_water"}},
      {"unselect and reselect goes to the end with one copy",
       [](auto& s, auto&) {
         s.toggle("p_water");
         s.toggle("p_bread");
         // The 5 copies are lost when the next toggle unselects water. The toggle after that adds
         // it again behind bread, with one copy.
         s.setCopies("p_water", 5);
         s.toggle("p_water");
         s.toggle("p_water");
       },
       "",
       {"p_bread#1", "p_water#1"},
       {"p_bread", "p_water"}},
      {"a product gone from the catalogue is left out",
       [](auto& s, auto& i) {
         s.toggle("p_water");
         s.toggle("p_bread");
         // The product goes from the catalogue, not from the selection, so rows() and jobs() both
         // have to skip a selected id they can no longer find.
         i.remove("p_water");
       },
       "",
       {"p_bread#1"},
       {"p_bread"}},
      {"copies stop at 1 and 99",
       [](auto& s, auto&) {
         s.toggle("p_water");
         s.toggle("p_bread");
         s.setCopies("p_water", 0);
         s.setCopies("p_bread", 150);
         // Soap is not selected, so setting its copies must not add it: it appears in neither
         // expected list.
         s.setCopies("p_soap", 4);
       },
       "",
       {"p_water#1", "p_bread#99"},
       {"p_water", "p_bread"}},
      {"a removed product stays out of the search",
       [](auto& s, auto&) { s.remove("p_soap"); },
       "88500",
       {"p_apple", "p_bread", "p_water"},
       {}},
      {"until the query changes",
       [](auto& s, auto&) {
         s.remove("p_soap");
         // Lifts the hiding that remove() put on soap, so it is found again, last by name and
         // still unselected.
         s.clearHidden();
       },
       "88500",
       {"p_apple", "p_bread", "p_water", "p_soap"},
       {}},
      {"a scan brings a removed product back at once",
       [](auto& s, auto& i) {
         s.remove("p_soap");
         // The scan both selects soap and ends its hiding, with no clearHidden() needed.
         s.scan(i, "8850003");
       },
       "88500",
       {"p_soap#1", "p_apple", "p_bread", "p_water"},
       {"p_soap"}},
      {"selected first, the rest by lower-case name",
       [](auto& s, auto&) { s.toggle("p_soap"); },
       "8850",
       {"p_soap#1", "p_apple", "p_bread", "p_water"},
       {"p_soap"}},
  };
  for (const auto& c : cases) {
    CatalogIndex local;
    local.replaceAll(tagCatalog());
    PriceTagSelection selection;
    c.steps(selection, local);
    // The rows are read with the query, the jobs below without it: what is typed in the search
    // must not change what prints.
    EXPECT_EQ(ids(selection.rows(local, c.query)), c.rows) << c.what;
    std::vector<std::string> order;
    for (const auto& job : selection.jobs(local)) order.push_back(job.product.id);
    EXPECT_EQ(order, c.printOrder) << c.what;
  }
  PriceTagSelection selection;
  // An unknown code reports false and leaves the selection empty.
  EXPECT_FALSE(selection.scan(index, "999"));
  EXPECT_TRUE(selection.rows(index, "").empty());
  // One label per copy, numbered within its own product: three copies give 1 of 3, 2 of 3 and 3 of
  // 3, and the next product starts over at 1 of 1.
  const auto labels = PriceTagSelection::labels({{tagProduct("a", "ก", ""), 3}, {tagProduct("b", "ข", ""), 1}});
  EXPECT_EQ(labels, (std::vector<StickerPrintLabel>{{"ก", 1, 3}, {"ก", 2, 3}, {"ก", 3, 3}, {"ข", 1, 1}}));
}

// A signed-in shop with the sample catalogue, ready before any page exists. Tests adjust the
// settings or the catalogue through the hub and call open() for the page.
class PriceTagsWorld {
 public:
  explicit PriceTagsWorld(QSize size = {1280, 720}) : harness(size, WindowMetrics{.size = QSizeF(size)}) {
    hub.sessionProvider.set(StoreSession{.storeId = "0812223333",
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    hub.catalog.catalogIndexProvider().replaceAll(tagCatalog());
    // The index is changed in place, so touchCatalog() follows each replacement or removal on the
    // hub to make the page take it up.
    touchCatalog(hub.catalog);
  }
  // The harness is declared first and so destroyed last, after the hub, the dialogs and the list
  // that the page was given. Removing the pages here ends them while those still exist.
  ~PriceTagsWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    settle(5);
  }

  // Routes the page asks for are recorded in pushed and not opened, so the page stays on top.
  AdminPriceTagsPage* open() {
    page = harness.mount(new AdminPriceTagsPage({.shared = hub,
                                                 .niimbot = hub.niimbotStickerPrinterProvider(),
                                                 .direct = hub.directStickerPrinterProvider(),
                                                 .scheduler = harness.scheduler(),
                                                 .fileDialogs = files,
                                                 .printDialog = printDialog,
                                                 .push = [this](const std::string& l) { pushed.push_back(l); }}));
    settle(3);
    return page;
  }
  // Changes the settings in place: whatever the callback leaves alone keeps its value, so several
  // calls add up.
  void useSticker(const std::function<void(StickerPrinterConfig&)>& change) {
    hub.shopSettingsProvider.modify([&](ShopSettings& settings) {
      change(settings.stickerPrinter);
      return true;
    });
  }
  void useLan(int port) {
    useSticker([port](StickerPrinterConfig& c) {
      c.labelSize = StickerLabelSize::mm50x30;
      c.language = StickerPrinterLanguage::tspl;
      c.device.enabled = true;
      c.device.linkType = PrinterLinkType::lan;
      c.device.host = "127.0.0.1";
      c.device.port = port;
    });
  }
  // Moves two clocks in turn, the store's loop and the harness, since work in one can queue work
  // in the other. Ten rounds give them 500 ms and 200 ms. It does not wait in real time; use
  // runUntil() for sockets or other work outside these clocks.
  void settle(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
      cloud.loop.advance(std::chrono::milliseconds(50));
      harness.advance(std::chrono::milliseconds(20));
    }
  }
  // Advances both clocks until the condition holds, with a short real sleep between rounds so that
  // sockets and other threads can get on. It gives up after 60 seconds of real time. The condition
  // is tested once more at the end, so the result tells success from a timeout.
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      cloud.loop.advance(std::chrono::milliseconds(20));
      harness.advance(std::chrono::milliseconds(20));
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  // Empty when no notice is showing, which is how the tests check for silence.
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }
  template <class W>
  W* named(const QString& name) {
    return harness.window().findChild<W*>(name);
  }
  // A wedge scanner acts as a keyboard: it types the code into the focused field and ends with
  // Return.
  void scanByWedge(const QString& code) {
    page->searchField()->setFocus();
    QTest::keyClicks(page->searchField(), code);
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    settle(2);
  }
  // Requires a job that has ended and a page no longer busy. A print refused before a job was made
  // never counts as finished, so waiting for it would run into the timeout.
  bool finished() { return page && !page->busy() && page->job() && !page->job()->active(); }

  testing::WidgetHarness harness;
  testing::StoreWorld cloud;
  MemoryLogger logger;
  // Built from the store, the harness and the logger, so it has to be declared after all three.
  ShopServicesComposition hub{cloud.a.preferences, cloud.a.fence, harness.scheduler(), cloud.clock, logger};
  testing::RecordingPdfPrintDialog printDialog;
  testing::ScriptedFileDialogs files;
  std::vector<std::string> pushed;
  AdminPriceTagsPage* page = nullptr;
};

TEST(AdminPriceTagsPageTest, PicksProductsByScanTapAndCopies) {
  PriceTagsWorld world;
  world.open();
  AdminPriceTagsPage& page = *world.page;
  EXPECT_TRUE(page.searchField()->hasFocus());
  EXPECT_EQ(page.emptyLine()->text(), "ค้นหาหรือยิงบาร์โค้ดเพื่อเพิ่มสินค้าทำป้าย");
  EXPECT_EQ(page.summary()->text(), "แตะสินค้าเพื่อเลือกทำป้าย · 50×30 มม. · มาตรฐาน");
  EXPECT_FALSE(world.named<QPushButton>("price_tag_clear_all")->isEnabled());
  EXPECT_FALSE(page.printButton()->isEnabled());

  world.scanByWedge("8850002");
  // The field is cleared and keeps the focus, so the next scan can follow without a tap.
  EXPECT_TRUE(page.searchField()->text().isEmpty());
  EXPECT_TRUE(page.searchField()->hasFocus());
  EXPECT_TRUE(page.selection().isSelected("p_bread"));
  world.scanByWedge("000");
  EXPECT_EQ(world.noticeText(), "ไม่พบสินค้าสำหรับบาร์โค้ดนี้");
  // A code that is not found has to be cleared as well, or the next scan would be typed behind
  // "000" and fail too.
  EXPECT_TRUE(page.searchField()->text().isEmpty());

  auto* minus = world.named<QToolButton>("price_tag_minus_p_bread");
  ASSERT_NE(minus, nullptr);
  // One copy is the minimum, so the first row starts with its minus button disabled.
  EXPECT_FALSE(minus->isEnabled());
  world.harness.click(world.named<QToolButton>("price_tag_plus_p_bread"));
  world.settle(1);
  EXPECT_EQ(world.named<QLabel>("price_tag_copies_p_bread")->text(), "2");
  page.setCopies("p_bread", 99);
  world.settle(1);
  EXPECT_FALSE(world.named<QToolButton>("price_tag_plus_p_bread")->isEnabled());
  EXPECT_EQ(page.summary()->text(), "เลือก 1 สินค้า · 99 ป้าย · 50×30 มม.");

  QTest::keyClicks(page.searchField(), "88500");
  world.settle(1);
  // Bread is selected and also matches the query. It counts once, so there are four rows and not
  // five.
  EXPECT_EQ(page.listModel()->rowCount(), 4);
  world.harness.click(world.named<QPushButton>("price_tag_tap_p_water"));
  world.settle(1);
  EXPECT_TRUE(page.selection().isSelected("p_water"));
  world.harness.click(world.named<QToolButton>("price_tag_remove_p_soap"));
  world.settle(1);
  EXPECT_EQ(page.listModel()->rowCount(), 3);
  // With the old text selected, typing replaces the query instead of adding to it. Nothing matches
  // "zzz", so only the two selected products, bread and water, remain.
  page.searchField()->selectAll();
  QTest::keyClicks(page.searchField(), "zzz");
  world.settle(1);
  EXPECT_EQ(page.listModel()->rowCount(), 2);

  world.harness.click(world.named<QPushButton>("price_tag_form"));
  world.harness.savePng("price_tags_1280x720");
  world.harness.click(world.named<QToolButton>("price_tag_printer"));
  // Both routes arrive in the order of the clicks.
  EXPECT_EQ(world.pushed, (std::vector<std::string>{"/admin/settings/price-tag-form", "/admin/price-tags/printer"}));
}

TEST(AdminPriceTagsPageTest, ClearRemovesAFinishedCard) {
  PriceTagsWorld world;
  // Printing through the system ends in the print dialog, so the run finishes as handedOff and not
  // as completed.
  world.useSticker([](StickerPrinterConfig& c) { c.language = StickerPrinterLanguage::system; });
  world.open();
  world.page->scanProduct("8850001");
  world.page->print();
  ASSERT_TRUE(world.runUntil([&] { return world.finished(); }));
  EXPECT_EQ(world.page->job()->phase(), StickerPrintPhase::handedOff);
  // The scan selected water and this toggle unselects it. With the removal that follows, the
  // selection is empty and the finished card is the only thing left to clear.
  world.page->toggle("p_water");
  world.page->removeProduct("p_water");
  world.settle(2);
  ASSERT_NE(world.page->card(), nullptr);
  auto* clear = world.named<QPushButton>("price_tag_clear_all");
  EXPECT_TRUE(clear->isEnabled());
  world.harness.click(clear);
  world.settle(2);
  EXPECT_EQ(world.page->job(), nullptr);
  EXPECT_EQ(world.page->card(), nullptr);
  // With neither a selection nor a card left, there is nothing more to clear.
  EXPECT_FALSE(clear->isEnabled());
}

TEST(AdminPriceTagsPageTest, PrintsEveryCopyToALoopbackLabelPrinter) {
  PriceTagsWorld world;
  testing::LabelListener listener;
  world.useLan(listener.port());
  world.open();
  world.page->scanProduct("8850001");
  world.page->scanProduct("8850002");
  // Two of water and one of bread make the three labels expected below.
  world.page->setCopies("p_water", 2);
  std::vector<StickerPrintPhase> phases;
  world.page->print();
  ASSERT_NE(world.page->job(), nullptr);
  const Subscription watch = world.page->job()->listen([&] {
    // The job can notify more than once in the same phase, so only changes are kept.
    if (phases.empty() || phases.back() != world.page->job()->phase()) phases.push_back(world.page->job()->phase());
  });
  EXPECT_FALSE(world.page->header()->isVisible());
  // One button serves both purposes. During a run it carries the stop button's name, and
  // afterwards it offers the PDF again.
  EXPECT_EQ(world.page->shareOrStopButton()->objectName(), "sticker_stop_print");
  EXPECT_EQ(world.page->printButton()->text(), "กำลังพิมพ์…");
  // The job can end before the listener has seen the last connection close, so both are awaited
  // before the streams are read.
  ASSERT_TRUE(world.runUntil([&] { return world.finished() && listener.closed == 3; }));
  EXPECT_EQ(world.page->job()->phase(), StickerPrintPhase::completed);
  EXPECT_EQ(world.page->job()->sent(), 3);
  // Only the first two phases and the last are fixed. What comes between is left open.
  ASSERT_GE(phases.size(), 3u);
  EXPECT_EQ(phases[0], StickerPrintPhase::preparing);
  EXPECT_EQ(phases[1], StickerPrintPhase::connecting);
  EXPECT_EQ(phases.back(), StickerPrintPhase::completed);
  EXPECT_EQ(world.noticeText(), "ส่งป้าย 3 ป้ายไปเครื่องพิมพ์แล้ว");
  ASSERT_EQ(listener.streams.size(), 3u);
  for (const auto& stream : listener.streams) {
    // Each label arrives as a stream of its own and has to decode without the others.
    EXPECT_TRUE(testing::decodeTspl(std::vector<std::uint8_t>(stream.begin(), stream.end()), 400));
  }
  EXPECT_TRUE(world.page->header()->isVisible());
  EXPECT_EQ(world.page->shareOrStopButton()->text(), "แชร์ PDF");
}

TEST(AdminPriceTagsPageTest, RunsThatDoNotComplete) {
  struct Case {
    const char* what;
    std::function<void(PriceTagsWorld&, testing::LabelListener&)> setUp;
    // Runs straight after print(), while the job is still going. Empty when the case needs no
    // action.
    std::function<void(PriceTagsWorld&)> during;
    StickerPrintPhase phase;
    // The start of the expected notice, as the reason follows the colon. An empty string means
    // that no notice may appear at all.
    QString notice;
  };
  const Case cases[] = {
      {"a dropped connection",
       [](auto& w, auto& l) {
         l.dropConnection = 1;
         w.useLan(l.port());
       },
       {},
       StickerPrintPhase::failed,
       "ทำป้ายไม่สำเร็จ: "},
      {"a stop during the build", [](auto& w, auto& l) { w.useLan(l.port()); },
       [](auto& w) { w.page->shareOrStopButton()->click(); }, StickerPrintPhase::stopped, ""},
      {"the print dialog printed",
       [](auto& w, auto&) { w.useSticker([](auto& c) { c.language = StickerPrinterLanguage::system; }); },
       {},
       StickerPrintPhase::handedOff,
       ""},
      {"the print dialog cancelled",
       [](auto& w, auto&) {
         w.printDialog.answerCancel();
         w.useSticker([](auto& c) { c.language = StickerPrinterLanguage::system; });
       },
       {},
       StickerPrintPhase::stopped,
       ""},
      {"NIIMBOT off Android",
       [](auto& w, auto&) {
         w.useSticker([](auto& c) {
           c.device.enabled = true;
           c.device.linkType = PrinterLinkType::bluetooth;
           c.device.deviceName = "B21S";
           c.bluetoothDriver = StickerBluetoothDriver::niimbot;
         });
       },
       {},
       StickerPrintPhase::failed,
       "ทำป้ายไม่สำเร็จ: "},
  };
  for (const auto& c : cases) {
    // A new world for each case, so no settings, job or notice carry over from the one before.
    PriceTagsWorld world;
    testing::LabelListener listener;
    c.setUp(world, listener);
    world.open();
    world.page->scanProduct("8850001");
    world.page->setCopies("p_water", 2);
    world.page->print();
    // Calling an empty std::function throws, so cases without an action are skipped.
    if (c.during) c.during(world);
    ASSERT_TRUE(world.runUntil([&] { return world.finished(); })) << c.what;
    EXPECT_EQ(world.page->job()->phase(), c.phase) << c.what;
    // A stop or a cancelled dialog was the user's own choice and stays silent, while a failure
    // shows a notice and leaves an error on the job.
    if (c.notice.isEmpty()) {
      EXPECT_TRUE(world.noticeText().isEmpty()) << c.what << ": " << world.noticeText().toStdString();
    } else {
      EXPECT_TRUE(world.noticeText().startsWith(c.notice)) << c.what << ": " << world.noticeText().toStdString();
      EXPECT_TRUE(world.page->job()->error()) << c.what;
    }
    // The selection survives each of these endings, so the user can print again without picking
    // the products anew.
    EXPECT_TRUE(world.page->selection().isSelected("p_water")) << c.what;
  }
}

TEST(AdminPriceTagsPageTest, ClosingMidRunOnlyRequestsTheStop) {
  PriceTagsWorld world;
  testing::LabelListener listener;
  world.useLan(listener.port());
  world.open();
  world.page->scanProduct("8850001");
  world.page->print();
  // Holds a share of the job, because the page is removed next. After that world.page must not be
  // used, which also rules out finished().
  const std::shared_ptr<StickerPrintJob> job = world.page->job();
  world.harness.navigator().remove(world.harness.navigator().top());
  world.settle(1);
  EXPECT_TRUE(job->stopRequested());
  // The job is not cut off when the page closes. It has the stop request and reaches its end by
  // itself.
  ASSERT_TRUE(world.runUntil([&] { return !job->active(); }));
  world.settle(5);
  // The run ended after its page was gone, so there must be no notice about it.
  EXPECT_TRUE(world.noticeText().isEmpty());
}

TEST(AdminPriceTagsPageTest, SizeCheckAndEmptySelectionStopBeforeAnyJob) {
  PriceTagsWorld world;
  // A 5×5 mm label fails the size check, which the page already shows on its button before
  // anything is printed.
  world.useSticker([](StickerPrinterConfig& c) {
    c.labelSize = StickerLabelSize::custom;
    c.customWidthMm = 5;
    c.customHeightMm = 5;
  });
  world.open();
  EXPECT_EQ(world.page->sizeCheckButton()->text(), "ตรวจค่าขนาดป้ายไม่ผ่าน");
  // Nothing is selected yet, so no job is made.
  world.page->print();
  EXPECT_EQ(world.page->job(), nullptr);
  world.page->scanProduct("8850001");
  world.page->print();
  world.settle(1);
  EXPECT_EQ(world.page->job(), nullptr);
  EXPECT_FALSE(world.page->busy());
  // The notice repeats the size check's own message, so the expected text is taken from the check
  // and not written out again.
  EXPECT_EQ(world.noticeText().toStdString(),
            StickerSizeCheck::evaluate(world.hub.shopSettingsProvider.value().stickerPrinter).message);
  // Water is still selected but no longer in the catalogue, so nothing is left to share. The label
  // is still 5×5 mm, yet the notice asks for a product: the empty selection is reported ahead of
  // the size.
  world.hub.catalog.catalogIndexProvider().remove("p_water");
  touchCatalog(world.hub.catalog);
  world.settle(1);
  world.page->share();
  world.settle(1);
  EXPECT_EQ(world.noticeText(), "เลือกสินค้าอย่างน้อย 1 รายการ");
}

// A label too narrow for two printer dots a module: the page says so and
// prints nothing rather than a code no scanner reads.
TEST(AdminPriceTagsPageTest, ABarcodeTooLongForTheLabelIsRefusedBeforePrinting) {
  PriceTagsWorld world;
  std::vector<Product> catalog = tagCatalog();
  // Two codes of 13 digits, against 7 digits for the sample products, so that only these are too
  // long for the label.
  catalog.push_back(tagProduct("p_milk", "นมกล่อง", "8851234567898"));
  catalog.push_back(tagProduct("p_rice", "ข้าวสาร", "8851234567881"));
  world.hub.catalog.catalogIndexProvider().replaceAll(catalog);
  touchCatalog(world.hub.catalog);
  world.useSticker([](StickerPrinterConfig& c) {
    c.labelSize = StickerLabelSize::custom;
    c.customWidthMm = 30;
    c.customHeightMm = 20;
  });
  world.open();
  // The pointer is kept for the whole test, as the page shows, hides and rewrites this one label.
  QLabel* warning = world.page->scanWarning();
  world.page->scanProduct("8850001");
  world.settle(1);
  // isHidden() tells whether the label itself was hidden, whatever the state of the window around
  // it.
  EXPECT_TRUE(warning->isHidden()) << "a short code fits";

  world.page->scanProduct("8851234567898");
  world.settle(1);
  EXPECT_FALSE(warning->isHidden());
  // The text names the product and the label size and says what to do. The page's warning and the
  // notice after print() must both match it exactly.
  const std::string said =
      "บาร์โค้ดของ “นมกล่อง” ยาวเกินกว่าจะพิมพ์ให้สแกนได้บนป้าย 30×20 มม. (กำหนดเอง) · "
      "ใช้ป้ายที่ใหญ่ขึ้นหรือปิดบาร์โค้ดในแบบฟอร์มป้ายราคา";
  EXPECT_EQ(warning->text().toStdString(), said);
  world.page->print();
  world.settle(1);
  // Refused before a job exists, so the water tag, which would fit, is not printed either.
  EXPECT_EQ(world.page->job(), nullptr);
  EXPECT_FALSE(world.page->busy());
  EXPECT_EQ(world.noticeText().toStdString(), said);

  world.page->scanProduct("8851234567881");
  world.settle(1);
  // With two products too long, the first is named and the rest are counted, here as one more.
  EXPECT_TRUE(warning->text().startsWith("บาร์โค้ดของ “นมกล่อง” และอีก 1 สินค้า ยาวเกิน")) << warning->text().toStdString();

  // A 300 dpi head gives the same label room for two dots a module.
  world.useSticker([](StickerPrinterConfig& c) { c.dpi = 300; });
  world.settle(1);
  EXPECT_TRUE(warning->isHidden());
}

TEST(AdminPriceTagsPageTest, ShareHandsOnePagePerLabel) {
  PriceTagsWorld world;
  world.open();
  world.page->scanProduct("8850001");
  world.page->scanProduct("8850003");
  world.page->setCopies("p_soap", 3);
  world.page->share();
  // The page is busy as soon as share() returns, so a wait for busy() to end cannot pass before
  // the work has begun.
  EXPECT_TRUE(world.page->busy());
  EXPECT_EQ(world.page->printButton()->text(), "กำลังสร้าง…");
  ASSERT_TRUE(world.runUntil([&] { return !world.page->busy(); }));
  ASSERT_EQ(world.files.written().size(), 1u);
  EXPECT_EQ(world.files.written()[0].suggestedName, "price-tags.pdf");
  const std::string& bytes = world.files.written()[0].bytes;
  // Only the pages are counted, so the resolution does not matter here.
  const auto document = QtPdfPageSource().open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), 72);
  ASSERT_TRUE(document);
  // One page for water and three for soap.
  EXPECT_EQ(document->pageCount(), 4);
  // Sharing makes no print job, which is why the wait above looks at busy() and not at finished().
  EXPECT_EQ(world.page->job(), nullptr);
}

TEST(AdminPriceTagsPageTest, RowsAreBuiltOnlyInView) {
  // A phone-sized window, so few rows fit and the list takes its narrow form.
  PriceTagsWorld world(QSize(390, 844));
  std::vector<Product> many;
  for (int i = 0; i < 300; ++i) many.push_back(tagProduct("p_" + std::to_string(i), "Item " + std::to_string(i), ""));
  world.hub.catalog.catalogIndexProvider().replaceAll(many);
  touchCatalog(world.hub.catalog);
  world.open();
  // Typed in lower case while the names begin with "Item", so the search has to ignore case.
  QTest::keyClicks(world.page->searchField(), "item");
  world.settle(2);
  // All 300 products match, but the list stops at 200 rows.
  EXPECT_EQ(world.page->listModel()->rowCount(), 200);
  EXPECT_GT(world.page->list()->builtRows(), 0);
  // Rows get widgets only when they come into view. Building all 200 would make each keystroke in
  // the search costly.
  EXPECT_LT(world.page->list()->builtRows(), 20);
  // A selected row has copy controls, which the narrow layout has to place.
  world.page->toggle("p_5");
  world.settle(1);
  // Narrow: the copy controls stand under the subtitle.
  EXPECT_TRUE(world.page->list()->narrow());
  world.harness.savePng("price_tags_390x844");
}

}  // namespace
}  // namespace tamberlo
