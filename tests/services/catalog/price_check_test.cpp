/*
 * Tests how a shop's products become a price list that customers look up through a link.
 * priceCheckCatalog filters and packs the products, the store publishes the result with the link's
 * fields as one cloud document, and the API asks an HTTPS endpoint for answers and short codes.
 * PriceCheckWorld ties these to an embedded cloud and a fake endpoint on a clock that the tests
 * advance by hand. The last tests let PriceCheckCatalogSync follow session, settings, catalogue
 * and link and republish by itself.
 */
#include <gtest/gtest.h>

#include "core/cloud/in_process_cloud_app.hpp"
#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/file_account_deletion_fence_storage.hpp"
#include "domain/models/common/build_settings.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/gzip.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "services/price_check/price_check_catalog_sync.hpp"
#include "services/price_check/price_check_providers.hpp"
#include "tests/support/cloud_documents.hpp"
#include "tests/support/fake_price_check_function.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* kPhoneShop = "0891112222";
constexpr const char* kIdShop = "shop_abcdef12";

Product checkedProduct(std::string id, std::string storeId, std::vector<std::string> barcodes) {
  Product product;
  product.id = std::move(id);
  product.storeId = std::move(storeId);
  product.name = "สินค้า " + product.id;
  product.price = 12.5;
  product.barcodes = std::move(barcodes);
  return product;
}

// The same count and shop give equal products each time, which the checks on unchanged catalogues
// rely on.
std::vector<Product> priceCheckProducts(size_t count, const std::string& shop = kPhoneShop) {
  std::vector<Product> products;
  products.reserve(count);
  for (size_t i = 0; i < count; ++i)
    products.push_back(checkedProduct("p" + std::to_string(i), shop, {"885" + std::to_string(i)}));
  return products;
}

// Undoes the packing in reverse, Base64 first and gzip second. The hash covers the JSON itself and
// not its packed form, so it is compared after unpacking.
ordered_json catalogRows(const PriceCheckCatalog& catalog) {
  const Bytes json = gzipDecompress(*base64Decode(catalog.catalogGzipBase64));
  EXPECT_EQ(sha256Hex(json), catalog.catalogSha256);
  return ordered_json::parse(json.begin(), json.end());
}

std::string priceCheckStateError(const std::function<void()>& run) {
  try {
    run();
  } catch (const StateError& error) {
    return error.what();
  }
  return "no StateError";
}

