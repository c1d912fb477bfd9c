/*
 * Supplies the entry kind that describes promotion records and merges promotion entry maps with
 * it.
 */
#include "services/promo/promotion_entries.hpp"

#include "domain/models/promotions/promotion.hpp"

namespace tamberlo {

const EntryKind& promotionEntryKind() {
  // The parsed Promotion is discarded; what matters is whether fromJson accepts the record.
  static const EntryKind kind{.recordField = "promotion",
                              .readRecord = [](const nlohmann::ordered_json& record) { Promotion::fromJson(record); }};
  return kind;
}

EntryMergeResult mergePromotionEntries(const std::string& shop, const nlohmann::ordered_json& base,
                                       const nlohmann::ordered_json& overlay) {
  return mergeEntries(shop, base, overlay, promotionEntryKind());
}

}  // namespace tamberlo
