/*
 * Numbers the stock writes of this device and decides whether a stored level or a patch's stock
 * counts. Level rows and stock edit marks both carry a sequence number, and storedLevelStands
 * compares the two, using timestamps where the numbers can't settle it.
 */
#include "services/stock_levels/stock_write_order.hpp"

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

std::optional<int64_t> nextStockWriteSequence(Preferences& preferences) {
  const int64_t next = preferences.getInt(pref_keys::kStockWriteSequence).value_or(0) + 1;
  // The number is given out only if the raised counter was staged; otherwise the next call could
  // hand out the same one again.
  if (!preferences.stage(pref_keys::kStockWriteSequence, next)) return std::nullopt;
  return next;
}

std::string stockEditMarksKey(std::string_view storeId) {
  return std::string(pref_keys::kStockEditMarksPrefix) + normalizePhone(storeId);
}

StockEditMarks decodeStockEditMarks(std::string_view text) {
  StockEditMarks marks;
  const Json stored = Json::parse(text, nullptr, false);
  if (!stored.is_object()) return marks;
  for (const auto& [productId, mark] : stored.items()) {
    if (!mark.is_object()) continue;
    const auto seq = mark.find("seq");
    const auto updatedAt = mark.find("updatedAt");
    const auto stock = mark.find("stock");
    if (seq == mark.end() || !seq->is_number_integer() || updatedAt == mark.end() || !updatedAt->is_string() ||
        stock == mark.end() || !stock->is_number()) {
      continue;
    }
    marks[productId] = {seq->get<int64_t>(), updatedAt->get<std::string>(), stock->get<double>()};
  }
  return marks;
}

// Marks of products not in `edits` are kept, a product edited again gets its mark replaced, and
// unreadable stored text starts an empty set.
std::string withStockEditMarks(std::string_view stored, int64_t seq, const std::vector<StockEdit>& edits) {
  Json marks = Json::parse(stored, nullptr, false);
  if (!marks.is_object()) marks = Json::object();
  for (const StockEdit& edit : edits)
    marks[edit.productId] = {{"seq", seq}, {"updatedAt", edit.updatedAt}, {"stock", edit.stock}};
  return marks.dump();
}

bool storedLevelStands(const StoredStockLevel& stored, const std::optional<std::string>& patchStamp,
                       std::optional<double> patchStock) {
  // The numbers count only when the mark describes this very patch, by stamp and stock. A level at
  // 12 then stands over a mark at 9, whatever the clocks said.
  if (stored.seq && stored.mark && patchStamp && patchStock && stored.mark->updatedAt == *patchStamp &&
      stored.mark->stock == *patchStock) {
    return *stored.seq > stored.mark->seq;
  }
  if (!patchStamp) return true;
  const std::optional<DateTime> patchTime = DateTime::tryParse(*patchStamp);
  // An unreadable patch stamp leaves the stored level standing; at equal times the patch wins.
  return !patchTime || stored.at.isAfter(*patchTime);
}

}  // namespace tamberlo
