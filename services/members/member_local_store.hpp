#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/storage/account_deletion_local_fence.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/members/member_legacy_migration.hpp"
#include "services/members/member_merge_plan.hpp"
#include "services/members/member_payload_merge.hpp"
#include "services/members/member_row_store.hpp"
#include "services/members/member_write_tail.hpp"

namespace tamberlo {

// The members of every shop on this device with their points and credit
// histories, kept in memory and stored one row per member and per event (a
// write stores only the rows changed since the last one, so other writers'
// rows survive; the former arrays are moved into rows at hydration).
// Members the cloud has merged away are never held again. The cloud push
// and pull work on it through its copies and merges.
class MemberLocalStore {
 public:
  MemberLocalStore(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler, Clock& clock,
                   Logger& logger, MemberWriteTail& tail);
  MemberLocalStore(const MemberLocalStore&) = delete;
  MemberLocalStore& operator=(const MemberLocalStore&) = delete;

  static std::string normalizeStoreId(std::string_view storeId);

  // Loads the stored rows once; every call answers the same completion.
  // Never fails.
  Future<void> hydrate();
  bool hydrated() const { return hydrated_; }
  Future<void> ensureHydrated();

  // Every member of every shop, by name (or phone) lower-cased.
  std::vector<Member> members() const;
  std::vector<Member> forStore(std::string_view storeId) const;
  // The rows of forStore in no order (sortShopMembers orders them), for a
  // caller that sorts them elsewhere.
  std::vector<Member> heldFor(std::string_view storeId) const;
  // The same rows copied a slice per turn, for a large shop; null when the
  // store changed before the copy was done.
  Future<std::shared_ptr<std::vector<Member>>> heldInSlices(std::string storeId);
  // Newest first, every shop.
  // Events never change once held, so they are shared, not copied.
  template <class Event>
  using History = std::deque<std::shared_ptr<const Event>>;
  const History<MemberPointsEvent>& history() const { return points_; }
  const History<MemberCreditEvent>& creditHistory() const { return credit_; }
  // Moves whenever either history changes.
  uint64_t historyVersion() const { return historyVersion_; }
  // Moves when a history is replaced whole (loaded or merged); while it
  // stands, events are only added in front.
  uint64_t historyReplacements() const { return historyReplacements_; }
  // Moves with every change of the rows held, local or merged.
  uint64_t rowsVersion() const { return version_; }
  // The ids of the shop's members held or let go after `version` (of
  // rowsVersion); none when the store no longer knows that far back.
  std::optional<std::vector<std::string>> membersChangedSince(std::string_view storeId, uint64_t version) const;
  // The shop's member with that id, or null.
  const Member* heldMember(std::string_view storeId, const std::string& id) const;

  // Holds the member (and its events, each once) and stores it on the
  // device; fails when the device refused the write.
  Future<void> storeMember(Member member, std::optional<MemberPointsEvent> pointsEvent,
                           std::optional<MemberCreditEvent> creditEvent);
  // Many members and points events (in the order they happened) in one
  // write; answers the shops they touched.
  Future<std::set<std::string>> storeMembers(std::vector<Member> members, std::vector<MemberPointsEvent> pointsEvents);
  // Holds a sign-up unless the shop already has that person (the same id,
  // or the same phone however written); whether it was added.
  bool holdJoinedMember(const std::string& code, const Member& member);

  Subscription listen(std::function<void()> listener);
  void notify();

  // More rows than one turn should merge or encode, with `more` from elsewhere.
  bool largeShop(const std::string& code, size_t more = 0) const;

  // The shop's payload for the member document; empty when the shop has no
  // members and no events.
  nlohmann::ordered_json payloadForStore(std::string_view storeId) const;
  // Applies a merged payload; answers the number of the shop's members in
  // it and whether the cloud still lacks something of this till's.
  std::pair<int, bool> mergeCloudPayload(const std::string& storeId, const nlohmann::ordered_json& payload,
                                         bool confirmed = false);
  // A large shop is merged on a worker from a copy of its rows. Null when a
  // local change came after `revision`.
  Future<std::optional<std::pair<int, bool>>> mergeOffLoop(std::string code,
                                                           std::shared_ptr<const nlohmann::ordered_json> payload,
                                                           bool confirmed, std::optional<uint64_t> revision);
  // A copy of the shop's members and of the whole histories, taken a slice
  // per turn and as they stood at one moment; null when a local change came
  // after `revision`.
  Future<std::shared_ptr<MemberHeldRows>> copyHeld(std::string code, std::optional<uint64_t> revision);
  // Stores the rows of those shops changed so far; rows a failed write did
  // not store go with the next one.
  Future<void> persistLocalOnly(std::set<std::string> shops);

