/*
 * Works out which preference values must go or change when shops are deleted, without writing
 * anything itself. plan checks the scope, then planEntry picks a treatment for each value by its
 * key: remove it, filter it or leave it alone. The filters report "unchanged" as nullopt, so
 * untouched values stay out of the plan. Device bindings are added after the entries and the
 * receipt key is taken out last. Data that cannot be read throws, so no partial plan is returned.
 */
#include "core/storage/account_deletion_local_cleanup.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/pref_keys.hpp"
#include "core/shop_code.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/shop_keys.hpp"
#include "platform/codec/fast_json_read.hpp"

namespace tamberlo {

using nlohmann::ordered_json;

// Replaces an earlier decision for the same key in place, so a key is listed once and the last
// call wins.
void CleanupPlan::set(std::string key, std::optional<std::string> newText) {
  for (Entry& entry : entries_) {
    if (entry.key == key) {
      entry.newText = std::move(newText);
      return;
    }
  }
  entries_.push_back({std::move(key), std::move(newText)});
}

// Withdraws the plan's decision, which leaves the stored value as it is; it does not plan a
// removal.
void CleanupPlan::erase(std::string_view key) {
  std::erase_if(entries_, [key](const Entry& entry) { return entry.key == key; });
}

// The pointer leads into the vector, so a later set or erase can invalidate it.
const CleanupPlan::Entry* CleanupPlan::find(std::string_view key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.key == key; });
  return it == entries_.end() ? nullptr : &*it;
}

