/*
 * Keeps one draft per shop as JSON text in the preferences and mirrors it to a cloud map document.
 * An edit enters through change(), which rewrites the stored text in the shop's changes_ chain and
 * then pushes through its pushes_ chain. A pull hands the cloud's map to applyCloud, which merges
 * it in that same changes_ chain and pushes back when the cloud was behind.
 */
#include "services/catalog/shop_stock_count_draft_store.hpp"

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/record_text.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

const ShopMapDoc kStockCountDraftDoc{"shopStockCountDraft", "stockCountDraft", "stock_count_draft_v1"};

// Serves the device text and the cloud document alike. Empty lines are dropped, so a draft of
// nothing but empty lines gives {} and writeLocal removes its record.
ordered_json draftLinesJson(const StockCountDraft& draft) {
  ordered_json lines = ordered_json::object();
  for (const auto& [productId, line] : draft.entries()) {
    if (!line.isEmpty()) lines[productId] = line.toJson();
  }
  return lines;
}

// The lines of an object of line objects: keys trimmed, blank keys and
// values that are no objects skipped, empty lines and lines without a
// product id left out. A line of wrong types fails the whole read.
StockCountDraft draftFromLines(const ordered_json& lines, const DateTime& now, bool productIdFromKey) {
  StockCountDraft draft;
  for (const auto& [rawKey, value] : lines.items()) {
    const std::string key = trimWhitespace(rawKey);
    if (key.empty() || !value.is_object()) continue;
    StockCountDraftLine line = StockCountDraftLine::fromJson(value, now);
    // Tested before the key is put in, so a cloud line that lacks its own product id is dropped
    // even though its key names one.
    if (line.productId.empty() || line.isEmpty()) continue;
    if (productIdFromKey) line.productId = key;
    draft.set(key, std::move(line));
  }
  return draft;
}

// Whether the cloud lacks a local line or holds an older one.
bool cloudLacksLocal(const StockCountDraft& local, const StockCountDraft& cloud) {
  for (const auto& [productId, line] : local.entries()) {
    const StockCountDraftLine* there = cloud.find(productId);
    // Equal times count as held: a local line of 10:05 against a cloud line of 10:00 calls for a
    // push, against 10:05 it does not.
    if (there == nullptr || line.at.isAfter(there->at)) return true;
  }
  return false;
}

}  // namespace

ShopStockCountDraftStore::ShopStockCountDraftStore(CloudSyncServices services, Preferences& preferences)
    : services_(services), preferences_(preferences), sync_(services) {}

std::string ShopStockCountDraftStore::keyOf(std::string_view storeId) {
  return std::string(pref_keys::kStockCountDraftPrefix) + ShopCloudSync::normalizeStoreId(storeId);
}

StockCountDraft ShopStockCountDraftStore::readLocal(const std::string& shop) const {
  const std::optional<std::string> text = preferences_.getString(keyOf(shop));
  if (!text || text->empty()) return {};
  // Broken text or one line of wrong types empties the whole result and leaves a debug line, so
  // callers get a draft and no exception.
  try {
    const ordered_json json = ordered_json::parse(*text);
    if (!json.is_object()) return {};
    return draftFromLines(json, services_.clock.now(), false);
  } catch (...) {
    services_.logger.debug("stock count draft load failed: " + errorText(std::current_exception()));
    return {};
  }
}

Future<StockCountDraft> ShopStockCountDraftStore::load(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<StockCountDraft>::value({});
  return Future<StockCountDraft>::value(readLocal(shop));
}

Future<void> ShopStockCountDraftStore::writeLocal(std::string shop, StockCountDraft draft) {
  const ordered_json lines = draftLinesJson(draft);
  // An empty draft is no record at all.
  if (lines.empty()) {
    preferences_.remove(keyOf(shop));
    co_return;
  }
  const bool saved = co_await deletionGuardedSetString(services_.fence, preferences_, keyOf(shop), lines.dump());
  if (!saved) throw StateError("บันทึกใบนับสต็อกในเครื่องไม่สำเร็จ");
}