TEST(PriceCheckCatalogTest, PublishesOnlyWhatACustomerMaySee) {
  // Barcodes are trimmed and then checked: 8850001 loses its outer blanks and stays, while a code
  // with a blank inside is dropped.
  Product kept = checkedProduct("p1", kPhoneShop, {" 8850001 ", "has blank", "A.b_c-9"});
  kept.imageUrl = "https://img.example/p1.jpg";
  kept.enablePromo = true;
  kept.promoPrice = 10;
  kept.cost = 99;
  Product plainImage = checkedProduct("p2", kPhoneShop, {"8850002"});
  plainImage.imageUrl = "http://img.example/p2.jpg";
  Product longImage = checkedProduct("p3", kPhoneShop, {"8850003"});
  // The address is 8 + 2041 = 2,049 characters long, one over the limit.
  longImage.imageUrl = "https://" + std::string(2041, 'x');
  // Three of the six make a row. The other shop's product, the one with no barcode and the one
  // whose two barcodes are unfit, by an inner blank and by 65 characters, are left out. A refused
  // image costs p2 and p3 the picture but not the row.
  const std::vector<Product> products = {
      kept,
      plainImage,
      longImage,
      checkedProduct("other", "0899999999", {"8850009"}),
      checkedProduct("none", kPhoneShop, {}),
      checkedProduct("bad", kPhoneShop, {"88 50", std::string(65, '1')}),
  };
  const PriceCheckCatalog catalog = priceCheckCatalog(kPhoneShop, products);
  EXPECT_EQ(catalog.productCount, 3);
  const ordered_json rows = catalogRows(catalog);
  ASSERT_EQ(rows.size(), 3u);
  // Comparing the whole row also shows that nothing else is published, such as the cost of 99 set
  // above.
  EXPECT_EQ(
      rows[0].dump(),
      R"({"id":"p1","storeId":"0891112222","name":"สินค้า p1","price":12.5,"barcodes":["8850001","A.b_c-9"],)"
      R"("unit":"ชิ้น","enablePromo":true,"promoPrice":10.0,"openPrice":false,"imageUrl":"https://img.example/p1.jpg"})");
  EXPECT_EQ(rows[1]["imageUrl"], "") << "only https addresses";
  EXPECT_EQ(rows[2]["imageUrl"], "") << "at most 2,048 characters";
}

TEST(PriceCheckCatalogTest, TwelveThousandRowsAreAcceptedOneMoreIsRefused) {
  std::vector<Product> products = priceCheckProducts(12000);
  EXPECT_EQ(priceCheckCatalog(kPhoneShop, products).productCount, 12000);
  products.push_back(checkedProduct("extra", kPhoneShop, {"999"}));
  EXPECT_EQ(priceCheckStateError([&] { priceCheckCatalog(kPhoneShop, products); }), kPriceCheckTooManyRows);
  // Moving the extra product to another shop brings the list back to 12,000 rows, so the limit
  // applies after products are picked by shop.
  products.back().storeId = "0899999999";
  EXPECT_EQ(priceCheckCatalog(kPhoneShop, products).productCount, 12000) << "other shops' products do not count";
}

TEST(PriceCheckCatalogTest, ACatalogueOverTheSizeLimitsIsRefused) {
  std::vector<Product> products;
  for (int i = 0; i < 700; ++i) {
    // Random names do not compress: the Base64 text passes 900,000 characters.
    Product product = checkedProduct("p" + std::to_string(i), kPhoneShop, {"885" + std::to_string(i)});
    // 1,000 random bytes are 1,336 characters as Base64, which gzip can shrink back to about 1,000
    // bytes. 700 names thus need some 700,000 bytes packed, or about 933,000 characters in Base64,
    // while 700 rows stay far below the row limit.
    product.name = base64Encode(secureRandomBytes(1000));
    products.push_back(product);
  }
  EXPECT_EQ(priceCheckStateError([&] { priceCheckCatalog(kPhoneShop, products); }), kPriceCheckTooLarge);
}

TEST(PriceCheckLinkTest, AddressesAndTheDocumentsFields) {
  const CloudMap document{{"storeId", kIdShop}, {"token", "tok_en-1"},  {"shopName", "ร้าน"},
                          {"enabled", true},    {"productCount", 12.9}, {"catalogSha256", "abc"}};
  // The count 12.9 is cut to 12, and the missing short code becomes an empty text. enabled needs a
  // real boolean, so the text in the next check counts as off.
  const PriceCheckLink link = PriceCheckLink::fromDocument(document);
  EXPECT_EQ(link, (PriceCheckLink{kIdShop, "tok_en-1", "ร้าน", true, 12, "abc", ""}));
  EXPECT_FALSE(PriceCheckLink::fromDocument({{"enabled", "true"}}).enabled);
  const std::string origin = "https://tamberlo.web.app";
  EXPECT_EQ(link.url(origin), "https://tamberlo.web.app/price-check/shop_abcdef12?key=tok_en-1");
  EXPECT_EQ(link.url(), link.url(buildSettings().webBackOfficeOrigin)) << "the public host of this build";
  // The address has an order of preference: a phone shop's own number, then a well-formed short
  // code, then the legacy address with the token as its key. The five-letter code on the next line
  // does not qualify and falls back to the legacy form.
  EXPECT_EQ(link.withShortCode("AbCdEfGh12345678").url(origin), "https://tamberlo.web.app/p/AbCdEfGh12345678");
  EXPECT_EQ(link.withShortCode("short").url(origin), link.legacyUrl(origin));
  PriceCheckLink phone = link.withShortCode("AbCdEfGh12345678");
  phone.storeId = kPhoneShop;
  EXPECT_EQ(phone.url(origin), "https://tamberlo.web.app/0891112222");
  phone.token = "a b&c";
  EXPECT_EQ(phone.legacyUrl(origin), "https://tamberlo.web.app/price-check/0891112222?key=a%20b%26c");
}

// One till on an embedded cloud whose HTTPS functions reach the fake endpoint.
struct PriceCheckWorld {
  // Both marker storages share one temporary folder and differ in their marker sets. Readiness is
  // passed as a function, so a test can clear cloudReady after the store has been used and the
  // next call sees it.
  PriceCheckWorld()
      : client(cloud, {.http = &endpoint, .functionsBaseUrl = "https://fn.example"}),
        fenceStorage(AppSupportDirectory(temp.path()), kAccountDeletionFenceMarkers, secureRandomBytes),
        scopeStorage(AppSupportDirectory(temp.path()), kLocalShopScopeMarkers, secureRandomBytes),
        scope(scopeStorage),
        providers(
            client.functions(), client.documents(), [this] { return cloudReady; }, scope, loop) {}

  template <class T>
  Future<T> settle(Future<T> future) {
    testing::advanceWithWorkers(loop, 100ms, 600, [&future] { return future.isDone(); });
    return future;
  }
  PriceCheckStore& store() { return providers.priceCheckStoreProvider(); }
  PriceCheckApi& api() { return providers.priceCheckApiProvider(); }
  ordered_json document(const std::string& shop) { return testing::cloudDocument(cloud, "shopPriceChecks/" + shop); }

  // Later members are built from earlier ones: the cloud needs the loop, the client needs the
  // cloud and the endpoint, and the providers need the client, the scope and the loop. Reordering
  // them would hand over members that are not built yet.
  TempFolder temp;
  ManualScheduler loop;
  EmbeddedCloudStore cloud{loop};
  testing::FakePriceCheckFunction endpoint;
  EmbeddedCloudClient client;
  FileAccountDeletionFenceStorage fenceStorage;
  FileAccountDeletionFenceStorage scopeStorage;
  LocalShopCloudScope scope;
  bool cloudReady = true;
  PriceCheckProviders providers;
};

// Turns the outcome into text so that one comparison covers both type and message. The price check
// and cloud errors are caught ahead of std::exception and get a prefix; another exception, such as
// the refusal of too many rows, shows its bare message.
template <class T>
std::string priceCheckFailure(const Future<T>& future) {
  if (!future.isDone()) return "still pending";
  if (!future.hasError()) return "no failure";
  try {
    future.get();
  } catch (const PriceCheckError& error) {
    return "PriceCheckError: " + error.message();
  } catch (const CloudException& error) {
    return "CloudException: " + error.code();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "unknown";
}

TEST(PriceCheckApiTest, SendsTheMostPublicNameOfTheLinkAndReadsTheAnswer) {
  PriceCheckWorld world;
  // The request names the shop by the most public value given: the public shop id, else the short
  // code, else the id with its token. The full bodies show that the token stays out of a request
  // that can do without it.
  auto both = world.settle(world.api().fetch({.storeId = kIdShop,
                                              .token = "t",
                                              .shortCode = "AbCdEfGh12345678",
                                              .publicStoreId = kPhoneShop,
                                              .barcode = "885"}));
  auto code = world.settle(world.api().fetch({.storeId = kIdShop, .token = "t", .shortCode = "AbCdEfGh12345678"}));
  auto neither = world.settle(world.api().fetch({.storeId = kIdShop, .token = "t"}));
  ASSERT_FALSE(neither.hasError());
  EXPECT_EQ(neither.get()["shortCode"], "AbCdEfGh12345678");
  const auto bodies = world.endpoint.bodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0].dump(), R"({"publicStoreId":"0891112222","barcode":"885"})");
  EXPECT_EQ(bodies[1].dump(), R"({"shortCode":"AbCdEfGh12345678"})");
  EXPECT_EQ(bodies[2].dump(), R"({"storeId":"shop_abcdef12","token":"t"})");
  const HttpRequest& request = world.endpoint.requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "https://fn.example/priceCheckApi");
  EXPECT_EQ(request.headers.at("Content-Type"), "application/json");
}

