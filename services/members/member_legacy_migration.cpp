#include "services/members/member_legacy_migration.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/shell_errors.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "platform/async/off_loop.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kMigrationWriteFailed = "บันทึกข้อมูลสมาชิกในเครื่องไม่สำเร็จ";
// An array longer than this is split on a worker thread.
constexpr size_t kMigrationLargeText = 64 * 1024;
// Former array rows moved per turn.
constexpr size_t kMigrationRowsPerTurn = 200;

// A former array split into the rows it names and the elements that name
// none (kept in the array, so nothing is lost).
struct LegacyMemberSplit {
  bool isArray = false;
  MemberRowStore::Texts rows;  // by key, a later element replacing an earlier one in its place
  std::vector<std::string> kept;
};

LegacyMemberSplit splitLegacyMembers(MemberRowKind kind, const std::string& text, DateTime now) {
  LegacyMemberSplit split;
  Json list = Json::parse(text, nullptr, false);
  if (!list.is_array()) return split;
  split.isArray = true;
  const FixedClock clock(now);
  std::unordered_map<std::string, size_t> at;
  for (Json& element : list) {
    std::optional<std::string> key;
    try {
      if (kind == MemberRowKind::Member) {
        element["barcode"] = Member::fromJson(element).cardBarcode();
      } else if (kind == MemberRowKind::Points) {
        MemberPointsEvent::fromJson(element, clock);
      } else {
        MemberCreditEvent::fromJson(element, clock);
      }
      key = MemberRowStore::keyOfRow(kind, element);
    } catch (const std::exception&) {
    }
    if (!key) {
      split.kept.push_back(element.dump());
    } else if (auto found = at.find(*key); found != at.end()) {
      split.rows[found->second].second = element.dump();
    } else {
      at.emplace(*key, split.rows.size());
      split.rows.emplace_back(std::move(*key), element.dump());
    }
  }
  return split;
}

}  // namespace

// Moves each former array into rows: the rows first (a row already stored
// wins, as another writer or an interrupted run stored it), then the array
// goes, so a kill at any point loses and doubles nothing.
Future<void> MemberLegacyMigration::run(Preferences& preferences, std::shared_ptr<MemberUnmigratedRows> unmigrated) {
  const std::shared_ptr<MemberUnmigratedRows> taken = unmigrated;
  const DateTime now = clock_.now();
  std::map<MemberRowKind, std::vector<std::string>> kept;
  for (MemberRowKind kind : {MemberRowKind::Member, MemberRowKind::Points, MemberRowKind::Credit}) {
    // Shared, not copied: a former array can be tens of megabytes.
    std::shared_ptr<const std::string> text = preferences.getSharedString(MemberRowStore::legacyKeyOf(kind));
    if (!text || text->empty()) continue;
    const bool large = text->size() > kMigrationLargeText;
    const std::shared_ptr<LegacyMemberSplit> found = co_await offLoopWhen(
        large, scheduler_,
        [kind, text = std::move(text), now, storedKeys = preferences.keysWithPrefix(MemberRowStore::prefixOf(kind))] {
          LegacyMemberSplit split = splitLegacyMembers(kind, *text, now);
          const std::unordered_set<std::string> stored(storedKeys.begin(), storedKeys.end());
          std::erase_if(split.rows, [&](const auto& row) { return stored.contains(row.first); });
          return split;
        });
    LegacyMemberSplit& split = *found;
    if (!split.isArray) continue;
    taken->rows[kind] = std::move(split.rows);
    kept[kind] = std::move(split.kept);
  }
  // A file store commits on a worker thread, so a commit never holds the loop.
  const CommitStrings commit = [&preferences, &scheduler = scheduler_](MemberRowStore::Texts batch) {
    return preferences.commitStrings(scheduler, std::move(batch), {});
  };
  for (auto& [kind, elements] : kept) {
    // A slice of rows per turn. Rows of a shop fenced for deletion are not
    // moved: the fence would strip them from the array as well.
    const MemberRowStore::Texts& rows = taken->rows[kind];
    for (size_t from = 0; from < rows.size(); from += kMigrationRowsPerTurn) {
      const auto end = rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), from + kMigrationRowsPerTurn));
      co_await deletionGuardedCommitStrings(
          fence_, commit, MemberRowStore::Texts(rows.begin() + static_cast<std::ptrdiff_t>(from), end),
          kMigrationWriteFailed);
      co_await nextLoopTurn(scheduler_);
    }
    const std::string legacyKey(MemberRowStore::legacyKeyOf(kind));
    bool removed = false;
    if (elements.empty()) {
      removed = co_await preferences.commitStrings(scheduler_, {}, {legacyKey});
    } else {
      std::string array = "[";
      for (size_t i = 0; i < elements.size(); ++i) array += (i > 0 ? "," : "") + elements[i];
      array += "]";
      const std::vector<bool> refused =
          co_await deletionGuardedCommitStrings(fence_, commit, {{legacyKey, std::move(array)}}, kMigrationWriteFailed);
      removed = !refused.front();
    }
    if (!removed) throw StateError(kMigrationWriteFailed);
    // Moved: a worker frees the rows, as freeing them holds the loop.
    freedOffLoop(scheduler_, std::move(taken->rows[kind]));
    taken->rows.erase(kind);
  }
}

}  // namespace tamberlo
