/*
 * Builds a till hub over an embedded cloud for tests of the cart alone, without a page. The
 * constructors attach the cloud, swap in the scripted coupons and sign in an owner; a test then
 * stocks products, works on the hub's own cart and reads back its lines, the customer display or
 * the sounds played. Coupon answers stay pending until the test completes them, so what the cart
 * does in the meantime can be checked.
 */
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/shop_services_composition.hpp"
#include "domain/models/sounds/pos_sound_clip.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "tests/support/fake_clip_players.hpp"
#include "tests/support/fake_speech_engine.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo::testing {

// Coupon reads that answer when the test says so, counting the calls.
struct ScriptedCoupons {
  struct Validation {
    std::string code;
    bool isMember = false;
    std::string shop;
    double goodsSubtotal = 0;
  };
  std::vector<Validation> validations;
  std::vector<std::string> lookups;
  // One promise for each call, oldest first, so a test can answer them late or out of order. A
  // deque keeps references to earlier promises valid while new calls are appended.
  std::deque<Promise<std::optional<std::string>>> pendingValidations;
  std::deque<Promise<std::optional<IssuedCoupon>>> pendingLookups;

  // Both callbacks hold this object's address, so it must stay in place for as long as the hub may
  // call them.
  TillCartCoupons access() {
    return {.validateForRedeem =
                [this](std::string code, bool isMember, std::string shop, double amount) {
                  validations.push_back({code, isMember, shop, amount});
                  pendingValidations.emplace_back();
                  return pendingValidations.back().future();
                },
            .lookup =
                [this](std::string, std::string code) {
                  lookups.push_back(code);
                  pendingLookups.emplace_back();
                  return pendingLookups.back().future();
                }};
  }
  int reads() const { return static_cast<int>(validations.size() + lookups.size()); }
};

inline Product productOf(std::string id, double price, std::vector<std::string> barcodes = {}) {
  Product product;
  product.id = std::move(id);
  product.storeId = "0812223333";
  product.name = product.id;
  product.price = price;
  product.barcodes = std::move(barcodes);
  return product;
}

inline CartLine serviceLine(std::string productId, double price, std::optional<double> feeVat = std::nullopt) {
  // Designated initialisers run in the order written, so lineId copies productId before productId
  // is moved from; reading it after the move would leave the line id without a dependable product
  // part.
  return CartLine{.lineId = "svc-" + productId,
                  .productId = std::move(productId),
                  .name = "บริการ",
                  .unitPrice = price,
                  .qty = 1,
                  .serviceVatAmount = feeVat};
}

// The till's hub over one device of an embedded cloud, with recorded clips,
// scripted coupons and a small catalogue; the cart is the hub's own.
class TillCartWorld {
 public:
  static constexpr const char* kShop = "0812223333";

  TillCartWorld() { attach(); }
  // The hub over other preferences (a real file) than the device's own.
  explicit TillCartWorld(Preferences& preferences)
      : hub{preferences,
            world.a.fence,
            world.loop,
            world.clock,
            world.a.logger,
            ShopServicesParts{.sound = {.makePlayer = players.factory(), .makeEngine = speech.factory()}}} {
    attach();
  }

  void signIn(StaffRole role, std::optional<StaffPermissionSet> permissions = std::nullopt) {
    hub.sessionProvider.set(StoreSession{.storeId = kShop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = role,
                                         .permissions = permissions});
  }
  void stock(const std::vector<Product>& products) { hub.catalog.catalogIndexProvider().replaceAll(products); }
  TillController& cart() { return hub.tillCartProvider(); }
  const CartState& state() { return cart().state(); }
  LocalCustomerDisplayBridge& display() { return hub.customerDisplayBridgeProvider(); }

  // The events whose clips were played, in order; forgets them.
  std::vector<PosSoundEvent> takeSounds() {
    std::vector<PosSoundEvent> events;
    for (const auto& play : players.plays()) {
      for (PosSoundEvent event : kPosSoundEvents) {
        // Works back from the clip's asset to the event whose default clip it is; the first match
        // wins, and a clip that is no event's default is left out.
        if (PosSoundClip::byId(defaultClipId(event)).asset.ends_with(play.asset)) {
          events.push_back(event);
          break;
        }
      }
    }
    players.calls.clear();
    return events;
  }
  std::vector<std::string> productIds() {
    std::vector<std::string> ids;
    for (const auto& line : state().lines) ids.push_back(line.productId);
    return ids;
  }
  // Returns the first line with that product and throws when there is none, so a mistyped id shows
  // up by name.
  const CartLine& line(const std::string& productId) {
    for (const auto& line : state().lines) {
      if (line.productId == productId) return line;
    }
    throw std::logic_error("no line of " + productId);
  }

  StoreWorld world;
  FakeClipPlayers players{world.loop};
  FakeSpeechEngines speech;
  ScriptedCoupons coupons;
  // Declared after the world, players, speech and coupons because it uses them and must be
  // destroyed before them. The constructor that takes preferences skips this initialiser and uses
  // its own.
  ShopServicesComposition hub{
      world.a.preferences,
      world.a.fence,
      world.loop,
      world.clock,
      world.a.logger,
      ShopServicesParts{.sound = {.makePlayer = players.factory(), .makeEngine = speech.factory()}}};

 private:
  void attach() {
    hub.attachStoreCloud(world.a.cloud, world.a.listSync, [] { return nullptr; });
    hub.useReceiptCoupons(coupons.access());
    signIn(StaffRole::owner);
  }
};

}  // namespace tamberlo::testing
