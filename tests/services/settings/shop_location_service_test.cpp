/*
 * Checks the order and the stopping points of two saves: a shop's point, which goes to the shop's
 * settings first and then with the delivery rates to the delivery store, and the rates alone,
 * which go to the delivery store only. The delivery store is a real one over memory preferences,
 * while the shop write is a recorded callback with a hook that runs in the middle of it. Through
 * that hook a test changes the rates, the owner, the page or the preferences between the two
 * writes. The world's loop has to be run for results to arrive, by settle or idle.
 */
#include "services/settings/shop_location_service.hpp"

#include <gtest/gtest.h>

#include "tests/services/settings/settings_world.hpp"

namespace tamberlo {
namespace {

using testing::SettingsDevice;
using testing::SettingsWorld;
using LocationOutcome = ShopLocationResult::Outcome;

constexpr const char* kLocationShop = "0891112222";
constexpr double kShopLat = 13.75;
constexpr double kShopLng = 100.5;

// The service over one till's delivery store and a recorded shop-settings
// write that notes whether the delivery rates were already stored.
class ShopLocationServiceTest : public ::testing::Test {
 public:
  ShopLocationServiceTest() {
    auto prefs = std::make_unique<MemoryPreferences>();
    // The raw pointer is taken before ownership moves to the till. It stays valid as long as the
    // till lives, because the move does not relocate the preferences.
    memory = prefs.get();
    till = world.device("location", std::move(prefs));
    till->session.set(StoreSession{.storeId = kLocationShop, .staffId = "st_owner", .staffName = "แก้ว"});
  }

  ShopLocationService service() {
    return ShopLocationService({.session = till->session,
                                .settings = till->settings,
                                .isCurrentOwner = [this](const std::optional<StoreSession>&) { return owner; },
                                .persistShopSettings =
                                    [this](ShopSettings next) {
                                      // The order matters: the rates are looked up before the hook
                                      // or the answer can change anything, and the hook runs
                                      // before the settings are set, as if it happened while the
                                      // write was under way.
                                      ratesBeforeWrite.push_back(ratesStored());
                                      persisted.push_back(next);
                                      if (duringPersist) duringPersist();
                                      if (persistStores) till->settings.set(next);
                                      return Future<bool>::value(persistStores);
                                    },
                                .delivery = till->delivery,
                                .logger = till->logger});
  }
  ShopLocationRequest request() {
    // The opening session is fixed now, but the page and the rates are callbacks, so the service
    // sees their values at the time it asks.
    return {.opening = till->session.value(),
            .stillShown = [this] { return shown; },
            .rates = [this] { return loadedRates; }};
  }
  // Looks for the raw preference key, which needs no turn of the loop and can be done inside the
  // shop write.
  bool ratesStored() const { return memory->containsKey(DeliverySettingsStore::key(kLocationShop)); }
  DeliveryMapSettings storedRates() { return world.settle(till->delivery.load(std::string(kLocationShop))); }

