/*
 * Maps member records to single preference rows and back: each row's key holds a kind prefix, the
 * shop's normalized phone code and the record id. Reading takes a set of key and text pairs,
 * parses each one and keeps it if the key rebuilt from its own content equals the key it was
 * stored under. Writing stores new rows before it removes old keys, so a failed store leaves the
 * old keys in place.
 */
#include "services/catalog/member_row_store.hpp"

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/shop_phone.hpp"

namespace tamberlo {

namespace {

using Json = nlohmann::ordered_json;

// Parsing runs without exceptions, so broken text, arrays and plain values all come back as null
// and callers need one test.
Json parsedObject(const std::string& text) {
  Json row = Json::parse(text, nullptr, false);
  return row.is_object() ? row : Json();
}

// Lets a numeric id serve in a key: 42 becomes "42", while null or a missing field becomes empty
// text.
std::string textOf(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.is_null() ? std::string() : value.dump();
}

}  // namespace

std::string_view MemberRowStore::prefixOf(MemberRowKind kind) {
  switch (kind) {
    case MemberRowKind::Member:
      return pref_keys::kMemberRowPrefix;
    case MemberRowKind::Points:
      return pref_keys::kMemberPointsRowPrefix;
    case MemberRowKind::Credit:
      return pref_keys::kMemberCreditRowPrefix;
  }
  return {};
}

std::string_view MemberRowStore::legacyKeyOf(MemberRowKind kind) {
  switch (kind) {
    case MemberRowKind::Member:
      return pref_keys::kMembers;
    case MemberRowKind::Points:
      return pref_keys::kMemberPointsHistory;
    case MemberRowKind::Credit:
      return pref_keys::kMemberCreditHistory;
  }
  return {};
}

std::string MemberRowStore::keyFor(MemberRowKind kind, std::string_view storeId, std::string_view id) {
  std::string key(prefixOf(kind));
  key += normalizePhone(storeId);
  key += '_';
  key += id;
  return key;
}

// Gives nothing when the shop has no phone code or the id is empty. An empty optional differs from
// every key, so the decoders skip such a row.
std::optional<std::string> MemberRowStore::keyOfRow(MemberRowKind kind, const Json& row) {
  if (!row.is_object()) return std::nullopt;
  const std::string storeId = textOf(row.value("storeId", Json()));
  const std::string id = textOf(row.value("id", Json()));
  if (normalizePhone(storeId).empty() || id.empty()) return std::nullopt;
  return keyFor(kind, storeId, id);
}

std::vector<MemberRowStore::DecodedMember> MemberRowStore::decodeMembers(const Texts& rows) {
  std::vector<DecodedMember> members;
  members.reserve(rows.size());
  for (const auto& [prefKey, text] : rows) {
    try {
      const Json row = parsedObject(text);
      if (row.is_null() || keyOfRow(MemberRowKind::Member, row) != prefKey) continue;
      Member member = Member::fromJson(row).withBarcode();
      // Tells the caller that the stored barcode is missing or differs from the computed one, so
      // the row can be written again.
      const bool differs = row.value("barcode", Json()) != member.barcode;
      members.push_back({std::move(member), differs});
    } catch (const std::exception&) {
      // An unreadable row is skipped; the next write of it replaces it.
    }
  }
  return members;
}

template <class Event>
std::vector<Event> MemberRowStore::decodeEvents(MemberRowKind kind, const Texts& rows, DateTime now) {
  // One fixed time serves the whole batch, so rows that take their time from the clock agree.
  const FixedClock clock(now);
  std::vector<Event> events;
  events.reserve(rows.size());
  for (const auto& [prefKey, text] : rows) {
    try {
      const Json row = parsedObject(text);
      if (row.is_null() || keyOfRow(kind, row) != prefKey) continue;
      events.push_back(Event::fromJson(row, clock));
    } catch (const std::exception&) {
    }
  }
  return events;
}

// The template body lives in this source file, so each event type used elsewhere needs its
// instantiation here.
template std::vector<MemberPointsEvent> MemberRowStore::decodeEvents(MemberRowKind, const Texts&, DateTime);
template std::vector<MemberCreditEvent> MemberRowStore::decodeEvents(MemberRowKind, const Texts&, DateTime);

Future<void> MemberRowStore::write(Texts rows, std::vector<std::string> removals, std::string failure) {
  if (!rows.empty()) {
    const std::vector<bool> refused =
        co_await deletionGuardedSetStrings(fence_, preferences_, std::move(rows), failure);
    // One true entry fails the whole write before any key is removed.
    for (bool r : refused) {
      if (r) throw StateError(failure);
    }
  }
  for (const std::string& key : removals) {
    // A key that is already gone counts as removed, so the same removals can be asked for twice.
    if (preferences_.containsKey(key) && !preferences_.remove(key)) throw StateError(failure);
  }
}

}  // namespace tamberlo
