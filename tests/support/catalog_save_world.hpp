/*
 * Wires the parts that take part in saving a product around one device, so that a test can change
 * products and then look at the index, the ledger, the stored patches, the notifications and the
 * sounds. They share that device's preferences and logger and the world's loop. add() fills the
 * in-memory side, while stored() reads back what was saved.
 */
#pragma once

#include <chrono>
#include <string>

#include "core/storage/durable_text_store.hpp"
#include "platform/state/subscription.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/sound/pos_sound_service.hpp"
#include "services/stock/shop_stock_count_draft_store.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "tests/support/fake_clip_players.hpp"
#include "tests/support/fake_speech_engine.hpp"
#include "tests/support/recording_notification_log.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo::testing {

// One shop's catalogue holders over a device of a store world: the index,
// the ledger, the product patches and the count draft on the device's
// preferences, with the notifications and sounds recorded. Counts every
// change the holders tell their listeners.
struct CatalogSaveWorld {
  static constexpr const char* kShop = "0891112222";

  // The listeners count through this, so a world must not be copied or moved once it is built.
  CatalogSaveWorld() {
    revisionWatch = catalog.catalogRevisionProvider.listen([this](int64_t) { ++revisionChanges; });
    categoriesWatch = catalog.categoriesProvider.listen([this](const auto&) { ++categoryChanges; });
  }

  static Product product(std::string id, std::string name, double price = 20, std::string barcode = "") {
    Product p;
    p.id = std::move(id);
    p.storeId = kShop;
    p.name = std::move(name);
    p.price = price;
    p.cost = 12;
    p.stock = 10;
    // Without a barcode the list keeps its default instead of holding one empty string.
    if (!barcode.empty()) p.barcodes = {std::move(barcode)};
    return p;
  }
  // Feeds the index and the ledger but writes no patch, so stored() does not find a product on the
  // strength of this call.
  void add(const std::vector<Product>& products) {
    for (const Product& p : products) catalog.catalogIndexProvider().upsert(p);
    ledger.hydrateFrom(products);
  }
  const Product* indexed(const std::string& id) const { return catalog.catalogIndexProvider().byId(id); }
  // The device's stored product, or none.
  std::optional<Product> stored(const std::string& id) {
    const ProductPatchSet set = world.settle(patches.loadAll(kShop));
    const ProductPatch* patch = set.find(id);
    return patch ? ShopProductPatchStore::productFromPatch(*patch) : std::nullopt;
  }
  // The durable store, patches, drafts and alerts are all built over these preferences, so one
  // switch covers them.
  void failWrites(bool fail) { world.a.preferences.failWrites(fail); }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const ShopNotification& n : notifications.entries()) out.push_back(n.title);
    return out;
  }

  // Declared first because initializers below reach into it; it is therefore also destroyed last,
  // after the parts that refer to it.
  StoreWorld world;
  CatalogProviders catalog;
  StockLedger ledger;
  DurableTextStore durable{world.a.preferences, world.a.fence};
  ShopProductPatchStore patches{world.a.till.services(), durable, world.a.preferences};
  ShopStockCountDraftStore drafts{world.a.till.services(), world.a.preferences};
  RecordingNotificationLog notifications;
  StoreSession session{.storeId = kShop, .storeName = "ร้านทดสอบ"};
  // session is read when the alerts ask for it, so a test may change it after construction.
  InventoryAlerts alerts{InventoryAlertContext{
      .session = [this] { return std::optional<StoreSession>(session); },
      .catalog = [this] { return &catalog.catalogIndexProvider(); },
      .stock = [this] { return &ledger; },
      .notifications = notifications,
      .preferences = world.a.preferences,
      .fence = world.a.fence,
      .clock = world.clock,
      .logger = world.a.logger,
  }};
  FakeClipPlayers players{world.loop};
  FakeSpeechEngines engines;
  ThaiSpeech speech{world.loop, world.a.logger, engines.factory()};
  PosSoundService sound{[] { return ShopSoundSettings{}; }, players.factory(), speech, world.loop, world.a.logger};
  int revisionChanges = 0;
  int categoryChanges = 0;
  // The watches come after the catalog and the counters, so they are destroyed before what they
  // listen to and write to.
  Subscription revisionWatch;
  Subscription categoriesWatch;
};

}  // namespace tamberlo::testing