TEST(PriceCheckApiTest, EveryFailureCarriesAThaiMessage) {
  struct Case {
    testing::FakePriceCheckFunction::Answer answer;
    std::string failure;
  };
  // A text message in the answer is passed on as it is. The 403 object without one gives the
  // refusal text, while a message that is no text, a body that is not JSON, an array and silence
  // count as unreachable.
  const std::vector<Case> cases = {
      {{404, R"({"message":"ไม่พบสินค้า"})"}, "PriceCheckError: ไม่พบสินค้า"},
      {{403, R"({"ok":false})"}, std::string("PriceCheckError: ") + PriceCheckApi::kRefused},
      {{400, R"({"message":5})"}, std::string("PriceCheckError: ") + PriceCheckApi::kUnreachable},
      {{500, "<html>oops</html>"}, std::string("PriceCheckError: ") + PriceCheckApi::kUnreachable},
      {{200, "[1,2]"}, std::string("PriceCheckError: ") + PriceCheckApi::kUnreachable},
      {{0, "", true}, std::string("PriceCheckError: ") + PriceCheckApi::kUnreachable},
  };
  for (const Case& c : cases) {
    PriceCheckWorld world;
    world.endpoint.answerNext(c.answer);
    auto answer = world.api().fetch({.publicStoreId = kPhoneShop, .barcode = "885"});
    // The two advances lie on either side of the 20 s bound: the hanging call is still open at 19
    // s and has failed by 21 s.
    world.loop.advance(19s);
    if (c.answer.hang) EXPECT_FALSE(answer.isDone()) << "bounded by 20 s";
    world.loop.advance(2s);
    EXPECT_EQ(priceCheckFailure(answer), c.failure) << c.answer.body;
  }
}

