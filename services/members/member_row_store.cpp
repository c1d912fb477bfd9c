/*
 * Stores members and their point and credit events as separate preference values, and reads them
 * back into models. Keys are built from the kind, the normalised shop code and the id, and
 * decoding checks a row against the key it was found under. Writes pass through the deletion
 * fence, with removals handed to the commit function through a shared list.
 */
#include "services/members/member_row_store.hpp"

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_exception.hpp"
#include "platform/time/clock.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

namespace {

using Json = nlohmann::ordered_json;

Json parsedObject(const std::string& text) {
  // Parsing runs without exceptions: broken text gives a discarded value, which is no object and
  // so becomes null like other non-object JSON.
  Json row = Json::parse(text, nullptr, false);
  return row.is_object() ? row : Json();
}

// A numeric id or shop code is used as its JSON text, so 7 and "7" lead to the same key.
std::string memberRowFieldText(const Json& value) {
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

// The shop code is normalised but the id is used as it is. Changing either would leave stored rows
// under keys that decoding no longer accepts.
std::string MemberRowStore::keyFor(MemberRowKind kind, std::string_view storeId, std::string_view id) {
  std::string key(prefixOf(kind));
  key += normalizePhone(storeId);
  key += '_';
  key += id;
  return key;
}

std::optional<std::string> MemberRowStore::keyOfRow(MemberRowKind kind, const Json& row) {
  if (!row.is_object()) return std::nullopt;
  const std::string storeId = memberRowFieldText(row.value("storeId", Json()));
  const std::string id = memberRowFieldText(row.value("id", Json()));
  if (normalizePhone(storeId).empty() || id.empty()) return std::nullopt;
  return keyFor(kind, storeId, id);
}

std::vector<MemberRowStore::DecodedMember> MemberRowStore::decodeMembers(const Texts& rows) {
  std::vector<DecodedMember> members;
  members.reserve(rows.size());
  for (const auto& [prefKey, text] : rows) {
    try {
      const Json row = parsedObject(text);
      // A row whose contents name another shop or id than its key is skipped. A row without a
      // usable key gives nullopt, which also differs from prefKey.
      if (row.is_null() || keyOfRow(MemberRowKind::Member, row) != prefKey) continue;
      Member member = Member::fromJson(row).withBarcode();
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
  // One fixed time serves the whole batch, so its rows are read against the same now.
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

// The template's body lives in this source file, so another event type needs its own instantiation
// here.
template std::vector<MemberPointsEvent> MemberRowStore::decodeEvents(MemberRowKind, const Texts&, DateTime);
template std::vector<MemberCreditEvent> MemberRowStore::decodeEvents(MemberRowKind, const Texts&, DateTime);

// The first commit takes the removals along.
CommitStrings MemberRowStore::committer(std::shared_ptr<std::vector<std::string>> removals) const {
  // The exchange empties the shared list on the first call, so later batches remove nothing and
  // write can tell whether the removals have gone out.
  return [&preferences = preferences_, &scheduler = scheduler_, removals](Texts batch) {
    return preferences.commitStrings(scheduler, std::move(batch), std::exchange(*removals, {}));
  };
}

Future<void> MemberRowStore::write(Texts rows, std::vector<std::string> removals, std::string failure) {
  auto left = std::make_shared<std::vector<std::string>>(std::move(removals));
  const CommitStrings commit = committer(left);
  if (!rows.empty()) {
    const std::vector<bool> refused = co_await deletionGuardedCommitStrings(fence_, commit, std::move(rows), failure);
    // One refused row fails the call before the commit of removals alone is tried.
    for (bool r : refused) {
      if (r) throw StateError(failure);
    }
  }
  // Every row was refused, or there were none: the removals go alone.
  if (!left->empty()) {
    // An empty batch still carries the removals, because the commit function takes them from the
    // shared list.
    const bool removed = co_await commit({});
    if (!removed) throw StateError(failure);
  }
}

Future<void> MemberRowStore::writeText(std::string key, std::string text, std::string failure) {
  const std::vector<bool> refused =
      co_await deletionGuardedCommitStrings(fence_, committer(std::make_shared<std::vector<std::string>>()),
                                            {{std::move(key), std::move(text)}}, std::move(failure));
  // There is one text, so the first flag is its answer. A refusal raises the deletion exception
  // here, whereas write raises StateError with the caller's message.
  if (refused.front()) throw AccountDeletionException("store_deleted");
}

}  // namespace tamberlo
