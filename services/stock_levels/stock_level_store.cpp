/*
 * Turns ledger levels into one preference row per product and reads them back at load. rowsFor
 * only builds the texts; the caller puts them in its own commit. load gathers a shop's rows
 * through a background scan or page by page, then both paths end in decode, which checks each row
 * against its key and joins the stock edit marks. Writing and reading depend on the same key form,
 * built by keyFor.
 */
#include "services/stock_levels/stock_level_store.hpp"

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/background.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

namespace {

using Json = nlohmann::ordered_json;

// Rows read per turn of the loop at start: a large shop's stay well inside a frame.
constexpr size_t kStockRowsPerPage = 2048;
const std::string kStockRowsReadFailed = "อ่านสต็อกในเครื่องไม่สำเร็จ";

// The closing '_' ends the shop code, so a scan for code 081 does not also pick up the rows of
// 0812.
std::string shopPrefix(std::string_view storeId) {
  std::string prefix(pref_keys::kStockLevelRowPrefix);
  prefix += normalizePhone(storeId);
  prefix += '_';
  return prefix;
}

}  // namespace

// rowsFor and decode pass a code that is already normalised, so normalising must leave such a code
// unchanged; otherwise rows would be filed under a prefix that load does not read.
std::string StockLevelStore::keyFor(std::string_view storeId, std::string_view productId) {
  return shopPrefix(storeId) + std::string(productId);
}

std::vector<std::string> StockLevelStore::keysFor(std::string_view storeId,
                                                  const std::vector<std::string>& productIds) {
  std::vector<std::string> keys;
  keys.reserve(productIds.size());
  for (const std::string& id : productIds) keys.push_back(keyFor(storeId, id));
  return keys;
}

StockLevelStore::Texts StockLevelStore::rowsFor(std::string_view storeId, const StockLedger::ChangedIds& changed,
                                                const StockLedger& ledger) const {
  const std::string code = normalizePhone(storeId);
  const std::string at = clock_.now().toUtc().toIso8601String();
  Texts rows;
  // Returns before a sequence number is taken, so an empty change uses none up.
  if (code.empty() || changed.empty()) return rows;
  // One number serves the whole batch. Without one the rows are still written, and
  // storedLevelStands then falls back to comparing times.
  const std::optional<int64_t> seq = nextStockWriteSequence(preferences_);
  rows.reserve(changed.size());
  for (const std::string& id : changed) {
    Json row = {{"storeId", code}, {"productId", id}, {"stock", ledger.of(id)}, {"at", at}};
    if (seq) row["seq"] = *seq;
    rows.emplace_back(keyFor(code, id), row.dump());
  }
  return rows;
}

Future<std::shared_ptr<const StoredStockLevels>> StockLevelStore::load(std::string storeId) const {
  using Levels = std::shared_ptr<const StoredStockLevels>;
  const std::string prefix = shopPrefix(storeId);
  // A shop code that normalises to nothing answers with no levels and reads no rows.
  if (normalizePhone(storeId).empty()) co_return std::make_shared<const StoredStockLevels>();
  // Read before any wait and passed on as text, so the worker decodes without touching the
  // preferences.
  std::string marks = preferences_.getString(stockEditMarksKey(storeId)).value_or("");
  std::vector<Preferences::TextScan> scans = preferences_.textScans(prefix, 0, 1);
  if (!scans.empty()) {
    Future<Levels> scanned =
        runInBackground(scheduler_, [scan = std::move(scans.front()), storeId, marks = std::move(marks)]() -> Levels {
          Texts rows;
          const bool read =
              scan([&rows](std::string_view key, std::string_view text) { rows.emplace_back(key, text); });
          // A failed scan fails the load, so that it can't pass for a shop with no stored levels.
          if (!read) throw StateError(kStockRowsReadFailed);
          return std::make_shared<const StoredStockLevels>(decode(storeId, rows, marks));
        });
    co_return co_await scanned;
  }
  auto rows = std::make_shared<Texts>();
  int64_t from = 0;
  // Only an empty page ends the loop, not a short one: 4,100 rows in full pages come as 2,048,
  // 2,048 and 4, then one more read finds nothing.
  for (;;) {
    Preferences::TextPage page = preferences_.stringsWithPrefix(prefix, from, kStockRowsPerPage);
    if (page.entries.empty()) break;
    for (auto& entry : page.entries) rows->push_back(std::move(entry));
    from = page.next;
    co_await nextLoopTurn(scheduler_);
  }
  // A page of rows or fewer, the demo shop's among them, is decoded here.
  if (rows->size() <= kStockRowsPerPage) {
    co_return std::make_shared<const StoredStockLevels>(decode(storeId, *rows, marks));
  }
  Future<Levels> decoded =
      runInBackground(scheduler_, [rows = std::move(rows), storeId, marks = std::move(marks)]() mutable -> Levels {
        auto levels = std::make_shared<const StoredStockLevels>(decode(storeId, *rows, marks));
        // Lets go of the row texts on the worker once they are decoded; the lambda is mutable for
        // this.
        rows.reset();
        return levels;
      });
  co_return co_await decoded;
}

StoredStockLevels StockLevelStore::decode(std::string_view storeId, const Texts& rows, std::string_view marks) {
  const std::string code = normalizePhone(storeId);
  const StockEditMarks edits = marks.empty() ? StockEditMarks() : decodeStockEditMarks(marks);
  StoredStockLevels levels;
  levels.reserve(rows.size());
  for (const auto& [prefKey, text] : rows) {
    // Parsing without exceptions turns broken text into a value that is not an object, so one bad
    // row is skipped and the rest still load.
    const Json row = Json::parse(text, nullptr, false);
    if (!row.is_object()) continue;
    const auto shop = row.find("storeId");
    const auto id = row.find("productId");
    const auto stock = row.find("stock");
    const auto at = row.find("at");
    if (shop == row.end() || id == row.end() || stock == row.end() || at == row.end()) continue;
    if (!shop->is_string() || *shop != code || !id->is_string() || !stock->is_number() || !at->is_string()) continue;
    const std::string& productId = id->get_ref<const std::string&>();
    // The key rebuilt from the row's contents must be the key it was found under, so a product's
    // level can come from only one key.
    if (productId.empty() || keyFor(code, productId) != prefKey) continue;
    const std::optional<DateTime> moment = DateTime::tryParse(at->get_ref<const std::string&>());
    if (!moment) continue;
    StoredStockLevel& level = levels[productId];
    // Assigned whole before the sequence and the mark are filled in, as the assignment would wipe
    // them.
    level = StoredStockLevel{.level = stock->get<double>(), .at = *moment};
    // Rows written before there were sequences have none.
    if (const auto seq = row.find("seq"); seq != row.end() && seq->is_number_integer()) level.seq = seq->get<int64_t>();
    if (const auto mark = edits.find(productId); mark != edits.end()) level.mark = mark->second;
  }
  return levels;
}

}  // namespace tamberlo