TEST(PriceCheckStoreTest, TheFirstPublicationDrawsATokenThatRepublicationsKeep) {
  PriceCheckWorld world;
  auto first = world.settle(world.store().publish(priceCheckProducts(3), "  ร้านชำ  ", kPhoneShop));
  ASSERT_FALSE(first.hasError()) << priceCheckFailure(first);
  const PriceCheckLink link = first.get();
  EXPECT_EQ(link.token.size(), 43u);
  EXPECT_EQ(link.token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"),
            std::string::npos);
  EXPECT_TRUE(link.enabled);
  EXPECT_EQ(link.shopName, "ร้านชำ");
  EXPECT_EQ(link.productCount, 3);
  EXPECT_EQ(link.shortCode, "") << "a phone shop code is its own public path";
  EXPECT_TRUE(world.endpoint.requests().empty());
  const ordered_json stored = world.document(kPhoneShop);
  EXPECT_EQ(stored["schema"], "price_check_v1");
  EXPECT_EQ(stored["storeId"], kPhoneShop);

  // The clock has to move before the second publication; otherwise a rewrite could carry the same
  // updatedAt and go unnoticed.
  world.loop.advance(5s);
  auto same = world.settle(world.store().publish(priceCheckProducts(3), "ร้านชำ", kPhoneShop));
  EXPECT_EQ(same.get(), link);
  EXPECT_EQ(world.document(kPhoneShop)["updatedAt"], stored["updatedAt"]) << "an unchanged catalogue writes nothing";

  // The link is switched off before the renamed publication, so a write that really happens is
  // shown to keep both the token and the switch.
  world.settle(world.store().setEnabled(kPhoneShop, false));
  world.loop.advance(5s);
  auto renamed = world.settle(world.store().publish(priceCheckProducts(3), "ร้านชำใหม่", kPhoneShop));
  EXPECT_EQ(renamed.get().token, link.token) << "printed posters stay valid";
  EXPECT_FALSE(renamed.get().enabled) << "the switch is kept";
  EXPECT_EQ(world.document(kPhoneShop)["shopName"], "ร้านชำใหม่");
  EXPECT_NE(world.document(kPhoneShop)["updatedAt"], stored["updatedAt"]);

  auto loaded = world.settle(world.store().load(kPhoneShop));
  ASSERT_TRUE(loaded.get().has_value());
  EXPECT_EQ(loaded.get()->token, link.token);
}