Future<void> ShopStockCountDraftStore::change(std::string shop, std::function<StockCountDraft(StockCountDraft)> edit) {
  std::exception_ptr failure;
  try {
    // The draft is read inside the chain, so a change queued behind another
    // sees that one's line.
    co_await changes_[shop].run<void>([this, shop, edit] { return writeLocal(shop, edit(readLocal(shop))); });
    // Pushed only after the device write went through, and outside the changes_ chain, so the next
    // edit need not wait for the network.
    co_await pushToCloud(shop);
  } catch (...) {
    // The failure stops here, so upsertLine, saveAll and clear complete normally; a draft already
    // written stays on the device when only the push failed.
    failure = std::current_exception();
  }
  if (failure) services_.logger.debug("stock count draft save failed: " + errorText(failure));
}

Future<void> ShopStockCountDraftStore::upsertLine(std::string storeId, StockCountDraftLine line) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  const std::string productId = line.productId;
  if (shop.empty() || productId.empty()) return Future<void>::done();
  return change(shop, [productId, line](StockCountDraft draft) {
    if (line.isEmpty()) {
      draft.erase(productId);
    } else {
      draft.set(productId, line);
    }
    return draft;
  });
}

Future<void> ShopStockCountDraftStore::saveAll(std::string storeId, StockCountDraft draft) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<void>::done();
  return change(shop, [draft = std::move(draft)](StockCountDraft) { return draft; });
}

// Leaves no local record, and the push that follows sends an empty lines object to the cloud.
Future<void> ShopStockCountDraftStore::clear(std::string storeId) { return saveAll(std::move(storeId), {}); }

Future<void> ShopStockCountDraftStore::pushToCloud(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<void>::done();
  // Pushes of one shop run in turn, and each reads the draft when its turn comes, so a push that
  // had to wait sends the lines as they are by then.
  return pushes_[shop].run<void>([this, shop] {
    return sync_.pushMapDoc(kStockCountDraftDoc, {{"lines", draftLinesJson(readLocal(shop))}}, shop);
  });
}

// A product on either side stays. For one on both, the cloud's line wins unless it is strictly
// older: local 10:05 outlasts cloud 10:00 but yields to another 10:05, which agrees with
// cloudLacksLocal seeing no need to push on a tie.
StockCountDraft ShopStockCountDraftStore::merge(const StockCountDraft& local, const StockCountDraft& cloud) {
  StockCountDraft merged = local;
  for (const auto& [productId, line] : cloud.entries()) {
    const StockCountDraftLine* mine = merged.find(productId);
    if (mine != nullptr && line.at.isBefore(mine->at)) continue;
    merged.set(productId, line);
  }
  return merged;
}

Future<void> ShopStockCountDraftStore::applyCloud(std::string shop, ordered_json cloud) {
  const auto lines = cloud.find("lines");
  if (lines == cloud.end() || !lines->is_object()) co_return;
  // A line of wrong types throws here, before the chain is entered, so the local draft is left as
  // it was.
  const StockCountDraft fromCloud = draftFromLines(*lines, services_.clock.now(), true);
  // Merged with the draft as it is once the read is back, inside the chain,
  // so lines entered meanwhile stay.
  auto pushBack = std::make_shared<bool>(false);
  co_await changes_[shop].run<void>([this, shop, fromCloud, pushBack]() -> Future<void> {
    const StockCountDraft local = readLocal(shop);
    *pushBack = cloudLacksLocal(local, fromCloud);
    return writeLocal(shop, merge(local, fromCloud)).onError([this](std::exception_ptr error) {
      services_.logger.debug("stock count draft save failed: " + errorText(error));
    });
  });
  if (*pushBack) co_await pushToCloud(shop);
}

Future<ShopCloudSyncResult> ShopStockCountDraftStore::pullFromCloud(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<ShopCloudSyncResult>::value({false, "ไม่พบรหัสร้าน", 0});
  ShopMapPull callbacks;
  callbacks.apply = [this, shop](ShopDocRow cloud) { return applyCloud(shop, std::move(cloud)); };
  // Always holding "lines", so a missing document always gets the draft.
  callbacks.localMap = [this, shop] { return ShopDocRow{{"lines", draftLinesJson(readLocal(shop))}}; };
  // Goes through pushes_ as well, so it takes its turn behind a push started by an edit.
  callbacks.pushLocal = [this, shop] { return pushToCloud(shop); };
  return sync_.pullMapDoc(kStockCountDraftDoc, shop, std::move(callbacks));
}

}  // namespace tamberlo
