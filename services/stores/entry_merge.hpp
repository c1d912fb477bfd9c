#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tamberlo {

// What a revisioned entry store's kind says about its records.
struct EntryKind {
  // The entry field holding the record's JSON ("purchaseTax", "promotion").
  std::string recordField;
  // Throws when the record does not read as one of the kind.
  std::function<void(const nlohmann::ordered_json& record)> readRecord;
};

struct EntryMergeResult {
  // id -> entry.
  nlohmann::ordered_json entries = nlohmann::ordered_json::object();
  // Entries of this shop whose record does not read, as found, by id.
  nlohmann::ordered_json unreadable = nlohmann::ordered_json::object();
};

// Base entries, then overlay entries, each replacing an earlier one of the
// same id. An entry counts only when it is an object of the shop filed
// under its own id whose live record (also of the shop and id) reads; one
// whose record does not read is set aside in `unreadable` and the rest go
// on. Entries of other shops or under another key are dropped.
EntryMergeResult mergeEntries(const std::string& shop, const nlohmann::ordered_json& base,
                              const nlohmann::ordered_json& overlay, const EntryKind& kind);

}  // namespace tamberlo