  // Moves with every local change a push must carry.
  uint64_t revision() const { return revision_; }
  void noteLocalChange() { ++revision_; }
  // Refuses, with the document guard's error, a shop whose events alone
  // would make any merged document too large to send.
  void ensureShopFits(const std::string& code) const;

 private:
  using MemberRows = std::unordered_map<std::string, Member>;
  using Json = nlohmann::ordered_json;
  // Rows changed since the last write, by key; none means the row goes.
  using Unsaved = std::map<std::string, std::optional<Json>>;
  struct Snapshot;

  Future<void> doHydrate();
  void loadDeletions();
  Future<std::vector<std::string>> loadMembers(MemberRowStore::Texts unmigrated);
  template <class Event>
  Future<void> loadHistory(MemberRowKind kind, MemberRowStore::Texts unmigrated);
  // Stored rows as read, a page each: one growing list would move every
  // row read so far on the loop each time it grows.
  using Pages = std::vector<MemberRowStore::Texts>;
  Future<std::shared_ptr<Pages>> readRows(MemberRowKind kind);
  Future<void> normalizeStoredBarcodes(std::vector<std::string> keys);
  bool isDeleted(const Member& member) const;
  const nlohmann::ordered_json* deletionsFor(const std::string& code) const;
  void put(const Member& member);
  void noteMemberChange(const std::string& code, const std::string& id);
  // Holds the member and marks its row for the next write.
  void store(const Member& member);
  // `row`: the event's row when already encoded.
  template <class Event>
  bool addEvent(MemberRowKind kind, const Event& event, std::optional<Json> row = std::nullopt);
  void markRow(MemberRowKind kind, const std::string& storeId, const std::string& id, std::optional<Json> row);
  Future<void> queueLocalWrite(std::function<Future<void>(Preferences&)> write);
  Future<void> writeSnapshot(Preferences& preferences, std::shared_ptr<Snapshot> snapshot);
  template <class Event>
  void countEvent(const Event& event);
  MemberHeldRows heldRows(const std::string& code) const;
  // Copies the shop's members into `into` a slice per turn, asking `stop`
  // after each; false when it said stop.
  Future<bool> copyMembers(std::string code, std::vector<Member>& into, std::function<bool()> stop) const;
  // Copies history[from, from + count); true at the end.
  template <class Event>
  bool copyEvents(const History<Event>& history, size_t from, size_t count, History<Event>& into) const;
  std::pair<int, bool> applyMerge(const std::string& code, MemberMergePlan& plan);
  template <class Event>
  void takeEvents(MemberRowKind kind, History<Event>& history, MemberMergePlan::Events<Event>& merged);

  Preferences& preferences_;
  Scheduler& scheduler_;
  Clock& clock_;
  Logger& logger_;
  MemberWriteTail& tail_;
  MemberRowStore stored_;
  MemberLegacyMigration migration_;

  std::map<std::string, MemberRows> rows_;  // by normalised shop code
  History<MemberPointsEvent> points_;
  History<MemberCreditEvent> credit_;
  // The row key of every event held, to add each event once.
  std::unordered_set<std::string> pointKeys_;
  std::unordered_set<std::string> creditKeys_;
  // The least bytes the events take in a merged payload, by the shop code
  // as the events write it.
  using EventBytes = std::map<std::string, MergedEventsBytesAtLeast, std::less<>>;
  EventBytes pointBytes_;
  EventBytes creditBytes_;
  std::map<std::string, Unsaved> unsaved_;  // by normalised shop code
  nlohmann::ordered_json deletions_ = nlohmann::ordered_json::object();
  uint64_t revision_ = 0;
  // Moves with every change of the rows held, local or merged.
  uint64_t version_ = 0;
  uint64_t historyVersion_ = 0;
  uint64_t historyReplacements_ = 0;
  // The latest member changes, oldest first; changes up to
  // `changesKnownAfter_` are no longer told apart.
  struct MemberChange {
    uint64_t version;
    std::string code;
    std::string id;
  };
  std::deque<MemberChange> memberChanges_;
  uint64_t changesKnownAfter_ = 0;
  bool hydrated_ = false;
  std::optional<Future<void>> hydration_;
  StateHolder<uint64_t> changes_{0};
};

}  // namespace tamberlo