  // Declared before the till and so destroyed after it, because the till is built over this
  // world's cloud, loop and clock.
  SettingsWorld world;
  MemoryPreferences* memory = nullptr;
  std::unique_ptr<SettingsDevice> till;
  DeliveryMapSettings loadedRates = DeliveryMapSettings{}.copyWith({.baseFee = 25, .perKm = 12});
  bool owner = true;
  bool shown = true;
  bool persistStores = true;
  std::function<void()> duringPersist;
  std::vector<ShopSettings> persisted;
  std::vector<bool> ratesBeforeWrite;
};

TEST_F(ShopLocationServiceTest, APointGoesToTheShopSettingsAndThenWithTheRatesToTheDeliveryStore) {
  // The rates are read once the shop's settings are stored.
  duringPersist = [this] { loadedRates = loadedRates.copyWith({.minFee = 40}); };
  const ShopLocationResult result = world.settle(service().storePoint(request(), kShopLat, kShopLng));

  ASSERT_EQ(result.outcome, LocationOutcome::stored);
  EXPECT_EQ(result.message, ShopLocationService::kLocationStored);
  ASSERT_EQ(persisted.size(), 1u);
  EXPECT_EQ(persisted[0].shopLat, kShopLat);
  EXPECT_EQ(persisted[0].shopLng, kShopLng);
  // One entry, and it is false: at the only shop write the delivery store still held nothing,
  // which proves the order of the two writes.
  EXPECT_EQ(ratesBeforeWrite, std::vector<bool>{false});
  // The fees 25 and 12 come from the rates loaded at the start, the 40 from the hook. Rates read
  // before the shop write would lack that minimum fee.
  const DeliveryMapSettings expected = DeliveryMapSettings{}.copyWith(
      {.shopLat = kShopLat, .shopLng = kShopLng, .baseFee = 25, .perKm = 12, .minFee = 40});
  EXPECT_EQ(result.rates.toJson(), expected.toJson());
  EXPECT_EQ(storedRates().toJson(), expected.toJson());
}

TEST_F(ShopLocationServiceTest, APointStopsAfterTheShopWriteWhenItOrTheOwnerFails) {
  struct Case {
    const char* name;
    std::function<void(ShopLocationServiceTest&)> arrange;
    LocationOutcome outcome;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"the shop's settings not stored", [](ShopLocationServiceTest& t) { t.persistStores = false; },
       LocationOutcome::refused, ShopLocationService::kLocationNotStored},
      {"the owner left meanwhile", [](ShopLocationServiceTest& t) { t.duringPersist = [&t] { t.owner = false; }; },
       LocationOutcome::dropped, ""},
      {"the page went meanwhile", [](ShopLocationServiceTest& t) { t.duringPersist = [&t] { t.shown = false; }; },
       LocationOutcome::dropped, ""},
  };
  // No case gets as far as the delivery write, so the check for absent rates stays meaningful
  // although the cases share one store.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner = shown = persistStores = true;
    // The hook of the case before must go, or it would clear its flag again during this one.
    duringPersist = nullptr;
    c.arrange(*this);
    const ShopLocationResult result = world.settle(service().storePoint(request(), kShopLat, kShopLng));
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.message, c.message);
    EXPECT_FALSE(ratesStored());
  }
}

TEST_F(ShopLocationServiceTest, AFailedDeliveryWriteAfterThePointIsThrownOn) {
  // Writes begin to fail inside the shop write, so the point is already accepted when the delivery
  // store refuses.
  duringPersist = [this] { memory->failWrites(true); };
  const Future<ShopLocationResult> storing = service().storePoint(request(), kShopLat, kShopLng);
  // The loop is run without asking for the value, because settle would rethrow the error before it
  // could be examined.
  world.idle();
  ASSERT_TRUE(storing.isDone());
  EXPECT_TRUE(storing.hasError());
  // The point is not written a second time, neither to undo it nor to retry.
  EXPECT_EQ(persisted.size(), 1u);
}

TEST_F(ShopLocationServiceTest, RatesKeepTheShopsPointOrTheLoadedOne) {
  const DeliveryMapSettings draft = DeliveryMapSettings{}.copyWith({.baseFee = 30, .perKm = 8.5});
  // The loaded rates carry a point of their own, 7.0 and 98.3, while the draft has none. The
  // result shows which source filled it in.
  loadedRates = loadedRates.copyWith({.shopLat = 7.0, .shopLng = 98.3});
  // The unlocated round must come first, since the point set in the second one stays in the
  // settings.
  for (const bool shopLocated : {false, true}) {
    SCOPED_TRACE(shopLocated);
    if (shopLocated) till->settings.set(till->settings.value().copyWith({.shopLat = kShopLat, .shopLng = kShopLng}));
    const ShopLocationResult result = world.settle(service().storeRates(request(), draft));
    ASSERT_TRUE(result.stored());
    EXPECT_EQ(result.message, "บันทึกเรทค่าส่งแล้ว · กม.ละ 8.50 บาท · ซิงค์ไปทุกเครื่อง");
    const DeliveryMapSettings expected =
        draft.copyWith({.shopLat = shopLocated ? kShopLat : 7.0, .shopLng = shopLocated ? kShopLng : 98.3});
    EXPECT_EQ(result.rates.toJson(), expected.toJson());
    EXPECT_EQ(storedRates().toJson(), expected.toJson());
  }
  EXPECT_TRUE(persisted.empty()) << "rates never write the shop's settings";
}

TEST_F(ShopLocationServiceTest, RatesRefusedToAnOwnerWhoLeftAreToldAndLogged) {
  owner = false;
  const ShopLocationResult result =
      world.settle(service().storeRates(request(), DeliveryMapSettings{}.copyWith({.perKm = 9})));
  // Refused with a message, unlike a point whose owner leaves during the shop write, which is
  // dropped silently.
  EXPECT_EQ(result.outcome, LocationOutcome::refused);
  EXPECT_EQ(result.message, ShopLocationService::kRatesNotStored);
  EXPECT_FALSE(ratesStored());
  EXPECT_TRUE(till->logger.contains("save delivery rates failed"));
}

}  // namespace
}  // namespace tamberlo
