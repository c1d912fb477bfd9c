#include "services/stock/shop_stock_count_draft_store.hpp"

#include <algorithm>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/off_loop.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

const ShopMapDoc kStockCountDraftDoc{"shopStockCountDraft", "stockCountDraft", "stock_count_draft_v1"};
// From this many lines a draft is written out, and a pull merged, on a worker.
constexpr size_t kLinesOffLoop = 200;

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
// `timed` tells whether every line kept has a readable time of its own.
StockCountDraft draftFromLines(const ordered_json& lines, const DateTime& now, bool productIdFromKey,
                               bool* timed = nullptr) {
  StockCountDraft draft;
  if (timed != nullptr) *timed = true;
  for (const auto& [rawKey, value] : lines.items()) {
    const std::string key = trimWhitespace(rawKey);
    if (key.empty() || !value.is_object()) continue;
    StockCountDraftLine line = StockCountDraftLine::fromJson(value, now);
    if (line.productId.empty() || line.isEmpty()) continue;
    if (timed != nullptr && !StockCountDraftLine::timeOf(value)) *timed = false;
    if (productIdFromKey) line.productId = key;
    draft.set(key, std::move(line));
  }
  return draft;
}

// A draft's record as the store writes it: its lines, their text, and the
// draft a read of that text gives.
struct WrittenDraft {
  std::shared_ptr<const ordered_json> lines;
  std::string text;
  StockCountDraft draft;
  bool timed = false;
};

WrittenDraft writtenDraft(const StockCountDraft& draft, const DateTime& now) {
  auto lines = std::make_shared<const ordered_json>(draftLinesJson(draft));
  WrittenDraft written{.lines = lines, .text = lines->dump()};
  written.draft = draftFromLines(*lines, now, false, &written.timed);
  return written;
}

// Whether the cloud lacks a local line or holds an older one.
bool cloudLacksLocal(const StockCountDraft& local, const StockCountDraft& cloud) {
  for (const auto& [productId, line] : local.entries()) {
    const StockCountDraftLine* there = cloud.find(productId);
    if (there == nullptr || line.at.isAfter(there->at)) return true;
  }
  return false;
}

StockCountDraft withoutMarked(const StockCountAppliedMarks& marks, StockCountDraft draft) {
  if (marks.empty()) return draft;
  StockCountDraft kept;
  for (const auto& [productId, line] : draft.entries()) {
    if (!marks.covers(line)) kept.set(productId, line);
  }
  return kept;
}

// What a pull makes of the cloud's document, the stored draft and the
// device's marks: every mark of both, the merged lines, and whether the
// record changes and the cloud needs a push.
struct PulledDraft {
  StockCountAppliedMarks marks;
  StockCountDraft merged;
  bool changed = false;
  bool pushBack = false;
};

PulledDraft pulledDraft(const ordered_json& cloud, const StockCountDraft& stored, StockCountAppliedMarks marks,
                        const DateTime& now) {
  const StockCountDraft fromCloud = draftFromLines(cloud["lines"], now, true);
  const auto applied = cloud.find("applied");
  const StockCountAppliedMarks cloudMarks =
      applied == cloud.end() ? StockCountAppliedMarks{} : StockCountAppliedMarks::fromJson(*applied);
  marks.addAll(cloudMarks);
  const bool cloudLacksMarks = marks.hasMarksMissingFrom(cloudMarks);
  const bool cloudHoldsApplied = withoutMarked(marks, fromCloud).size() != fromCloud.size();
  const StockCountDraft local = withoutMarked(marks, stored);
  PulledDraft pulled{.marks = std::move(marks), .merged = ShopStockCountDraftStore::merge(local, fromCloud)};
  pulled.pushBack = cloudLacksMarks || cloudHoldsApplied || cloudLacksLocal(local, fromCloud);
  // A pull that brings nothing new leaves the record as it is.
  pulled.changed = !(pulled.merged == local && local.size() == stored.size());
  return pulled;
}

