/*
 * Keeps a shop's couriers as one JSON array in the preferences and mirrors them as rows of a cloud
 * list document. Edits normalize the store id and queue on that shop's chain, where the local
 * write comes before the push. A pull works the other way: the sync service asks for the local
 * rows and hands back merged ones to store. Queued edits and pulls hold a pointer to the store, so
 * it must outlive them.
 */
#include "services/settings/delivery_courier_store.hpp"

#include <algorithm>

#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

// Names equal in lower case keep their stored order: "bee" stored before "Bee" stays first.
std::vector<DeliveryCourier> sortedByName(std::vector<DeliveryCourier> couriers) {
  std::stable_sort(couriers.begin(), couriers.end(), [](const DeliveryCourier& a, const DeliveryCourier& b) {
    return asciiLowerCase(a.name) < asciiLowerCase(b.name);
  });
  return couriers;
}

// Rows a store keeps: an id and a name.
std::vector<DeliveryCourier> readRows(const ordered_json& list, const std::string& shop) {
  std::vector<DeliveryCourier> couriers;
  for (const ordered_json& element : list) {
    if (!element.is_object()) continue;
    // Caught row by row, so one entry that fails to decode is dropped and the rest of the list
    // survives.
    try {
      DeliveryCourier courier = DeliveryCourier::fromJson(element);
      if (courier.id.empty() || courier.name.empty()) continue;
      // A pull passes the shop and stamps it on every row; a local load passes an empty string,
      // and each row keeps the storeId it was stored with.
      if (!shop.empty()) courier.storeId = shop;
      couriers.push_back(std::move(courier));
    } catch (const std::exception&) {
    }
  }
  return couriers;
}

