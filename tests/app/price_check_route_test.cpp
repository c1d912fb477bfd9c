/*
 * Opens price-check links through the real location resolver and route table, then checks what the
 * page sends and shows. A request runs from the page through PriceCheckApi and the embedded cloud
 * client to a loopback JSON server, whose answers come from reply() and the fixture's product map,
 * while pictures come from a second loopback server. Tests call open() first, which waits for the
 * link's own request, and then type() or scan(). Request counts therefore include the one that
 * open() caused.
 */
#include "features/share/price_check_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/route_pages.hpp"
#include "core/router/location_resolver.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "features/share/price_check_product_card.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/codec/base64.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/http/qt_http_client.hpp"
#include "tests/support/loopback_json_server.hpp"
#include "tests/support/loopback_png_server.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/scan/till_scan_camera.hpp"
#include "ui/system/qt_url_launcher.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Answer = testing::LoopbackJsonServer::Answer;

// A camera the test reads codes through.
class PriceCheckCamera : public BarcodeCameraView {
 public:
  // The camera controls do nothing, because a test delivers codes by calling onDetect itself.
  void setScanWindow(QRectF) override {}
  void start() override {}
  bool torchOn() const override { return false; }
  void toggleTorch() override {}
  void switchCamera() override {}
};

class PriceCheckRouteTest : public ::testing::Test {
 protected:
  // Four products cover the display cases, with one kind of price and one kind of picture address
  // each.
  PriceCheckRouteTest() {
    products_["8850001"] = {{"name", "น้ำดื่มตราช้าง 600 มล."},
                            {"barcode", "8850001"},
                            {"price", 12.5},
                            {"unit", "ขวด"},
                            {"imageUrl", pictures_.base() + "/water.png"}};
    // Sold below its list price, with markup in the name and the picture carried inside the
    // address, so no picture request is needed to draw it.
    products_["8850002"] = {
        {"name", "ขนมปังกรอบ <b>เนยสด</b>"},
        {"barcode", "8850002"},
        {"price", 1000},
        {"listPrice", 1250.75},
        {"unit", "แพ็ค"},
        {"imageUrl", "data:image/png;base64," + base64Encode(Bytes(pictures_.png().begin(), pictures_.png().end()))}};
    // An open price: the 0 must not be shown as a price, while the list price of 20 still is. The
    // picture address is empty.
    products_["8850003"] = {{"name", "ผักสดชั่งกิโล"}, {"barcode", "8850003"}, {"price", 0},    {"listPrice", 20},
                            {"openPrice", true},   {"unit", "กก."},        {"imageUrl", ""}};
    // Values of the wrong kind: a null list price and a text in place of the open-price flag. Its
    // picture address is one the server is told to miss.
    products_["8850004"] = {{"name", "สบู่ก้อน"},
                            {"barcode", "8850004"},
                            {"price", 20},
                            {"listPrice", nullptr},
                            {"openPrice", "no"},
                            {"unit", "ก้อน"},
                            {"imageUrl", pictures_.base() + "/gone.png"}};
    pictures_.miss("/gone.png");
  }
  // The pages are removed while the api, the HTTP client and the servers still exist. The harness
  // is declared first and so destroyed last, which would otherwise let a mounted page outlive
  // everything it refers to.
  ~PriceCheckRouteTest() override {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    harness.settle();
  }

  // The endpoint: the shop's name, and the product of a barcode or null.
  Answer reply(const Json& body) {
    // The shop's name is read for each reply, so a test can change shopName_ between two requests.
    Json answer = {{"ok", true}, {"shopName", shopName_}};
    // A request without a barcode gets no product key at all, whereas an unknown barcode gets an
    // explicit null.
    if (body.contains("barcode")) {
      const auto found = products_.find(body["barcode"].get<std::string>());
      answer["product"] = found == products_.end() ? Json(nullptr) : found->second;
    }
    return {.status = 200, .body = answer.dump()};
  }