// The pushed document with the cloud's marks joined to the device's, and
// without the lines the joined marks cover: a push never takes a mark away,
// whatever the device had pulled before.
ordered_json withCloudMarks(ordered_json document, const ordered_json& cloud) {
  const auto cloudApplied = cloud.find("applied");
  if (cloudApplied == cloud.end()) return document;
  const auto ownApplied = document.find("applied");
  StockCountAppliedMarks marks =
      ownApplied == document.end() ? StockCountAppliedMarks{} : StockCountAppliedMarks::fromJson(*ownApplied);
  marks.addAll(StockCountAppliedMarks::fromJson(*cloudApplied));
  if (marks.empty()) return document;
  ordered_json& lines = document["lines"];
  for (auto it = lines.begin(); it != lines.end();) {
    const std::optional<DateTime> at = StockCountDraftLine::timeOf(*it);
    const bool covered = at && marks.covers({.productId = trimWhitespace(it.key()), .at = *at});
    it = covered ? lines.erase(it) : std::next(it);
  }
  document["applied"] = marks.toJson();
  return document;
}

}  // namespace

ShopStockCountDraftStore::ShopStockCountDraftStore(CloudSyncServices services, Preferences& preferences)
    : services_(services), preferences_(preferences), sync_(services) {}

std::string ShopStockCountDraftStore::keyOf(std::string_view storeId) {
  return std::string(pref_keys::kStockCountDraftPrefix) + ShopCloudSync::normalizeStoreId(storeId);
}

std::string ShopStockCountDraftStore::appliedKeyOf(std::string_view storeId) {
  return std::string(pref_keys::kStockCountAppliedPrefix) + ShopCloudSync::normalizeStoreId(storeId);
}

const StockCountAppliedMarks& ShopStockCountDraftStore::marksOf(const std::string& shop) {
  const auto found = marks_.find(shop);
  if (found != marks_.end()) return found->second;
  StockCountAppliedMarks marks;
  if (const std::optional<std::string> text = preferences_.getString(appliedKeyOf(shop))) {
    try {
      marks = StockCountAppliedMarks::fromJson(ordered_json::parse(*text));
    } catch (...) {
      services_.logger.debug("stock count marks load failed: " + errorText(std::current_exception()));
    }
  }
  return marks_.emplace(shop, std::move(marks)).first->second;
}

Future<void> ShopStockCountDraftStore::writeMarks(std::string shop, StockCountAppliedMarks marks) {
  if (marks == marksOf(shop)) co_return;
  marks_[shop] = marks;
  const bool saved =
      co_await deletionGuardedSetString(services_.fence, preferences_, appliedKeyOf(shop), marks.toJson().dump());
  if (!saved) throw StateError("บันทึกใบนับสต็อกในเครื่องไม่สำเร็จ");
}

StockCountDraft ShopStockCountDraftStore::withoutApplied(const std::string& shop, StockCountDraft draft) {
  return withoutMarked(marksOf(shop), std::move(draft));
}

ordered_json ShopStockCountDraftStore::cloudDocument(const std::string& shop) {
  ordered_json document = ordered_json::object();
  // The lines as this store last wrote them, while the record still holds
  // that text: a push after each change then reads nothing back.
  const auto written = writtenLines_.find(shop);
  const std::optional<std::string> text =
      written == writtenLines_.end() ? std::nullopt : preferences_.getString(keyOf(shop));
  if (text && *text == written->second.text) {
    document["lines"] = *written->second.lines;
  } else {
    document["lines"] = draftLinesJson(readLocal(shop));
  }
  const StockCountAppliedMarks& marks = marksOf(shop);
  if (!marks.empty()) document["applied"] = marks.toJson();
  return document;
}

