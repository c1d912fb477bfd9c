/*
 * Drives prepareTillShop over a real ShelfState whose cloud calls are scripted, and checks the
 * order of its steps and which failures stop it. Each scripted step adds its name to `steps` as it
 * starts, so a test compares one list to see what ran and in what order. The category pull stays
 * open until the test settles `categoryPull`, which gives a point in mid-run where the shop can
 * become unwanted. Nothing here turns a loop: settling that promise carries the rest of the run
 * through before the next assertion.
 */
#include "services/catalog/till_shop_preparation.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/demo_shop.hpp"
#include "platform/log/memory_logger.hpp"

namespace tamberlo {
namespace {

constexpr const char* kPrepShop = "0893334444";

// A shop's till readied over scripted cloud pulls, picture sync and alert
// scan, each recorded in `steps` as it starts.
class TillShopPreparationTest : public ::testing::Test {
 protected:
  TillShopPreparationTest() { session.set(StoreSession{.storeId = kPrepShop, .storeName = "ร้าน", .staffId = "st_1"}); }

  // Called while `shelf` is being initialized, before `categoryPull` and `steps` are constructed.
  // The lambdas just capture `this`, so they must not be invoked until the fixture is fully built.
  ShelfOrderSaves saves() {
    return {.saveCategoryOrder = [](std::string, std::vector<std::string>) { return Future<void>::done(); },
            .saveShelfOrder = [](std::string, std::string, std::vector<std::string>) { return Future<void>::done(); },
            .loadCategoryOrder =
                [](std::string) {
                  // The scripted pull reports success or failure without ids, so the order a test
                  // sees on the shelf comes from this load. The ids are out of alphabetical order,
                  // so a sorted list would not match.
                  return Future<std::vector<std::string>>::value({"c_b", "c_a"});
                },
            .pullCategoryOrder =
                [this](std::string) {
                  steps.push_back("categories");
                  return categoryPull.future();
                },
            .loadShelfOrders = [](std::string) { return Future<ShelfOrders>::value({}); },
            .pullShelfOrders =
                [this](std::string) {
                  steps.push_back("shelves");
                  // Done at once, which leaves the category pull alone to decide when both orders
                  // are in.
                  return Future<ShopCloudSyncResult>::value({.ok = true});
                }};
  }

  TillShopPreparation parts() {
    return {.shelf = shelf,
            .logger = logger,
            .autoSyncImages =
                [this](CentralImages::Screen screen, std::chrono::milliseconds interval, bool contribute) {
                  steps.push_back("images");
                  imageCalls.emplace_back(interval, contribute);
                  // An empty screen callback counts as not wanted instead of being called.
                  imageScreenWanted = screen && screen();
                  return imagesFail ? Future<AutoImageSyncResult>::failed(std::runtime_error("images offline"))
                                    : Future<AutoImageSyncResult>::value({});
                },
            .scanInventoryAlerts =
                [this](std::string storeId) {
                  steps.push_back("alerts " + storeId);
                  return alertsFail ? Future<void>::failed(std::runtime_error("alerts offline")) : Future<void>::done();
                }};
  }

  Future<void> prepare(std::string storeId = kPrepShop) {
    // Reads `wanted` through `this` at each call, so a test can flip it after the run has started.
    return prepareTillShop(parts(), std::move(storeId), [this] { return wanted; });
  }

  CatalogProviders catalog;
  StateHolder<std::optional<StoreSession>> session;
  MemoryLogger logger;
  // Declared after `catalog`, `session` and `logger`, because members are built in declaration
  // order and this one takes all three.
  ShelfState shelf{catalog, session, logger, saves()};
  Promise<ShopCloudSyncResult> categoryPull;
  std::vector<std::string> steps;
  std::vector<std::pair<std::chrono::milliseconds, bool>> imageCalls;
  bool imageScreenWanted = false;
  bool imagesFail = false;
  bool alertsFail = false;
  bool wanted = true;
};

TEST_F(TillShopPreparationTest, BothOrdersStartTogetherThenThePicturesThenTheAlerts) {
  Future<void> done = prepare();
  EXPECT_EQ(steps, (std::vector<std::string>{"categories", "shelves"})) << "the shelf pull does not wait";
  categoryPull.setValue(ShopCloudSyncResult{.ok = true});
  ASSERT_TRUE(done.isDone());
  EXPECT_FALSE(done.hasError());
  EXPECT_EQ(steps, (std::vector<std::string>{"categories", "shelves", "images", std::string("alerts ") + kPrepShop}));
  EXPECT_EQ(shelf.categoryOrderIdsProvider.value(), (std::vector<std::string>{"c_b", "c_a"}));
  ASSERT_EQ(imageCalls.size(), 1u);
  EXPECT_EQ(imageCalls[0], std::make_pair(std::chrono::milliseconds(0), false));
  EXPECT_TRUE(imageScreenWanted) << "the picture sync asks the same screen test";
}

TEST_F(TillShopPreparationTest, AFailedOrderOrPictureSyncIsLoggedAndTheWorkGoesOn) {
  struct Case {
    const char* name;
    bool ordersFail;
    bool imagesFail;
    const char* logged;
  };
  // Both cases share one logger that is not cleared between them, so each expects its own message.
  for (const Case& c : {Case{"orders", true, false, "till owner layout sync: categories offline"},
                        Case{"pictures", false, true, "till image sync: images offline"}}) {
    SCOPED_TRACE(c.name);
    steps.clear();
    // The previous case settled its promise, so each case needs a fresh one before prepare() asks
    // for its future.
    categoryPull = {};
    imagesFail = c.imagesFail;
    Future<void> done = prepare();
    if (c.ordersFail) {
      // The pull fails by value, not by a failed future: `ok` is false and `message` ends up after
      // the log prefix, giving "till owner layout sync: categories offline".
      categoryPull.setValue(ShopCloudSyncResult{.ok = false, .message = "categories offline"});
    } else {
      categoryPull.setValue(ShopCloudSyncResult{.ok = true});
    }
    ASSERT_TRUE(done.isDone());
    EXPECT_FALSE(done.hasError());
    EXPECT_TRUE(logger.contains(c.logged));
    EXPECT_EQ(steps.back(), std::string("alerts ") + kPrepShop);
  }
}

TEST_F(TillShopPreparationTest, AFailedAlertScanFailsTheWholeForItsSchedulerToRetry) {
  alertsFail = true;
  Future<void> done = prepare();
  categoryPull.setValue(ShopCloudSyncResult{.ok = true});
  ASSERT_TRUE(done.isDone());
  EXPECT_TRUE(done.hasError());
}

TEST_F(TillShopPreparationTest, NothingFollowsOnceTheShopIsNoLongerWanted) {
  Future<void> done = prepare();
  wanted = false;  // the page closed or the shop changed while the orders came
  categoryPull.setValue(ShopCloudSyncResult{.ok = true});
  ASSERT_TRUE(done.isDone());
  EXPECT_EQ(steps, (std::vector<std::string>{"categories", "shelves"}));
  EXPECT_TRUE(shelf.categoryOrderIdsProvider.value().empty()) << "the late order is dropped";
}

TEST_F(TillShopPreparationTest, TheDemoShopAndAnUnwantedShopStartNothing) {
  // `wanted` is still true here, so the demo id alone ends the run. `categoryPull` is left
  // unsettled, so being done also shows that no pull is awaited.
  EXPECT_TRUE(prepare(std::string(DemoShop::kLegacyId)).isDone());
  wanted = false;
  EXPECT_TRUE(prepare().isDone());
  EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace tamberlo