TEST(PriceCheckStoreTest, AnIdShopGetsAShortCodeOnceForItsEnabledLink) {
  PriceCheckWorld world;
  // An id shop has no phone number to serve as its path, so publishing asks the endpoint for a
  // short code. That one request carries the token, and load then uses the remembered code without
  // a second request.
  auto published = world.settle(world.store().publish(priceCheckProducts(2, kIdShop), "ร้าน", kIdShop));
  ASSERT_FALSE(published.hasError()) << priceCheckFailure(published);
  EXPECT_EQ(published.get().shortCode, "AbCdEfGh12345678");
  EXPECT_EQ(published.get().url("https://w.example"), "https://w.example/p/AbCdEfGh12345678");
  auto loaded = world.settle(world.store().load(kIdShop));
  EXPECT_EQ(loaded.get()->shortCode, "AbCdEfGh12345678");
  EXPECT_EQ(world.endpoint.requests().size(), 1u) << "the code is remembered for the run";
  EXPECT_EQ(world.endpoint.bodies()[0]["token"], published.get().token);
}

TEST(PriceCheckStoreTest, RefusalsComeBeforeAnyWrite) {
  PriceCheckWorld world;
  // Switching needs an existing link, so a shop that has not published yet gets not-found, and no
  // document is created for it.
  EXPECT_EQ(priceCheckFailure(world.settle(world.store().setEnabled(kPhoneShop, true))), "CloudException: not-found");
  EXPECT_EQ(priceCheckFailure(world.settle(world.store().publish(priceCheckProducts(1), "x", "short"))),
            "รหัสร้านไม่ถูกต้อง");
  const std::string demo = std::string(DemoShop::kShopCode);
  EXPECT_EQ(priceCheckFailure(world.settle(world.store().publish(priceCheckProducts(1, demo), "x", demo))),
            "โหมดเดโม่เก็บข้อมูลในเครื่อง ฟังก์ชันแชร์ข้อมูลข้ามเครื่องใช้ได้ในร้านจริง");
  EXPECT_EQ(world.settle(world.store().load(demo)).get(), std::nullopt);
  EXPECT_EQ(priceCheckFailure(world.settle(world.store().publish(priceCheckProducts(12001), "x", kPhoneShop))),
            kPriceCheckTooManyRows);
  world.cloudReady = false;
  EXPECT_EQ(priceCheckFailure(world.settle(world.store().publish(priceCheckProducts(1), "x", kPhoneShop))),
            "กรุณาเชื่อมต่อคลาวด์แล้วลองใหม่");
  EXPECT_TRUE(world.document(kPhoneShop).is_null());
}

// The main window's republication over a signed-in shop with a ready catalogue.
class PriceCheckCatalogSyncTest : public ::testing::Test {
 protected:
  // The index is bound to the shop and filled before it is marked ready, and the first publication
  // uses the same five products. Its name TAMBERLO later serves as the sign that the sync has not
  // written a new name.
  void SetUp() override {
    session.set(StoreSession{.storeId = kPhoneShop, .storeName = "ร้านจากการเข้าระบบ"});
    catalog.catalogIndexProvider().bindStore(kPhoneShop);
    catalog.catalogIndexProvider().replaceAll(priceCheckProducts(5));
    catalog.catalogReadyProvider.set(true);
    ASSERT_FALSE(world.settle(world.store().publish(priceCheckProducts(5), "TAMBERLO", kPhoneShop)).hasError());
    token = world.document(kPhoneShop)["token"];
  }
  void changeCatalogue(const std::string& name) {
    // p0 already has the barcode 885 + 0 = 8850, so the name is the one field that changes. The
    // touch comes after the upsert, so whoever it wakes finds the new name.
    Product product = checkedProduct("p0", kPhoneShop, {"8850"});
    product.name = name;
    catalog.catalogIndexProvider().upsert(product);
    touchCatalog(catalog);
  }
  std::string publishedName() { return world.document(kPhoneShop)["shopName"]; }
  void startSync() {
    sync = std::make_unique<PriceCheckCatalogSync>(
        PriceCheckCatalogSources{.session = session,
                                 .shopSettings = settings,
                                 .catalog = catalog,
                                 .links = world.providers.priceCheckLinkProvider(),
                                 .store = world.store(),
                                 .scheduler = world.loop,
                                 .logger = logger});
    world.loop.advance(100ms);
  }

