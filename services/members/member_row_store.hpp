#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/storage/account_deletion_local_fence.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

enum class MemberRowKind { Member, Points, Credit };

// The members and their histories as stored: one preference value per
// member and per event, the JSON text of its toJson under the kind's prefix,
// the normalised shop code and the id. Each row is a shop record of its own
// for the write fence and the deleted-shop clean-up.
class MemberRowStore {
 public:
  MemberRowStore(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler)
      : preferences_(preferences), fence_(fence), scheduler_(scheduler) {}

  static std::string_view prefixOf(MemberRowKind kind);
  // The array every shop's rows of the kind were kept in before.
  static std::string_view legacyKeyOf(MemberRowKind kind);
  static std::string keyFor(MemberRowKind kind, std::string_view storeId, std::string_view id);
  // The key a stored row belongs under, or nullopt when it names no shop.
  static std::optional<std::string> keyOfRow(MemberRowKind kind, const nlohmann::ordered_json& row);

  // The stored rows of the kind as texts, a page at a time, in store order
  // (see Preferences::stringsWithPrefix).
  Preferences::TextPage readPage(MemberRowKind kind, int64_t from, size_t limit) const {
    return preferences_.stringsWithPrefix(prefixOf(kind), from, limit);
  }

  // The rows that read as their kind filed under their very key. Touch
  // nothing shared, so a worker thread may run them.
  using Texts = std::vector<std::pair<std::string, std::string>>;
  struct DecodedMember {
    Member member;        // its barcode derived from the phone
    bool barcodeDiffers;  // the stored barcode is not the derived one
  };
  static std::vector<DecodedMember> decodeMembers(const Texts& rows);
  template <class Event>
  static std::vector<Event> decodeEvents(MemberRowKind kind, const Texts& rows, DateTime now);

  // Stores the rows and removes the keys in one commit, off the loop where
  // the storage syncs to disk; ends once that is durable. Fails with
  // StateError `failure` when the fence refuses a row or storage refuses
  // the write.
  Future<void> write(Texts rows, std::vector<std::string> removals, std::string failure);
  // Stores one text through the fence the same way; fails with StateError
  // `failure` when storage refuses it, as the fence does when it refuses it.
  Future<void> writeText(std::string key, std::string text, std::string failure);

 private:
  CommitStrings committer(std::shared_ptr<std::vector<std::string>> removals) const;

  Preferences& preferences_;
  AccountDeletionLocalFence& fence_;
  Scheduler& scheduler_;
};

}  // namespace tamberlo