Future<StockCountAppliedMarks> ShopStockCountDraftStore::appliedMarks(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<StockCountAppliedMarks>::value({});
  return Future<StockCountAppliedMarks>::value(marksOf(shop));
}

Future<void> ShopStockCountDraftStore::markApplied(std::string storeId, std::vector<StockCountDraftLine> applied) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) co_return;
  const std::weak_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    co_await changes_[shop].run<void>([this, shop, applied]() -> Future<void> {
      StockCountAppliedMarks marks = marksOf(shop);
      for (const StockCountDraftLine& line : applied) marks.add(line.productId, line.at);
      co_await writeMarks(shop, std::move(marks));
      co_await writeLocal(shop, readLocal(shop));
    });
    if (alive.expired()) co_return;
    co_await pushToCloud(shop);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && !alive.expired()) services_.logger.debug("stock count draft save failed: " + errorText(failure));
}

StockCountDraft ShopStockCountDraftStore::readLocal(const std::string& shop) {
  std::optional<std::string> text = preferences_.getString(keyOf(shop));
  if (!text || text->empty()) return {};
  // A count of a thousand lines is read at every change and every push: the
  // text read last is kept with its lines, and the same text reads the same.
  if (const auto kept = localCopies_.find(shop); kept != localCopies_.end() && kept->second.text == *text) {
    return kept->second.draft;
  }
  try {
    const ordered_json json = ordered_json::parse(*text);
    if (!json.is_object()) return {};
    bool timed = false;
    StockCountDraft draft = draftFromLines(json, services_.clock.now(), false, &timed);
    // A line without a readable time takes the time of each reading.
    if (timed) localCopies_[shop] = {std::move(*text), draft};
    return draft;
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
  StockCountDraft kept = withoutApplied(shop, std::move(draft));
  writtenLines_.erase(shop);
  // An empty draft is no record at all.
  if (kept.empty()) {
    preferences_.remove(keyOf(shop));
    co_return;
  }
  // A count of a thousand lines takes the loop too long to write out and
  // read back; the record is set once that is done, in the shop's chain,
  // even when the store has gone meanwhile.
  const std::weak_ptr<bool> alive = alive_;
  AccountDeletionLocalFence& fence = services_.fence;
  Preferences& preferences = preferences_;
  const bool large = kept.size() >= kLinesOffLoop;
  const std::shared_ptr<WrittenDraft> written =
      co_await offLoopWhen(large, services_.scheduler,
                           [kept = std::move(kept), now = services_.clock.now()] { return writtenDraft(kept, now); });
  if (!alive.expired()) {
    writtenLines_[shop] = {written->text, written->lines};
    // What the next read of the record gives, so that read parses nothing.
    if (written->timed) localCopies_[shop] = {written->text, std::move(written->draft)};
  }
  const bool saved = co_await deletionGuardedSetString(fence, preferences, keyOf(shop), written->text);
  if (!saved) throw StateError("บันทึกใบนับสต็อกในเครื่องไม่สำเร็จ");
}

Future<void> ShopStockCountDraftStore::change(std::string shop, std::function<StockCountDraft(StockCountDraft)> edit) {
  const std::weak_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    // The draft is read inside the chain, so a change queued behind another
    // sees that one's line.
    co_await changes_[shop].run<void>([this, shop, edit] { return writeLocal(shop, edit(readLocal(shop))); });
    if (alive.expired()) co_return;
    co_await pushToCloud(shop);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && !alive.expired()) services_.logger.debug("stock count draft save failed: " + errorText(failure));
}

Future<void> ShopStockCountDraftStore::upsertLine(std::string storeId, StockCountDraftLine line) {
  return upsertLines(std::move(storeId), {std::move(line)});
}