std::vector<ShopDocRow> rowsOf(const std::vector<DeliveryCourier>& couriers, const std::string& shop) {
  std::vector<ShopDocRow> rows;
  for (const DeliveryCourier& courier : couriers) {
    ShopDocRow row = courier.toJson();
    // Overrides whatever storeId the courier carries, so the pushed rows all name the shop whose
    // document they go to.
    row["storeId"] = shop;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string DeliveryCourierStore::key(const std::string& storeId) {
  return pref_keys::perShop(pref_keys::kDeliveryCouriersPrefix, storeId);
}

const ShopListDoc& DeliveryCourierStore::document() {
  // Built once on first use, so the returned reference stays valid, and push and pull address the
  // same document.
  static const ShopListDoc doc{
      .collection = "shopCouriers", .listField = "couriers", .label = "couriers", .schema = "couriers_v1"};
  return doc;
}

std::vector<DeliveryCourier> DeliveryCourierStore::loadNow(const std::string& shop) {
  if (shop.empty()) return {};
  try {
    const auto text = preferences_.getString(key(shop));
    if (!text || text->empty()) return {};
    // With exceptions off, text that is not JSON parses to a discarded value, which is no array
    // and so gives an empty list.
    const ordered_json list = ordered_json::parse(*text, nullptr, false);
    if (!list.is_array()) return {};
    return sortedByName(readRows(list, ""));
  } catch (const std::exception& e) {
    logger_.debug(std::string("delivery couriers load failed: ") + e.what());
  }
  return {};
}

Future<std::vector<DeliveryCourier>> DeliveryCourierStore::load(std::string storeId) {
  // Reads the preferences at the time of the call without queueing, so an edit still waiting on
  // the chain is not in the result.
  return Future<std::vector<DeliveryCourier>>::value(loadNow(normalizePhone(storeId)));
}

Future<void> DeliveryCourierStore::saveLocal(std::string shop, std::vector<DeliveryCourier> couriers) {
  if (shop.empty()) co_return;
  try {
    ordered_json list = ordered_json::array();
    for (const DeliveryCourier& courier : couriers) list.push_back(courier.toJson());
    co_await deletionGuardedSetString(fence_, preferences_, key(shop), list.dump());
  } catch (const std::exception& e) {
    logger_.debug(std::string("delivery couriers save failed: ") + e.what());
  }
}

Future<void> DeliveryCourierStore::saveNow(std::string shop, std::vector<DeliveryCourier> couriers) {
  if (shop.empty()) co_return;
  // A local write that throws is logged inside saveLocal, so the push still follows.
  co_await saveLocal(shop, couriers);
  co_await sync_.pushListDoc(document(), rowsOf(couriers, shop), shop);
}

Future<void> DeliveryCourierStore::save(std::string storeId, std::vector<DeliveryCourier> couriers) {
  const std::string shop = normalizePhone(storeId);
  // The edit may run after this call has returned, so it captures its arguments by value.
  return serially<void>(shop, [this, shop, couriers] { return saveNow(shop, couriers); });
}

Future<std::vector<DeliveryCourier>> DeliveryCourierStore::upsert(std::string storeId, DeliveryCourier courier) {
  const std::string shop = normalizePhone(storeId);
  return serially<std::vector<DeliveryCourier>>(shop, [this, shop, courier]() -> Future<std::vector<DeliveryCourier>> {
    // Read inside the queued edit, not before it: with A stored, adding B and C together makes the
    // second edit read A and B, and neither is lost.
    std::vector<DeliveryCourier> list = loadNow(shop);
    DeliveryCourier scoped = courier;
    scoped.storeId = shop;
    auto same =
        std::find_if(list.begin(), list.end(), [&scoped](const DeliveryCourier& c) { return c.id == scoped.id; });
    if (same != list.end()) {
      *same = scoped;
    } else {
      // A new courier goes last and the list is not sorted again: adding Bo to Ann and Cy returns
      // Ann, Cy, Bo, while a later load gives Ann, Bo, Cy.
      list.push_back(scoped);
    }
    return saveNow(shop, list).then([list] { return list; });
  });
}

Future<std::vector<DeliveryCourier>> DeliveryCourierStore::remove(std::string storeId, std::string courierId) {
  const std::string shop = normalizePhone(storeId);
  return serially<std::vector<DeliveryCourier>>(
      shop, [this, shop, courierId]() -> Future<std::vector<DeliveryCourier>> {
        std::vector<DeliveryCourier> list = loadNow(shop);
        // An unknown id removes nothing, yet the unchanged list is still written and pushed.
        std::erase_if(list, [&courierId](const DeliveryCourier& c) { return c.id == courierId; });
        return saveNow(shop, list).then([list] { return list; });
      });
}

DeliveryCourier DeliveryCourierStore::create(CourierCommissionKind commissionKind, double commissionValue,
                                             std::string name, std::string phone, std::string storeId) const {
  DeliveryCourier courier;
  courier.id = newUuidV4();
  courier.storeId = normalizePhone(storeId);
  // The name must hold more than whitespace: trimmed to nothing, it would make readRows drop the
  // courier on the next load.
  courier.name = trimWhitespace(name);
  courier.phone = trimWhitespace(phone);
  courier.commissionKind = commissionKind;
  courier.commissionValue = commissionValue;
  courier.active = true;
  courier.createdAt = clock_.now();
  return courier;
}

Future<ShopCloudSyncResult> DeliveryCourierStore::pullFromCloud(std::string storeId) {
  const std::string shop = normalizePhone(storeId);
  return sync_.pullListDoc(document(), shop,
                           {.apply =
                                [this, shop](std::vector<ShopDocRow> merged) {
                                  ordered_json list = ordered_json::array();
                                  for (auto& row : merged) list.push_back(std::move(row));
                                  // Stores through saveLocal, not saveNow, so applying a pull does
                                  // not itself start another push.
                                  return saveLocal(shop, sortedByName(readRows(list, shop)));
                                },
                            .localRows = [this, shop] { return rowsOf(loadNow(shop), shop); }});
}

}  // namespace tamberlo
