#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "services/stores/entry_merge.hpp"

namespace tamberlo {

// Promotion entries carry the rule's JSON under "promotion"; a live entry's
// rule must read as a Promotion.
const EntryKind& promotionEntryKind();

// The promotions' merge of entry maps: overlay over base, unreadable rules
// set aside.
EntryMergeResult mergePromotionEntries(const std::string& shop, const nlohmann::ordered_json& base,
                                       const nlohmann::ordered_json& overlay);

}  // namespace tamberlo