Future<void> ShopStockCountDraftStore::upsertLines(std::string storeId, std::vector<StockCountDraftLine> lines) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  std::erase_if(lines, [](const StockCountDraftLine& line) { return line.productId.empty(); });
  if (shop.empty() || lines.empty()) return Future<void>::done();
  return change(shop, [lines = std::move(lines)](StockCountDraft draft) {
    for (const StockCountDraftLine& line : lines) {
      if (line.isEmpty()) {
        draft.erase(line.productId);
      } else {
        draft.set(line.productId, line);
      }
    }
    return draft;
  });
}

Future<void> ShopStockCountDraftStore::saveAll(std::string storeId, StockCountDraft draft) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<void>::done();
  return change(shop, [draft = std::move(draft)](StockCountDraft) { return draft; });
}

Future<void> ShopStockCountDraftStore::clear(std::string storeId) { return saveAll(std::move(storeId), {}); }

Future<void> ShopStockCountDraftStore::pushToCloud(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<void>::done();
  return pushes_[shop].run<void>([this, shop] { return pushDocument(shop); });
}

Future<void> ShopStockCountDraftStore::pushDocument(std::string shop) {
  const std::weak_ptr<bool> alive = alive_;
  co_await nextLoopTurn(services_.scheduler);
  if (alive.expired()) co_return;
  co_await sync_.pushMapDocOverCloud(
      kStockCountDraftDoc, shop,
      [document = cloudDocument(shop)](const ordered_json& cloud) { return withCloudMarks(document, cloud); });
}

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
  const size_t cloudLines = lines->size();
  // A large one is freed off the loop, wherever its last holder lets go.
  const std::shared_ptr<const ordered_json> document = cloudLines >= kLinesOffLoop
                                                           ? freedOffLoop(services_.scheduler, std::move(cloud))
                                                           : std::make_shared<const ordered_json>(std::move(cloud));
  // Merged with the draft as it is once the read is back, inside the chain,
  // so lines entered meanwhile stay; a count of hundreds of lines is read
  // and merged on a worker.
  const std::weak_ptr<bool> alive = alive_;
  auto pushBack = std::make_shared<bool>(false);
  co_await changes_[shop].run<void>(
      [this, shop, document, cloudLines, alive, pushBack, now = services_.clock.now()]() -> Future<void> {
        StockCountDraft stored = readLocal(shop);
        const bool large = std::max(cloudLines, stored.size()) >= kLinesOffLoop;
        const std::shared_ptr<PulledDraft> pulled = co_await offLoopWhen(
            large, services_.scheduler, [document, stored = std::move(stored), marks = marksOf(shop), now] {
              return pulledDraft(*document, stored, marks, now);
            });
        if (alive.expired()) co_return;
        *pushBack = pulled->pushBack;
        co_await writeMarks(shop, std::move(pulled->marks)).onError([this](std::exception_ptr error) {
          services_.logger.debug("stock count draft save failed: " + errorText(error));
        });
        if (!pulled->changed) co_return;
        co_await writeLocal(shop, std::move(pulled->merged)).onError([this](std::exception_ptr error) {
          services_.logger.debug("stock count draft save failed: " + errorText(error));
        });
      });
  if (*pushBack && !alive.expired()) co_await pushToCloud(shop);
}

Future<ShopCloudSyncResult> ShopStockCountDraftStore::pullFromCloud(std::string storeId) {
  const std::string shop = ShopCloudSync::normalizeStoreId(storeId);
  if (shop.empty()) return Future<ShopCloudSyncResult>::value({false, "ไม่พบรหัสร้าน", 0});
  ShopMapPull callbacks;
  callbacks.apply = [this, shop](ShopDocRow cloud) { return applyCloud(shop, std::move(cloud)); };
  // Always holding "lines", so a missing document always gets the draft.
  callbacks.localMap = [this, shop] { return ShopDocRow(cloudDocument(shop)); };
  callbacks.pushLocal = [this, shop] { return pushToCloud(shop); };
  return sync_.pullMapDoc(kStockCountDraftDoc, shop, std::move(callbacks));
}

}  // namespace tamberlo