  PriceCheckWorld world;
  MemoryLogger logger;
  StateHolder<std::optional<StoreSession>> session;
  StateHolder<ShopSettings> settings;
  CatalogProviders catalog;
  // The sync is built from the members above and is declared after them, so it is destroyed while
  // they still exist.
  std::unique_ptr<PriceCheckCatalogSync> sync;
  ordered_json token;
};

TEST_F(PriceCheckCatalogSyncTest, ABurstOfChangesGivesOnePublicationThreeSecondsAfterTheLast) {
  startSync();
  world.loop.advance(5s);
  const ordered_json before = world.document(kPhoneShop);
  for (int change = 0; change < 5; ++change) {
    changeCatalogue("ชื่อ " + std::to_string(change));
    world.loop.advance(400ms);
  }
  // The loop has already passed 400 ms since the last change, so this stops 2,900 ms after it.
  // That is 4,500 ms after the first change, so a wait counted from the first would have published
  // by now.
  world.loop.advance(2900ms - 400ms);
  EXPECT_EQ(world.document(kPhoneShop)["catalogSha256"], before["catalogSha256"]) << "not before 3 s of quiet";
  world.loop.advance(500ms);
  const ordered_json after = world.document(kPhoneShop);
  EXPECT_NE(after["catalogSha256"], before["catalogSha256"]);
  EXPECT_EQ(catalogRows({after["catalogGzipBase64"], after["catalogSha256"], 5})[0]["name"], "ชื่อ 4");
  EXPECT_EQ(after["token"], token);

  const ordered_json updatedAt = after["updatedAt"];
  touchCatalog(catalog);
  world.loop.advance(10s);
  EXPECT_EQ(world.document(kPhoneShop)["updatedAt"], updatedAt) << "an unchanged catalogue is not published again";
}

TEST_F(PriceCheckCatalogSyncTest, AFailureTriesAgainAfterThirtySecondsWhileEnabled) {
  startSync();
  settings.set(ShopSettings{.shopName = "ร้านใหม่"});
  world.client.faults().failNext(1, "unavailable");
  world.loop.advance(3500ms);
  EXPECT_EQ(publishedName(), "TAMBERLO");
  EXPECT_TRUE(logger.contains("price check publish failed: "));
  // The failed try comes about 3 s after the change, so the next is due at about 33 s. The checks
  // fall at 3.5 s, 32.5 s and 34.5 s.
  world.loop.advance(29s);
  EXPECT_EQ(publishedName(), "TAMBERLO");
  world.loop.advance(2s);
  EXPECT_EQ(publishedName(), "ร้านใหม่");
  for (const std::string& line : logger.lines()) {
    EXPECT_EQ(line.find(token.get<std::string>()), std::string::npos) << "the access token is never logged";
  }
}

TEST_F(PriceCheckCatalogSyncTest, NothingIsPublishedForADisabledLinkOrAnotherShop) {
  world.settle(world.store().setEnabled(kPhoneShop, false));
  startSync();
  settings.set(ShopSettings{.shopName = "ร้านปิด"});
  // 40 s outlasts both the 3 s of quiet and the 30 s before another try, so a publication that was
  // merely delayed would show.
  world.loop.advance(40s);
  EXPECT_EQ(publishedName(), "TAMBERLO");

  world.settle(world.store().setEnabled(kPhoneShop, true));
  // setEnabled goes through the store, while the sync is given its link by the link provider, so
  // the provider is refreshed before the sync is expected to act.
  world.settle(world.providers.priceCheckLinkProvider().refresh(kPhoneShop));
  world.loop.advance(4s);
  EXPECT_EQ(publishedName(), "ร้านปิด") << "a refreshed link is a new one to sync";

  session.set(StoreSession{.storeId = "0899999999"});
  changeCatalogue("อื่น");
  world.loop.advance(40s);
  EXPECT_EQ(publishedName(), "ร้านปิด");
}

}  // namespace
}  // namespace tamberlo