namespace {

using Scope = std::set<std::string>;

// Being noreturn lets decode and encode end in a call to it without a return value.
[[noreturn]] void unreadable() { throw AccountDeletionException("local_cleanup_data_unreadable"); }

ordered_json decode(const std::optional<std::string>& text) {
  if (!text) unreadable();
  try {
    return ordered_json::parse(*text);
  } catch (const ordered_json::exception&) {
    unreadable();
  }
}

std::string encode(const ordered_json& value) {
  // dump throws on text that is not valid UTF-8, which is reported under the same code as a failed
  // parse.
  try {
    return value.dump();
  } catch (const ordered_json::exception&) {
    unreadable();
  }
}

bool inScope(const Scope& scope, const std::string& code) { return scope.contains(code); }

// A row for which rowOwner finds no owner belongs to no scope and is therefore kept.
bool ownedByScope(const ordered_json& row, const Scope& scope) {
  const auto owner = shop_keys::rowOwner(row);
  return owner && inScope(scope, *owner);
}

// Drops the members named by a scope code; whether one was dropped.
bool dropScopeMembers(ordered_json& object, const Scope& scope) {
  bool dropped = false;
  // erase already returns the next position, so only a kept member advances the iterator. end() is
  // read anew on each turn because an erase moves it.
  for (auto it = object.begin(); it != object.end();) {
    if (inScope(scope, it.key())) {
      it = object.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  }
  return dropped;
}

bool isScopeCodeText(const ordered_json& value, const Scope& scope) {
  return value.is_string() && inScope(scope, value.get_ref<const std::string&>());
}

std::optional<std::string> filteredSharedList(const std::optional<std::string>& text, const Scope& scope) {
  ordered_json rows = decode(text);
  if (!rows.is_array()) unreadable();
  const size_t before = rows.size();
  rows.erase(
      std::remove_if(rows.begin(), rows.end(), [&](const ordered_json& row) { return ownedByScope(row, scope); }),
      rows.end());
  // An equal count means no row was dropped, and the stored text then stays exactly as it was.
  if (rows.size() == before) return std::nullopt;
  return encode(rows);
}

std::optional<std::string> filteredMemberDeletions(const std::optional<std::string>& text, const Scope& scope) {
  ordered_json deletions = decode(text);
  if (!deletions.is_object()) unreadable();
  if (!dropScopeMembers(deletions, scope)) return std::nullopt;
  return encode(deletions);
}

std::optional<std::string> filteredStaffPending(const std::optional<std::string>& text, const Scope& scope) {
  ordered_json pending = decode(text);
  if (!pending.is_object()) unreadable();
  for (const char* name : {"dirtyByStore", "deletedByStore"}) {
    // A part that is absent or of another shape is passed over; only the root has to be an object.
    auto part = pending.find(name);
    if (part != pending.end() && part->is_object()) dropScopeMembers(*part, scope);
  }
  auto known = pending.find("knownStores");
  if (known != pending.end() && known->is_array()) {
    known->erase(std::remove_if(known->begin(), known->end(),
                                [&](const ordered_json& code) { return isScopeCodeText(code, scope); }),
                 known->end());
  }
  auto deleted = pending.find("deleted");
  if (deleted != pending.end() && deleted->is_object()) {
    for (auto it = deleted->begin(); it != deleted->end();) {
      // Here the shop code is the member's value, not its name, so dropScopeMembers would not find
      // it.
      it = isScopeCodeText(*it, scope) ? deleted->erase(it) : std::next(it);
    }
  }
  std::string rewritten = encode(pending);
  // Comparing texts covers all four parts at once, and ordered_json keeps the member order so that
  // it can work. Text stored with spaces, such as {"a": 1}, is written back as {"a":1} and counts
  // as changed. Reading *text is fine because decode has already thrown for nullopt.
  if (rewritten == *text) return std::nullopt;
  return rewritten;
}

// A store keeps a hundred thousand of these: only the owner is read.
bool singleRecordInScope(const std::optional<std::string>& text, const Scope& scope) {
  if (!text) unreadable();
  const ordered_json owner = readJsonMembersFast(*text, {"storeId", "shopId"});
  if (owner.is_discarded()) unreadable();
  return ownedByScope(owner, scope);
}

// A legacy key is judged as its current twin and listed under its own name.
void planLegacyEntry(CleanupPlan& plan, const std::string& key, const std::optional<std::string>& value,
                     const Scope& scope, std::string_view actor) {
  // Runs the whole plan on a snapshot of this one entry. withCurrentPrefix must give a key without
  // the legacy prefix, or planEntry would return here without end.
  const std::string current = pref_keys::withCurrentPrefix(key);
  const CleanupPlan translated = AccountDeletionLocalCleanup::plan({{current, value}}, scope, actor);
  if (const auto* outcome = translated.find(current)) plan.set(key, outcome->newText);
}

void planEntry(CleanupPlan& plan, const std::string& key, const std::optional<std::string>& value, const Scope& scope,
               std::string_view actor) {
  if (key.starts_with(pref_keys::kLegacyPrefix)) {
    planLegacyEntry(plan, key, value, scope, actor);
    return;
  }
  // A key that names a shop is settled by its name alone, so its value is never parsed, even when
  // the shop is outside the scope.
  if (auto code = shop_keys::shopCodeNamedByKey(key)) {
    if (inScope(scope, *code)) plan.set(key, std::nullopt);
    return;
  }
  std::optional<std::string> rewritten;
  if (shop_keys::isSharedListKey(key)) {
    rewritten = filteredSharedList(value, scope);
  } else if (key == pref_keys::kMemberDeletions) {
    rewritten = filteredMemberDeletions(value, scope);
  } else if (key == pref_keys::kStaffPending) {
    rewritten = filteredStaffPending(value, scope);
  } else if (shop_keys::isSingleRecordKey(key)) {
    // A single record has one owner, so it is removed whole instead of being filtered.
    if (singleRecordInScope(value, scope)) plan.set(key, std::nullopt);
    return;
  }
  // From a filter nullopt means "unchanged", but to set it means "remove", so it must not be
  // passed on.
  if (rewritten) plan.set(key, std::move(rewritten));
}

const std::optional<std::string>* lookUp(const PreferenceSnapshot& values, std::string_view key) {
  auto it = std::find_if(values.begin(), values.end(), [key](const auto& entry) { return entry.first == key; });
  return it == values.end() ? nullptr : &it->second;
}

bool boundToScope(const PreferenceSnapshot& values, std::string_view key, const Scope& scope) {
  const auto* value = lookUp(values, key);
  // Two absences are told apart here: a null pointer for a missing key, and an empty optional for
  // a value that is not text.
  return value && *value && inScope(scope, **value);
}

// Device bindings to a deleted shop go, the delivery map with its owner.
void planDeviceBindings(CleanupPlan& plan, const PreferenceSnapshot& values, const Scope& scope) {
  if (boundToScope(values, pref_keys::kTillClaimedStore, scope)) {
    plan.set(std::string(pref_keys::kTillClaimedStore), std::nullopt);
  }
  if (boundToScope(values, pref_keys::kDeliveryMapOwner, scope)) {
    plan.set(std::string(pref_keys::kDeliveryMapOwner), std::nullopt);
    // The map goes on its owner's evidence alone, and is listed even if the snapshot does not hold
    // it.
    plan.set(std::string(pref_keys::kDeliveryMap), std::nullopt);
  }
}

}  // namespace

CleanupPlan AccountDeletionLocalCleanup::plan(const PreferenceSnapshot& values, const std::set<std::string>& storeIds,
                                              std::string_view actor) {
  // Checked before any value is read. An empty set of ids passes, since all_of holds for it;
  // nothing is then in scope, yet a malformed shared value still throws.
  if (actor.empty() || !std::all_of(storeIds.begin(), storeIds.end(), [](const auto& id) { return isShopCode(id); })) {
    throw AccountDeletionException("invalid_local_cleanup_scope");
  }
  CleanupPlan result;
  for (const auto& [key, value] : values) planEntry(result, key, value, storeIds, actor);
  planDeviceBindings(result, values, storeIds);
  // Has to come last, so that the receipt stays on the device whatever the earlier steps decided
  // about it.
  result.erase(pref_keys::kAccountDeletionReceipt);
  return result;
}

}  // namespace tamberlo
