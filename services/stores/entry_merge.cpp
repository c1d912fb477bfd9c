/*
 * Merges two maps of entries into one, sorting out those that do not belong or do not read. judge
 * rates each entry by itself, and mergeEntries lets a later layer's kept or unreadable entry
 * replace the earlier one of the same id.
 */
#include "services/stores/entry_merge.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

bool textIs(const Json& object, const char* key, const std::string& expected) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() && it->get<std::string>() == expected;
}

enum class EntryState { dropped, unreadable, kept };

EntryState judge(const std::string& shop, const std::string& id, const Json& entry, const EntryKind& kind) {
  if (!entry.is_object() || !textIs(entry, "storeId", shop) || !textIs(entry, "id", id)) return EntryState::dropped;
  auto deleted = entry.find("deleted");
  // A deletion needs no record, so it is kept before the record checks; otherwise a removed id
  // would be dropped and could not override the live one.
  if (deleted != entry.end() && deleted->is_boolean() && deleted->get<bool>()) return EntryState::kept;
  auto record = entry.find(kind.recordField);
  if (record == entry.end() || !record->is_object() || !textIs(*record, "storeId", shop) ||
      !textIs(*record, "id", id)) {
    return EntryState::dropped;
  }
  try {
    kind.readRecord(*record);
  } catch (const std::exception&) {
    return EntryState::unreadable;
  }
  return EntryState::kept;
}

}  // namespace

EntryMergeResult mergeEntries(const std::string& shop, const Json& base, const Json& overlay, const EntryKind& kind) {
  EntryMergeResult result;
  for (const Json* layer : {&base, &overlay}) {
    if (!layer->is_object()) continue;
    for (const auto& [id, entry] : layer->items()) {
      switch (judge(shop, id, entry, kind)) {
        case EntryState::kept:
          result.entries[id] = entry;
          // An id sits in only one of the two objects. If the base entry reads and the overlay one
          // does not, the id ends in unreadable alone; a dropped overlay entry leaves the base one
          // in place.
          result.unreadable.erase(id);
          break;
        case EntryState::unreadable:
          result.unreadable[id] = entry;
          result.entries.erase(id);
          break;
        case EntryState::dropped:
          break;
      }
    }
  }
  return result;
}

}  // namespace tamberlo
