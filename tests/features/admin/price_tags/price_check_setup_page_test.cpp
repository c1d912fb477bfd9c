/*
 * Takes the price-check setup page from publishing a link to its QR, its switch and its poster.
 * PriceCheckPageWorld puts the page over a hub with two barcoded products, and over providers
 * whose calls go to a fake function endpoint and an embedded document store. Some of the page's
 * work needs real time while the harness runs on virtual time, so open and click wait in
 * runUntilIdle before a test looks at the page. Results are read from the page, the stored
 * document, the clipboard and the recorded file dialogs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/shop_services_composition.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "features/admin/price_tags/price_check_setup_page.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "services/price_check/price_check_providers.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/fake_price_check_function.hpp"
#include "tests/support/poppler_tools.hpp"
#include "tests/support/qr_reader.hpp"
#include "tests/support/scripted_file_dialogs.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_card.hpp"

namespace tamberlo {
namespace {

constexpr const char* kCheckShop = "0891112222";

Product barcodedProduct(const std::string& id, const std::string& barcode) {
  Product product;
  product.id = id;
  product.storeId = kCheckShop;
  product.name = "น้ำดื่ม " + id;
  product.price = 10;
  product.barcodes = {barcode};
  return product;
}

// The page over an embedded cloud, with the catalogue of the till's hub.
class PriceCheckPageWorld {
 public:
  // Another shop changes the session alone: the products and document() stay with kCheckShop.
  explicit PriceCheckPageWorld(QSize size = {1280, 720}, const std::string& shop = kCheckShop)
      : harness(size, WindowMetrics{.size = QSizeF(size)}),
        client(cloudStore, {.http = &endpoint, .functionsBaseUrl = "https://fn.example"}),
        fenceStorage(AppSupportDirectory(temp.path()), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(temp.path()), kLocalShopScopeMarkers, secureRandomBytes),
        scope(scopeStorage),
        providers(
            client.functions(), client.documents(), [] { return true; }, scope, harness.scheduler()) {
    hub.sessionProvider.set(StoreSession{.storeId = shop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    hub.catalog.catalogIndexProvider().replaceAll(
        {barcodedProduct("p1", "8850001000011"), barcodedProduct("p2", "8850001000028")});
    // Publishing is disabled until the catalogue is ready, so the world declares it ready up
    // front. A test of the loading state sets it back before open.
    hub.catalog.catalogReadyProvider.set(true);
  }
  // The harness is the first member and so the last destroyed. Pages are taken down here, while
  // the hub and the providers they refer to still exist.
  ~PriceCheckPageWorld() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    settle();
  }

  PriceCheckSetupPage* open() {
    // page is set before the wait because runUntilIdle reads it; with a null page the wait would
    // end early and report false.
    page = harness.mount(new PriceCheckSetupPage({.shared = hub,
                                                  .store = providers.priceCheckStoreProvider(),
                                                  .links = providers.priceCheckLinkProvider(),
                                                  .scheduler = harness.scheduler(),
                                                  .fileDialogs = files}));
    runUntilIdle();
    return page;
  }
  // Five steps of 100 ms pass half a second of virtual time without real waiting, which is enough
  // for changes that need no worker.
  void settle() {
    for (int i = 0; i < 5; ++i) harness.advance(std::chrono::milliseconds(100));
  }
  // Gives the workers real time until the page is no longer busy.
  bool runUntilIdle() {
    // The limit is on the real clock, since virtual time runs as fast as the loop turns and says
    // nothing about how long a worker has had.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Lets a mount or a click start its work first. Without this, busy could still be false and
    // the loop below would be skipped.
    settle();
    while (page && page->busy() && std::chrono::steady_clock::now() < deadline) {
      harness.advance(std::chrono::milliseconds(50));
      // The short sleep leaves the processor to the workers, while the 50 ms virtual step above
      // keeps the page's own loop moving.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    settle();
    // False means that there is no page or that it was still busy at the deadline.
    return page && !page->busy();
  }
  void click(QAbstractButton* button) {
    // A switch is pressed on its box, at its start.
    if (qobject_cast<QCheckBox*>(button)) {
      QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, button->height() / 2));
    } else {
      harness.click(button);
    }
    // A finished publish or switch can be checked as soon as click returns. The result is dropped
    // here, so a wait that ran out shows up in the test's next checks.
    runUntilIdle();
  }
  // Dumped as text so that two calls compare the whole document, including fields the page doesn't
  // show.
  std::string document() {
    return testing::cloudDocument(cloudStore, std::string("shopPriceChecks/") + kCheckShop).dump();
  }
  QString noticeText() {
    PosNoticeCard* card = harness.notices().currentCard();
    return card ? card->content()->text() : QString();
  }

  testing::WidgetHarness harness;
  TempFolder temp;
  EmbeddedCloudStore cloudStore{harness.scheduler()};
  testing::FakePriceCheckFunction endpoint;
  EmbeddedCloudClient client;
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  PriceCheckProviders providers;
  testing::StoreWorld cloud;
  MemoryLogger logger;
  ShopServicesComposition hub{cloud.a.preferences, cloud.a.fence, harness.scheduler(), cloud.clock, logger};
  testing::ScriptedFileDialogs files;
  PriceCheckSetupPage* page = nullptr;
};

TEST(PriceCheckSetupPageTest, PublishingShowsALinkThatZbarReadsAndRepublishingChangesNothing) {
  PriceCheckPageWorld world;
  PriceCheckSetupPage* page = world.open();
  EXPECT_FALSE(page->link());
  EXPECT_FALSE(page->card()->isVisibleTo(page));
  EXPECT_FALSE(page->enabledSwitch()->isVisibleTo(page));
  EXPECT_FALSE(page->message()->isVisibleTo(page));
  EXPECT_EQ(page->publishButton()->text(), "สร้าง QR เช็กราคา");
  ASSERT_TRUE(page->publishButton()->isEnabled());

  world.hub.shopSettingsProvider.modify([](ShopSettings& s) {
    // Three spaces rather than an empty name, so a plain emptiness check would not be enough to
    // reach the session's name.
    s.shopName = "   ";
    return true;
  });
  world.click(page->publishButton());
  ASSERT_TRUE(page->link());
  EXPECT_EQ(page->link()->shopName, "ร้านป้าแดง") << "a blank settings name publishes under the session's";
  EXPECT_EQ(page->publishButton()->text(), "อัปเดตข้อมูลสินค้า");
  EXPECT_TRUE(page->card()->isVisibleTo(page));
  const std::string url = page->link()->url();
  EXPECT_EQ(page->url()->text().toStdString(), url);
  // Read back from the pixmap on the page, so the code must stay readable at the size it is shown.
  EXPECT_EQ(testing::readQrCodes(page->qr()->pixmap().toImage()), std::vector<std::string>{url});
  EXPECT_LE(page->qr()->pixmap().width(), PriceCheckSetupPage::kQrShownMax);
  const auto link = world.providers.priceCheckLinkProvider().linkOf(kCheckShop).value();
  ASSERT_TRUE(link) << "the link provider reads the shop's link again";
  world.harness.savePng("price_check_setup_1280x720");

  const std::string before = world.document();
  // A copy, because the second publish may replace the link the page holds and the check would
  // then compare that link with itself.
  const PriceCheckLink first = *page->link();
  world.click(page->publishButton());
  EXPECT_EQ(world.document(), before);
  EXPECT_EQ(*page->link(), first);
}

TEST(PriceCheckSetupPageTest, SwitchingOffKeepsTheQrAndSaysSo) {
  PriceCheckPageWorld world(QSize(390, 844));
  PriceCheckSetupPage* page = world.open();
  world.click(page->publishButton());
  ASSERT_TRUE(page->link());
  EXPECT_FALSE(page->offLine()->isVisibleTo(page)) << "a first publication is switched on";
  world.click(page->enabledSwitch());
  EXPECT_FALSE(page->link()->enabled);
  EXPECT_FALSE(page->enabledSwitch()->isChecked());
  EXPECT_TRUE(page->offLine()->isVisibleTo(page));
  EXPECT_EQ(page->offLine()->text(), "ลิงก์เช็กราคาปิดอยู่");
  EXPECT_FALSE(page->qr()->pixmap().isNull());
  EXPECT_TRUE(page->url()->isVisibleTo(page));
  // Read through the provider as well: the page's own link would not show that the switch reached
  // the stored one.
  const auto link = world.providers.priceCheckLinkProvider().linkOf(kCheckShop).value();
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->enabled);
  world.harness.savePng("price_check_setup_390x844");

  // The link is off at this point, and its address can still be copied.
  page->copyLink();
  world.settle();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), page->link()->url());
  EXPECT_EQ(world.noticeText(), "คัดลอกลิงก์แล้ว");
}

TEST(PriceCheckSetupPageTest, ThePosterReachesTheShareWithTheNameAndLink) {
  PriceCheckPageWorld world;
  PriceCheckSetupPage* page = world.open();
  world.click(page->publishButton());
  ASSERT_TRUE(page->link());
  world.click(page->posterButton());
  ASSERT_EQ(world.files.written().size(), 1u);
  EXPECT_EQ(world.files.written()[0].suggestedName, "qr-price-check.pdf");
  const std::string& bytes = world.files.written()[0].bytes;
  const std::vector<std::uint8_t> pdf(bytes.begin(), bytes.end());
  testing::saveReviewShot(testing::pdfPage(pdf, 1, 50), "price_check_poster.png");
  const std::string text = testing::pdfText(pdf);
  // Both searches run on text taken out of the PDF, so the name and the address must be in it as
  // text and not just as part of a picture.
  EXPECT_GE(testing::occurrences(text, page->link()->shopName), 1) << text;
  EXPECT_NE(text.find(page->link()->url()), std::string::npos) << text;
  EXPECT_FALSE(page->message()->isVisibleTo(page));
}

TEST(PriceCheckSetupPageTest, ShopsWithoutTheCloudShowNoLinkAndTheGuardOnPublishing) {
  struct Case {
    std::string shop;
    bool deviceOnly;
    QString message;
  };
  // The first shop is turned away for its id, as nothing is installed for it. The second gets its
  // device-only state from the install below.
  const Case cases[] = {
      {"store_demo", false, "โหมดเดโม่เก็บข้อมูลในเครื่อง ฟังก์ชันแชร์ข้อมูลข้ามเครื่องใช้ได้ในร้านจริง"},
      {"0899998888", true, "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์"},
  };
  for (const Case& c : cases) {
    PriceCheckPageWorld world(QSize(1280, 720), c.shop);
    if (c.deviceOnly) {
      // Done before the page opens. The install finishes on the loop, so it needs the settle
      // before its result can be checked.
      auto installed = world.scope.installForNewAccount(c.shop);
      world.settle();
      ASSERT_TRUE(installed.isDone() && !installed.hasError()) << c.shop;
    }
    PriceCheckSetupPage* page = world.open();
    EXPECT_FALSE(page->link()) << c.shop;
    // Opening the page is silent; the guard speaks once publish is pressed.
    EXPECT_FALSE(page->message()->isVisibleTo(page)) << c.shop;
    world.click(page->publishButton());
    EXPECT_EQ(page->message()->text(), c.message) << c.shop;
    EXPECT_FALSE(page->link()) << c.shop;
  }
}

TEST(PriceCheckSetupPageTest, ALoadingCatalogueKeepsPublishDisabled) {
  PriceCheckPageWorld world;
  world.hub.catalog.catalogReadyProvider.set(false);
  PriceCheckSetupPage* page = world.open();
  EXPECT_FALSE(page->busy());
  EXPECT_FALSE(page->publishButton()->isEnabled());
  // The page is neither reopened nor clicked in between, so it has to follow the provider by
  // itself.
  world.hub.catalog.catalogReadyProvider.set(true);
  world.settle();
  EXPECT_TRUE(page->publishButton()->isEnabled());
}

TEST(PriceCheckSetupPageTest, WithoutASessionItAsksToSignIn) {
  PriceCheckPageWorld world;
  // Removed before the page opens. The message must then be there without a press on publish,
  // unlike the guards in the test above.
  world.hub.sessionProvider.set(std::nullopt);
  PriceCheckSetupPage* page = world.open();
  EXPECT_FALSE(page->busy());
  EXPECT_EQ(page->message()->text(), "กรุณาเข้าสู่ระบบร้าน");
}

}  // namespace
}  // namespace tamberlo