  // Returns the page once its first fetch has ended, or null when the location leads to some other
  // page. Navigation asked for through go is recorded in went_ and not followed.
  PriceCheckPage* open(const std::string& location) {
    RoutePageContext context{
        .urlLauncher = launcher_,
        .go = [this](const std::string& to) { went_.push_back(to); },
        .push = [](const std::string&, QVariant) {},
        .back = [] {},
        .priceCheckPage = [this](PriceCheckQuery link) -> QWidget* {
          // The page gets a factory for its camera, and the factory keeps the pointer so that a
          // test can feed codes into the view once the scanner has opened.
          return new PriceCheckPage(
              std::move(link),
              {.api = api_, .scheduler = harness.scheduler(), .pictures = &http_, .makeCamera = [this] {
                 camera_ = new PriceCheckCamera;
                 return camera_;
               }});
        }};
    // No session is given, so these links have to work for a visitor who is not signed in.
    resolved_ = resolveLocation(location, RedirectState{std::nullopt, {}, false});
    page_ = qobject_cast<PriceCheckPage*>(routePage(resolved_, {}, context));
    if (!page_) return nullptr;
    harness.mount(page_);
    runUntil([this] { return !page_->busy(); });
    return page_;
  }
  // Each turn moves virtual time by 20 ms for timers and sleeps briefly in real time so the
  // loopback sockets can move. The 30 seconds are real time. On a timeout the result is false,
  // unless the last settle still brings the condition about.
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      harness.advance(std::chrono::milliseconds(20));
      if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    harness.settle();
    return done();
  }
  // Enters a code as a user does, ending with Return, and waits until the page is idle. A code the
  // page refuses starts no request, so the wait then ends at once.
  void type(const QString& code) {
    auto* field = visible<QLineEdit>("priceCheckBarcodeField");
    field->setFocus();
    field->setText(code);
    QTest::keyClick(field, Qt::Key_Return);
    runUntil([this] { return !page_->busy(); });
  }
  // Returns null when no widget of that name is visible, and tests use this to prove that
  // something is hidden.
  template <class W>
  W* visible(const char* name) {
    for (W* w : page_->findChildren<W*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  // Gives an empty string for a hidden label as well as for an empty one.
  QString text(const char* name) {
    auto* label = visible<QLabel>(name);
    return label ? label->text() : QString();
  }
  // Finds the widget whether or not it is visible, but the widget must exist.
  bool enabled(const char* name) { return page_->findChild<QWidget*>(name)->isEnabled(); }
  // Saves the state in a phone size and a desktop size, then goes back to 390 x 844 so that later
  // steps run in the layout the test began with.
  void shoot(const std::string& state) {
    for (const QSize size : {QSize(390, 844), QSize(1280, 720)}) {
      harness.resize(size);
      harness.settle();
      harness.savePng(QString("price_check_%1x%2_%3").arg(size.width()).arg(size.height()).arg(state.c_str()));
    }
    harness.resize({390, 844});
    harness.settle();
  }

  // Comes first because the cloud store, the api and the page all take its scheduler.
  testing::WidgetHarness harness{QSize(390, 844)};
  testing::LoopbackPngServer pictures_;
  std::map<std::string, Json> products_;
  std::string shopName_ = "ร้านป้าแดง";
  // The handler reads products_ and shopName_, which are declared above it and so are destroyed
  // after the server.
  testing::LoopbackJsonServer endpoint_{[this](const Json& body) { return reply(body); }};
  QtHttpClient http_;
  // From here each member is built on the ones before it: store, client, marker storage in a
  // temporary folder, cloud scope, and then the api.
  EmbeddedCloudStore cloud_{harness.scheduler()};
  EmbeddedCloudClient client_{cloud_, {.http = &http_, .functionsBaseUrl = endpoint_.base()}};
  TempFolder temp_;
  FileAccountDeletionFenceStorage scopeStorage_{AppSupportDirectory(temp_.path()), kLocalShopScopeMarkers,
                                                secureRandomBytes};
  LocalShopCloudScope scope_{scopeStorage_};
  PriceCheckApi api_{client_.functions(), scope_, harness.scheduler()};
  QtUrlLauncher launcher_;
  ResolvedLocation resolved_;
  PriceCheckPage* page_ = nullptr;
  PriceCheckCamera* camera_ = nullptr;  // owned by the scanner sheet
  std::vector<std::string> went_;
};

TEST_F(PriceCheckRouteTest, EachLinkKindSendsItsKeyUnchangedWithEveryRequest) {
  struct Case {
    std::string location;
    Json key;
  };
  // The second link shows the decoding: t%20k%2B1 must arrive as "t k+1", with the escaped plus
  // kept as a plus. The third has no key and must still send an empty token instead of leaving it
  // out.
  const Case cases[] = {
      {"/p/AbCdEfGh12345678", {{"shortCode", "AbCdEfGh12345678"}}},
      {"/price-check/shop_abcdef12?key=t%20k%2B1", {{"storeId", "shop_abcdef12"}, {"token", "t k+1"}}},
      {"/price-check/shop_abcdef12", {{"storeId", "shop_abcdef12"}, {"token", ""}}},
      {"/0891112222", {{"publicStoreId", "0891112222"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    // The server keeps its bodies across the cases, so each case counts from where the last one
    // ended.
    const size_t before = endpoint_.bodies().size();
    ASSERT_TRUE(open(c.location));
    ASSERT_TRUE(page_->ready());
    type("8850001");
    // One request for opening the link and one for the lookup.
    ASSERT_EQ(endpoint_.bodies().size(), before + 2);
    // The lookup is expected to be the link's key with the barcode added and nothing else changed.
    Json lookup = c.key;
    lookup["barcode"] = "8850001";
    EXPECT_EQ(endpoint_.bodies()[before], c.key);
    EXPECT_EQ(endpoint_.bodies()[before + 1], lookup);
  }
}

TEST_F(PriceCheckRouteTest, AFiveDigitSegmentLandsOnTheLogin) {
  // Ten digits were a public shop id in the case above; five are not, so a visitor without a
  // session ends at the login. No page is built that could send a request.
  EXPECT_EQ(open("/12345"), nullptr);
  EXPECT_EQ(resolved_.location.path, "/login");
  EXPECT_TRUE(endpoint_.bodies().empty());
}

TEST_F(PriceCheckRouteTest, TheFirstFetchNamesTheShopAndALookupShowsTheProduct) {
  open("/0891112222");
  EXPECT_EQ(text("priceCheckTitle"), "ร้านป้าแดง");
  EXPECT_TRUE(enabled("priceCheckScan"));
  EXPECT_FALSE(visible<QPushButton>("priceCheckRetry"));
  EXPECT_FALSE(visible<QWidget>("priceCheckProduct"));
  shoot("ready");
  // Changed after the first fetch, so the new title can only come from the lookup's reply.
  shopName_ = "ร้านป้าแดง สาขา 2";
  type(" 8850001 ");
  EXPECT_EQ(visible<QLineEdit>("priceCheckBarcodeField")->text(), "8850001") << "the trimmed code is written back";
  EXPECT_FALSE(visible<QLineEdit>("priceCheckBarcodeField")->hasFocus());
  EXPECT_EQ(text("priceCheckTitle"), "ร้านป้าแดง สาขา 2") << "the title follows every reply";
  EXPECT_EQ(text("priceCheckName"), "น้ำดื่มตราช้าง 600 มล.");
  EXPECT_EQ(text("priceCheckBarcode"), "บาร์โค้ด 8850001");
  EXPECT_EQ(text("priceCheckPrice"), "฿12.5");
  EXPECT_EQ(text("priceCheckUnit"), "ต่อ ขวด");
  EXPECT_FALSE(visible<QLabel>("priceCheckListPrice"));
  EXPECT_FALSE(visible<QLabel>("priceCheckPromotion"));
  auto* card = page_->findChild<PriceCheckProductCard*>();
  // The picture is a separate HTTP request that may end after the product is shown, so the pixmap
  // has to be waited for.
  runUntil([&] { return !visible<QLabel>("priceCheckPicture")->pixmap().isNull(); });
  EXPECT_FALSE(card->showsCartIcon()) << "the picture came from the picture host";
  EXPECT_EQ(pictures_.paths(), std::vector<std::string>{"/water.png"});
}

TEST_F(PriceCheckRouteTest, ListPriceOpenPriceAndPictureFailures) {
  open("/0891112222");
  type("8850002");
  // The list price is 1250.75 and the price 1000. Thousands are grouped, and a whole amount is
  // shown without decimals.
  EXPECT_EQ(text("priceCheckListPrice"), "฿1,250.75");
  EXPECT_TRUE(visible<QLabel>("priceCheckListPrice")->font().strikeOut());
  EXPECT_EQ(text("priceCheckPrice"), "฿1,000");
  EXPECT_EQ(text("priceCheckUnit"), "ต่อ แพ็ค");
  EXPECT_EQ(text("priceCheckPromotion"), "ราคาโปรโมชั่น");
  EXPECT_EQ(text("priceCheckName"), "ขนมปังกรอบ <b>เนยสด</b>") << "names are plain text";
  EXPECT_EQ(visible<QLabel>("priceCheckName")->textFormat(), Qt::PlainText);
  auto* card = page_->findChild<PriceCheckProductCard*>();
  EXPECT_FALSE(card->showsCartIcon()) << "the data address is drawn from its bytes";
  // Had the data address been fetched like a web address, a path would have been recorded here.
  EXPECT_TRUE(pictures_.paths().empty());
  shoot("list_price");

  type("8850003");
  EXPECT_EQ(text("priceCheckPrice"), "สอบถามราคาที่ร้าน");
  EXPECT_FALSE(visible<QLabel>("priceCheckUnit"));
  EXPECT_EQ(text("priceCheckListPrice"), "฿20");
  EXPECT_TRUE(visible<QLabel>("priceCheckPromotion"));
  EXPECT_FALSE(visible<QLabel>("priceCheckPicture")) << "no picture without an address";

  type("8850004");
  EXPECT_FALSE(visible<QLabel>("priceCheckListPrice")) << "a null list price is none";
  EXPECT_FALSE(visible<QLabel>("priceCheckPromotion"));
  EXPECT_EQ(text("priceCheckPrice"), "฿20") << "only a true flag is an open price";
  // The cart icon stands in for the picture only after the failed request has come back.
  runUntil([&] { return card->showsCartIcon(); });
  EXPECT_TRUE(card->showsCartIcon()) << "a picture the host does not have";
}

TEST_F(PriceCheckRouteTest, ANotFoundCodeAndMalformedCodesSendNothing) {
  open("/0891112222");
  type("8850001");
  const size_t sent = endpoint_.bodies().size();
  // In turn: one character too long, a space inside, a slash, blanks only, and Thai digits. A
  // valid product was looked up first, so the test can see that a refused code leaves it on
  // screen.
  for (const QString& bad : {QString(65, '1'), QString("88 50"), QString("88/50"), QString("   "), QString("๘๘๕๐")}) {
    SCOPED_TRACE(bad.toStdString());
    type(bad);
    EXPECT_EQ(text("priceCheckMessage"), PriceCheckPage::kBadCode);
    EXPECT_EQ(endpoint_.bodies().size(), sent);
    EXPECT_EQ(text("priceCheckName"), "น้ำดื่มตราช้าง 600 มล.") << "the last product stays";
  }
  // The longest code allowed. It is not in the product map, so the reply carries a null product
  // and the page swaps the last product for the not-found view.
  type(QString(64, 'a'));
  EXPECT_EQ(endpoint_.bodies().size(), sent + 1) << "64 characters are a code";
  EXPECT_TRUE(visible<QWidget>("priceCheckNotFound"));
  EXPECT_FALSE(visible<QWidget>("priceCheckProduct"));
  EXPECT_FALSE(visible<QLabel>("priceCheckMessage"));
  shoot("not_found");
}

TEST_F(PriceCheckRouteTest, AFailedFirstFetchOffersTheRetryALaterFailureDoesNot) {
  // Applies to the next request alone, so the retry further down gets the normal answer from
  // reply().
  endpoint_.answerNext({.status = 403, .body = R"({"ok":false,"message":"ร้านปิดการเช็กราคาแล้ว"})"});
  open("/p/AbCdEfGh12345678");
  EXPECT_FALSE(page_->ready());
  EXPECT_EQ(text("priceCheckMessage"), "ร้านปิดการเช็กราคาแล้ว");
  // No reply has named the shop yet, so the page's general title remains.
  EXPECT_EQ(text("priceCheckTitle"), "เช็กราคาสินค้า");
  EXPECT_TRUE(visible<QPushButton>("priceCheckRetry"));
  for (const char* control : {"priceCheckScan", "priceCheckBarcodeField", "priceCheckLookup"}) {
    EXPECT_FALSE(enabled(control)) << control;
  }
  // Called directly because the disabled controls would stop a click, and the page itself has to
  // refuse as well.
  page_->lookup("8850001");
  EXPECT_EQ(endpoint_.bodies().size(), 1u) << "no lookup before the link is valid";
  shoot("failure");

  harness.click(visible<QPushButton>("priceCheckRetry"));
  runUntil([this] { return !page_->busy(); });
  EXPECT_TRUE(page_->ready());
  EXPECT_FALSE(visible<QPushButton>("priceCheckRetry"));

  // A refusal without a message falls back to the page's standard text, while a reply that is not
  // JSON counts as the service being unreachable. In both cases the link stays valid, so the
  // controls remain usable.
  endpoint_.answerNext({.status = 500, .body = "{}"});
  type("8850001");
  EXPECT_EQ(text("priceCheckMessage"), PriceCheckApi::kRefused);
  EXPECT_FALSE(visible<QPushButton>("priceCheckRetry"));
  EXPECT_TRUE(enabled("priceCheckLookup"));
  endpoint_.answerNext({.status = 200, .body = "not json"});
  type("8850001");
  EXPECT_EQ(text("priceCheckMessage"), PriceCheckApi::kUnreachable);
}

TEST_F(PriceCheckRouteTest, OneRequestAtATimeAndAScannedCodeIsInTheFieldFirst) {
  open("/0891112222");
  // Set after open() has had its answer, so it is the lookup that hangs and keeps the page busy.
  endpoint_.answerNext({.hang = true});
  const Future<void> scanned = page_->scan();
  harness.settle();
  ASSERT_NE(camera_, nullptr);
  // The scanned code has blanks around it and must be trimmed just like a typed one.
  camera_->onDetect({{"EAN-13", " 8850001 "}});
  runUntil([this] { return endpoint_.bodies().size() == 2; });
  EXPECT_EQ(endpoint_.bodies().back()["barcode"], "8850001");
  EXPECT_EQ(visible<QLineEdit>("priceCheckBarcodeField")->text(), "8850001");
  EXPECT_TRUE(page_->busy());
  EXPECT_FALSE(enabled("priceCheckScan"));
  // Both calls bypass the disabled controls to show that the busy page turns them away itself.
  page_->lookup("8850002");
  page_->scan();
  harness.settle();
  EXPECT_EQ(endpoint_.bodies().size(), 2u) << "refused while a lookup runs";
  // The scan's future covers the lookup it started, so it stays open as long as that request
  // hangs.
  EXPECT_FALSE(scanned.isDone());
}

TEST_F(PriceCheckRouteTest, AScannerClosedWithoutACodeDoesNothing) {
  open("/0891112222");
  const Future<void> scanned = page_->scan();
  harness.settle();
  EXPECT_TRUE(page_->scanning());
  // Closes the scanner from outside, which has to finish the scan's future and clear the scanning
  // state without any code.
  harness.navigator().pop();
  runUntil([&] { return scanned.isDone(); });
  EXPECT_FALSE(page_->scanning());
  // Only the request that opened the link was sent.
  EXPECT_EQ(endpoint_.bodies().size(), 1u);
  EXPECT_FALSE(visible<QLabel>("priceCheckMessage"));
}

}  // namespace
}  // namespace tamberlo
