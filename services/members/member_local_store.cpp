/*
 * Holds the shops' members and their points and credit events in memory, and stores them on the
 * device as one row each. A change goes into the held maps and is marked in `unsaved_`;
 * `persistLocalOnly` then takes the marked rows of the named shops as a snapshot and queues it on
 * the write tail. Hydration must come before local changes, as it loads the deletions and event
 * keys they are checked against. `version_` tells long copies and merges that the held rows moved
 * under them, while `revision_` tells them that a local change has overtaken them.
 */
#include "services/members/member_local_store.hpp"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <unordered_set>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "platform/async/background.hpp"
#include "platform/async/loop_slice.hpp"
#include "platform/async/off_loop.hpp"
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"
#include "services/members/member_merge_plan.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kNoShop = "ไม่พบรหัสร้าน";
constexpr const char* kLocalWriteFailed = "บันทึกข้อมูลสมาชิกในเครื่องไม่สำเร็จ";
// Rows read or encoded per turn; more than this goes to a worker thread.
constexpr size_t kRowsPerPage = 256;
// Events and members copied per turn for a push, a merge or the till's
// lists: a few milliseconds of the loop on a busy machine.
constexpr size_t kEventsPerTurn = 4000;
constexpr size_t kMembersPerTurn = 400;
// Member changes remembered for membersChangedSince.
constexpr size_t kMemberChangesKept = 256;

// Gives a null value for missing or empty text and a discarded one for malformed text. Neither is
// an object, so callers need only test `is_object()`.
Json parsed(const std::optional<std::string>& text) {
  if (!text || text->empty()) return Json();
  return Json::parse(*text, nullptr, false);
}

// By name (or phone) lower-cased, ties in the order given; each key made once.
void sortMembers(std::vector<Member>& members) {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(members.size());
  for (size_t i = 0; i < members.size(); ++i) keys.emplace_back(memberSortKey(members[i]), i);
  // Only the keys and their indexes are sorted here; the members are then moved once each into
  // their final place.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Member> sorted;
  sorted.reserve(members.size());
  for (const auto& key : keys) sorted.push_back(std::move(members[key.second]));
  members = std::move(sorted);
}

// Works on containers of pointers to events. Being stable, it leaves events of the same time in
// the order they were given.
template <class Events>
void sortNewestFirst(Events& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return b->createdAt.isBefore(a->createdAt); });
}

// The rows a member payload carries.
size_t payloadRows(const Json& payload) {
  // A list that is missing or not an array counts as no rows. `mergeOffLoop` adds this number to
  // the held rows to choose between the loop and a worker.
  size_t rows = 0;
  for (const char* key : {"members", "pointsHistory", "creditHistory"}) {
    auto list = payload.find(key);
    if (list != payload.end() && list->is_array()) rows += list->size();
  }
  return rows;
}

size_t rowsIn(const std::vector<MemberRowStore::Texts>& pages) {
  size_t rows = 0;
  for (const auto& page : pages) rows += page.size();
  return rows;
}

}  // namespace

// What one local write stores: the given shops' rows changed before the
// write was asked for, and their deletions entries as they were then.
struct MemberLocalStore::Snapshot {
  // Holds the shops without changed rows too, as their deletions entries are still written.
  std::set<std::string> shops;
  // A row without a value stands for a removal of its key.
  std::map<std::string, Unsaved> rows;  // by shop code
  Json deletions = Json::object();
};

MemberLocalStore::MemberLocalStore(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler,
                                   Clock& clock, Logger& logger, MemberWriteTail& tail)
    : preferences_(preferences),
      scheduler_(scheduler),
      clock_(clock),
      logger_(logger),
      tail_(tail),
      stored_(preferences, fence, scheduler),
      migration_(fence, scheduler, clock) {}

std::string MemberLocalStore::normalizeStoreId(std::string_view storeId) { return normalizePhone(storeId); }

// The counter in `changes_` serves only to signal; listeners are called without it and read the
// new state themselves.
Subscription MemberLocalStore::listen(std::function<void()> listener) {
  return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
}

void MemberLocalStore::notify() {
  changes_.update([](uint64_t n) { return n + 1; });
}

// Copies the members of all shops in a single turn, then sorts them.
std::vector<Member> MemberLocalStore::members() const {
  std::vector<Member> all;
  for (const auto& [code, rows] : rows_) {
    for (const auto& [id, member] : rows) all.push_back(member);
  }
  sortMembers(all);
  return all;
}

std::vector<Member> MemberLocalStore::forStore(std::string_view storeId) const {
  std::vector<Member> shop = heldFor(storeId);
  sortShopMembers(shop);
  return shop;
}

std::vector<Member> MemberLocalStore::heldFor(std::string_view storeId) const {
  const std::string code = normalizeStoreId(storeId);
  std::vector<Member> shop;
  auto found = rows_.find(code);
  // An empty code names no shop, so it gives an empty list even if rows were held under it.
  if (code.empty() || found == rows_.end()) return shop;
  shop.reserve(found->second.size());
  for (const auto& [id, member] : found->second) shop.push_back(member);
  return shop;
}

// Gives null, not an empty list, when anything held changed between two slices; a caller must tell
// the two apart. The version is read before the first slice, so a change at any point of the copy
// is noticed.
Future<std::shared_ptr<std::vector<Member>>> MemberLocalStore::heldInSlices(std::string storeId) {
  const uint64_t version = version_;
  // A copy let go (changed meanwhile, or by its taker) is freed off the loop.
  std::shared_ptr<std::vector<Member>> shop = freedOffLoop(scheduler_, std::vector<Member>{});
  const bool copied =
      co_await copyMembers(normalizeStoreId(storeId), *shop, [this, version] { return version_ != version; });
  co_return copied ? shop : nullptr;
}

// Compares normalized codes because a stored key may be written another way than the code. The
// pointer leads into `deletions_`, so it must not be kept past a change of it, such as a merge.
const Json* MemberLocalStore::deletionsFor(const std::string& code) const {
  for (const auto& [key, entry] : deletions_.items()) {
    if (normalizeStoreId(key) == code) return &entry;
  }
  return nullptr;
}

// A missing or malformed entry counts as nothing deleted. The answer is only meaningful once
// `loadDeletions` has run.
bool MemberLocalStore::isDeleted(const Member& member) const {
  const Json* entry = deletionsFor(normalizeStoreId(member.storeId));
  if (!entry || !entry->is_object()) return false;
  auto ids = entry->find("deletedMemberIds");
  if (ids == entry->end() || !ids->is_array()) return false;
  return std::any_of(ids->begin(), ids->end(), [&](const Json& id) { return id == member.id; });
}

// Changes memory only and marks nothing for writing, which suits rows just read from the store;
// `store` is the way to hold a member that must also be saved. The version goes up first, as the
// change is noted under the new one.
void MemberLocalStore::put(const Member& member) {
  ++version_;
  const std::string code = normalizeStoreId(member.storeId);
  rows_[code][member.id] = member;
  noteMemberChange(code, member.id);
}

void MemberLocalStore::noteMemberChange(const std::string& code, const std::string& id) {
  memberChanges_.push_back(MemberChange{.version = version_, .code = code, .id = id});
  if (memberChanges_.size() <= kMemberChangesKept) return;
  // Remembers how far back the list still answers. If the entry dropped has version 10, a question
  // about changes since 10 can be answered in full, while one since 9 cannot.
  changesKnownAfter_ = memberChanges_.front().version;
  memberChanges_.pop_front();
}

std::optional<std::vector<std::string>> MemberLocalStore::membersChangedSince(std::string_view storeId,
                                                                              uint64_t version) const {
  // No value means the changes are no longer all known, so the caller has to take the whole shop
  // again; an empty list means that no member of it changed.
  if (version < changesKnownAfter_) return std::nullopt;
  const std::string code = normalizeStoreId(storeId);
  std::vector<std::string> ids;
  // Walks from the newest change and stops at the first one not newer than asked, so the ids come
  // latest change first, each once. Ids of members removed by a merge are among them, and
  // `heldMember` gives null for those.
  for (auto change = memberChanges_.rbegin(); change != memberChanges_.rend() && change->version > version; ++change) {
    if (change->code == code && std::find(ids.begin(), ids.end(), change->id) == ids.end()) ids.push_back(change->id);
  }
  return ids;
}

// The pointer leads into the held map, and a merge may erase the member. Use it within the same
// turn or copy the member.
const Member* MemberLocalStore::heldMember(std::string_view storeId, const std::string& id) const {
  auto shop = rows_.find(normalizeStoreId(storeId));
  if (shop == rows_.end()) return nullptr;
  auto found = shop->second.find(id);
  return found == shop->second.end() ? nullptr : &found->second;
}

// A number written another way is still the same member: compare the phone
// codes, so a sign-up never becomes a second card of one person.
bool MemberLocalStore::holdJoinedMember(const std::string& code, const Member& member) {
  const MemberRows& held = rows_[code];
  // An empty phone code is left out of the comparison below, as it would match a held member whose
  // barcode is empty too.
  const std::string phoneCode = MemberBarcode::phoneCode(member.phone);
  const bool duplicate = held.contains(member.id) || std::any_of(held.begin(), held.end(), [&](const auto& entry) {
                           const Member& m = entry.second;
                           return m.phone == member.phone || (!phoneCode.empty() && m.barcode == phoneCode);
                         });
  // Holds the member and marks its row, but neither notifies nor writes; the sign-up reaches the
  // disk with the next `persistLocalOnly` of its shop.
  if (!duplicate) store(member.withBarcode());
  return !duplicate;
}

// Holds the member and marks its row for the next write of its shop. Nothing is on disk until
// `persistLocalOnly` has run.
void MemberLocalStore::store(const Member& member) {
  put(member);
  markRow(MemberRowKind::Member, member.storeId, member.id, member.toJson());
}

// Leaves one pending state per key: a later mark replaces an earlier one, so a row changed and
// then removed is only removed. No value for `row` means removal.
void MemberLocalStore::markRow(MemberRowKind kind, const std::string& storeId, const std::string& id,
                               std::optional<Json> row) {
  // Raised for events as well as members, so that a copy made in slices also notices a new event
  // and starts again.
  ++version_;
  unsaved_[normalizeStoreId(storeId)][MemberRowStore::keyFor(kind, storeId, id)] = std::move(row);
}

// The key set decides whether an event is new: a known one gives false and marks nothing, so the
// same event can come twice without harm. The event is not put into the history here; callers do
// that, and count it, only on true.
template <class Event>
bool MemberLocalStore::addEvent(MemberRowKind kind, const Event& event, std::optional<Json> row) {
  auto& keys = kind == MemberRowKind::Points ? pointKeys_ : creditKeys_;
  if (!keys.insert(MemberRowStore::keyFor(kind, event.storeId, event.id)).second) return false;
  markRow(kind, event.storeId, event.id, row ? std::move(row) : event.toJson());
  return true;
}

// ---- hydration ----

Future<void> MemberLocalStore::hydrate() {
  // The future is kept, so callers arriving during or after the load share one run of `doHydrate`.
  if (!hydration_) hydration_ = doHydrate();
  return *hydration_;
}

Future<void> MemberLocalStore::ensureHydrated() { return hydrated_ ? Future<void>::done() : hydrate(); }

void MemberLocalStore::loadDeletions() {
  const Json stored = parsed(preferences_.getString(pref_keys::kMemberDeletions));
  if (!stored.is_object()) return;
  for (const auto& [key, entry] : stored.items()) deletions_[key] = entry;
}

Future<void> MemberLocalStore::doHydrate() {
  try {
    // The deletions come first, because `loadMembers` asks `isDeleted` about each row it reads.
    loadDeletions();
    auto unmigrated = std::make_shared<MemberUnmigratedRows>();
    // Goes through the write queue so that the move works on reloaded preferences and in turn with
    // other writes. The list is shared because it must outlive a failed move.
    const Future<void> migration = queueLocalWrite(
        [this, unmigrated](Preferences& preferences) { return migration_.run(preferences, unmigrated); });
    try {
      co_await migration;
    } catch (const std::exception& e) {
      // The arrays stay; their rows are held and go with the next writes.
      logger_.debug(std::string("member rows not moved: ") + e.what());
    }
    // After a complete move these lists are empty. After a failed one they hold the rows still to
    // be stored, and loading holds those in memory and marks them for writing.
    const std::vector<std::string> barcodeKeys = co_await loadMembers(unmigrated->rows[MemberRowKind::Member]);
    if (!barcodeKeys.empty()) co_await normalizeStoredBarcodes(barcodeKeys);
    co_await loadHistory<MemberPointsEvent>(MemberRowKind::Points, unmigrated->rows[MemberRowKind::Points]);
    co_await loadHistory<MemberCreditEvent>(MemberRowKind::Credit, unmigrated->rows[MemberRowKind::Credit]);
  } catch (const std::exception& e) {
    logger_.debug(std::string("member hydrate stopped: ") + e.what());
  }
  // Set even when a step above failed, so callers waiting for hydration go on with whatever was
  // loaded.
  hydrated_ = true;
  notify();
}

// Reads every stored row of the kind: in one scan on a worker where the
// store allows it, else a page per turn. A page is found by reading rows in
// store order, so the first page of a kind stored after all the others
// (as the first start moves them) reads the whole file on the loop.
Future<std::shared_ptr<MemberLocalStore::Pages>> MemberLocalStore::readRows(MemberRowKind kind) {
  // Asks for a single scan over the kind's prefix. An empty list means the store offers none, and
  // the rows are then read page by page below.
  std::vector<Preferences::TextScan> scans = preferences_.textScans(MemberRowStore::prefixOf(kind), 0, 1);
  if (!scans.empty()) {
    std::shared_ptr<Pages> scanned = co_await runInBackground(
        scheduler_, [&scheduler = scheduler_, scan = std::move(scans.front())]() -> std::shared_ptr<Pages> {
          Pages pages(1);
          const bool read = scan([&rows = pages.front()](std::string_view key, std::string_view text) {
            rows.emplace_back(std::string(key), std::string(text));
          });
          // A scan that could not be read to its end gives null, and its partial rows are dropped
          // in favour of the paged read.
          return read ? freedOffLoop(scheduler, std::move(pages)) : nullptr;
        });
    if (scanned) co_return scanned;
  }
  auto read = std::make_shared<Pages>();
  int64_t cursor = 0;
  for (;;) {
    Preferences::TextPage page = stored_.readPage(kind, cursor, kRowsPerPage);
    if (page.entries.empty()) break;
    cursor = page.next;
    // A short page is the last one. With 600 rows the pages hold 256, 256 and 88, and the loop
    // ends there; with exactly 512 a third, empty read ends it.
    const bool full = page.entries.size() == kRowsPerPage;
    read->push_back(std::move(page.entries));
    if (!full) break;
    co_await nextLoopTurn(scheduler_);
  }
  co_return read;
}

Future<std::vector<std::string>> MemberLocalStore::loadMembers(MemberRowStore::Texts unmigrated) {
  std::shared_ptr<Pages> pages = co_await readRows(MemberRowKind::Member);
  // Both sources count together, since both are decoded in the same step: 200 stored rows and 57
  // unmoved ones already go to the worker.
  const bool large = rowsIn(*pages) + unmigrated.size() > kRowsPerPage;
  struct Decoded {
    std::vector<MemberRowStore::DecodedMember> stored;
    std::vector<MemberRowStore::DecodedMember> unmigrated;
  };
  const std::shared_ptr<Decoded> found =
      co_await offLoopWhen(large, scheduler_, [pages = std::move(pages), unmigrated = std::move(unmigrated)] {
        Decoded decoded{.unmigrated = MemberRowStore::decodeMembers(unmigrated)};
        for (const MemberRowStore::Texts& page : *pages) {
          std::ranges::move(MemberRowStore::decodeMembers(page), std::back_inserter(decoded.stored));
        }
        return decoded;
      });
  const Decoded& decoded = *found;
  std::vector<std::string> barcodeKeys;
  for (size_t i = 0; i < decoded.stored.size(); ++i) {
    // A page of members held per turn.
    if (i > 0 && i % kRowsPerPage == 0) co_await nextLoopTurn(scheduler_);
    const auto& [member, barcodeDiffers] = decoded.stored[i];
    if (isDeleted(member)) {
      // Merged away: the shop's next write drops the row.
      markRow(MemberRowKind::Member, member.storeId, member.id, std::nullopt);
      continue;
    }
    // Uses `put`, not `store`: the row was just read from disk and needs no writing. One with a
    // differing barcode is named for `normalizeStoredBarcodes` instead.
    put(member);
    if (barcodeDiffers) barcodeKeys.push_back(MemberRowStore::keyFor(MemberRowKind::Member, member.storeId, member.id));
  }
  for (const auto& [member, barcodeDiffers] : decoded.unmigrated) {
    const std::string code = normalizeStoreId(member.storeId);
    // Runs after the stored rows are held, so a stored row wins over the former array, and a
    // member merged away does not come back from it.
    if (isDeleted(member) || rows_[code].contains(member.id)) continue;
    store(member);
  }
  co_return barcodeKeys;
}

template <class Event>
Future<void> MemberLocalStore::loadHistory(MemberRowKind kind, MemberRowStore::Texts unmigrated) {
  std::shared_ptr<Pages> pages = co_await readRows(kind);
  const bool large = rowsIn(*pages) + unmigrated.size() > kRowsPerPage;
  struct Loaded {
    std::deque<std::shared_ptr<const Event>> events;
    std::unordered_set<std::string> keys;
    std::vector<Event> unstored;  // from the former array only
    EventBytes bytes;
  };
  // Captures the pages, the unmoved rows and the time by value, so the step can run on a worker
  // without touching the store's own fields.
  auto load = [kind, pages = std::move(pages), unmigrated = std::move(unmigrated), now = clock_.now()] {
    Loaded loaded;
    for (const MemberRowStore::Texts& page : *pages) {
      for (Event& e : MemberRowStore::decodeEvents<Event>(kind, page, now)) {
        loaded.keys.insert(MemberRowStore::keyFor(kind, e.storeId, e.id));
        loaded.events.push_back(std::make_shared<const Event>(std::move(e)));
      }
    }
    for (Event& e : MemberRowStore::decodeEvents<Event>(kind, unmigrated, now)) {
      // The keys hold only stored rows at this point, so an event found in both places is taken
      // once, from its row.
      if (loaded.keys.contains(MemberRowStore::keyFor(kind, e.storeId, e.id))) continue;
      loaded.unstored.push_back(e);
      loaded.events.push_back(std::make_shared<const Event>(std::move(e)));
    }
    sortNewestFirst(loaded.events);
    // Counts each event into its shop's total here, on the same thread as the decoding, so the
    // loop only has to take the finished counts.
    for (const auto& e : loaded.events) loaded.bytes[e->storeId].add(e->storeId, e->id);
    return loaded;
  };
  const std::shared_ptr<Loaded> found = co_await offLoopWhen(large, scheduler_, std::move(load));
  Loaded& loaded = *found;
  // The two histories have different types, so the choice is made at compile time.
  auto& history = [this]() -> History<Event>& {
    if constexpr (std::is_same_v<Event, MemberPointsEvent>)
      return points_;
    else
      return credit_;
  }();
  // From here to the end there is no wait, so nobody sees a new history beside old keys or byte
  // counts.
  ++version_;
  history = std::move(loaded.events);
  ++historyVersion_;
  ++historyReplacements_;
  (kind == MemberRowKind::Points ? pointBytes_ : creditBytes_) = std::move(loaded.bytes);
  (kind == MemberRowKind::Points ? pointKeys_ : creditKeys_) = std::move(loaded.keys);
  // Needs the loaded keys in place, as `addEvent` adds to them. These events are already in the
  // history and counted; this only marks their rows for the shop's next write.
  for (const Event& e : loaded.unstored) addEvent(kind, e);
}

// Rewrites the stored rows whose barcode is not the one their phone gives.
Future<void> MemberLocalStore::normalizeStoredBarcodes(std::vector<std::string> keys) {
  return queueLocalWrite([this, keys = std::move(keys)](Preferences& preferences) -> Future<void> {
    MemberRowStore::Texts rows;
    for (const std::string& key : keys) {
      // Reads the row again in its turn on the write queue, as another write may have changed or
      // removed it since it was decoded. A missing or already corrected row is skipped, and one
      // that cannot be decoded stays as it is.
      Json row = parsed(preferences.getString(key));
      if (!row.is_object()) continue;
      try {
        const std::string code = Member::fromJson(row).cardBarcode();
        if (row.value("barcode", Json()) == code) continue;
        row["barcode"] = code;
        rows.emplace_back(key, row.dump());
      } catch (const std::exception&) {
      }
    }
    if (rows.empty()) return Future<void>::done();
    return stored_.write(std::move(rows), {}, "บันทึกสมาชิกในเครื่องไม่สำเร็จ");
  });
}

// ---- local changes ----

Future<void> MemberLocalStore::storeMember(Member member, std::optional<MemberPointsEvent> pointsEvent,
                                           std::optional<MemberCreditEvent> creditEvent) {
  const std::string code = normalizeStoreId(member.storeId);
  if (code.empty()) throw StateError(kNoShop);
  // An event must name the same shop and member as the member saved with it. This is checked
  // before anything is held, so a mismatch changes nothing.
  const bool pointsMatch =
      !pointsEvent || (normalizeStoreId(pointsEvent->storeId) == code && pointsEvent->memberId == member.id);
  const bool creditMatch =
      !creditEvent || (normalizeStoreId(creditEvent->storeId) == code && creditEvent->memberId == member.id);
  if (!pointsMatch || !creditMatch) throw StateError("รายการสมาชิกไม่ตรงกับร้านหรือสมาชิกที่กำลังแก้ไข");
  co_await ensureHydrated();
  // Can only be asked after hydration, which loads the deletions.
  if (isDeleted(member)) throw StateError("สมาชิกนี้ถูกรวมรายการแล้ว กรุณาสแกนเบอร์สมาชิกอีกครั้ง");
  // Marks the member as not yet in the cloud and stamps it with the time of this change.
  store(member.withBarcode().copyWith({.cloudSynced = false, .updatedAt = clock_.now()}));
  // An event whose id is already known is not added or counted twice, while the member is stored
  // all the same.
  if (pointsEvent && addEvent(MemberRowKind::Points, *pointsEvent)) {
    points_.push_front(std::make_shared<const MemberPointsEvent>(*pointsEvent));
    countEvent(*pointsEvent);
    ++historyVersion_;
  }
  if (creditEvent && addEvent(MemberRowKind::Credit, *creditEvent)) {
    credit_.push_front(std::make_shared<const MemberCreditEvent>(*creditEvent));
    countEvent(*creditEvent);
    ++historyVersion_;
  }
  // Tells a merge or copy started with an earlier revision to give up. `applyMerge` raises
  // `version_` but not this, so taking cloud rows does not pass for a local change.
  ++revision_;
  // Listeners see the change before it is on disk. If the write fails, the change stays held and
  // its rows wait for the next write.
  notify();
  co_await persistLocalOnly({code});
}

Future<std::set<std::string>> MemberLocalStore::storeMembers(std::vector<Member> members,
                                                             std::vector<MemberPointsEvent> pointsEvents) {
  // The whole input is checked before any of it is held, so one row without a shop refuses the
  // import and leaves the store unchanged.
  for (const Member& member : members) {
    if (normalizeStoreId(member.storeId).empty()) throw StateError(kNoShop);
  }
  for (const MemberPointsEvent& event : pointsEvents) {
    if (normalizeStoreId(event.storeId).empty()) throw StateError(kNoShop);
  }
  co_await ensureHydrated();
  const DateTime now = clock_.now();
  // A whole file's members and events are stamped and encoded on a worker:
  // their rows take the loop too long.
  struct Encoded {
    std::vector<Member> members;
    std::vector<Json> memberRows;
    std::vector<MemberPointsEvent> events;
    std::vector<Json> eventRows;
  };
  const bool large = members.size() + pointsEvents.size() > kRowsPerPage;
  const std::shared_ptr<Encoded> encoded = co_await offLoopWhen(
      large, scheduler_, [members = std::move(members), events = std::move(pointsEvents), now]() mutable {
        Encoded out;
        out.memberRows.reserve(members.size());
        for (Member& member : members) {
          // Members of one import share the same `updatedAt`, read once on the loop.
          member = member.withBarcode().copyWith({.cloudSynced = false, .updatedAt = now});
          out.memberRows.push_back(member.toJson());
        }
        out.eventRows.reserve(events.size());
        for (const MemberPointsEvent& event : events) out.eventRows.push_back(event.toJson());
        out.members = std::move(members);
        out.events = std::move(events);
        return out;
      });
  std::set<std::string> touched;
  // Held a slice a turn: a whole file's members and their rows take the
  // loop past a frame.
  LoopSlice slice(scheduler_);
  for (size_t at = 0; at < encoded->members.size(); ++at) {
    if (slice.spent()) co_await slice.yield();
    const Member& member = encoded->members[at];
    // A member merged away is passed over here, where `storeMember` throws, so one such row does
    // not stop the rest of the import.
    if (isDeleted(member)) continue;
    put(member);
    markRow(MemberRowKind::Member, member.storeId, member.id, std::move(encoded->memberRows[at]));
    touched.insert(normalizeStoreId(member.storeId));
  }
  for (size_t at = 0; at < encoded->events.size(); ++at) {
    if (slice.spent()) co_await slice.yield();
    const MemberPointsEvent& event = encoded->events[at];
    // The row encoded on the worker is handed over, so the loop does not encode the event again.
    // An event already known is skipped and does not count its shop as touched.
    if (!addEvent(MemberRowKind::Points, event, std::move(encoded->eventRows[at]))) continue;
    points_.push_front(std::make_shared<const MemberPointsEvent>(event));
    countEvent(event);
    ++historyVersion_;
    touched.insert(normalizeStoreId(event.storeId));
  }
  ++revision_;
  notify();
  co_await persistLocalOnly(touched);
  // Names only the shops that took a member or a new event; an import with nothing new gives an
  // empty set.
  co_return touched;
}

Future<void> MemberLocalStore::persistLocalOnly(std::set<std::string> shops) {
  auto snapshot = std::make_shared<Snapshot>();
  for (const std::string& shop : shops) {
    const std::string code = normalizeStoreId(shop);
    // Checked for all shops before any row leaves `unsaved_`, so a refused call loses no pending
    // change.
    if (code.empty()) return Future<void>::failed(StateError(kNoShop));
    snapshot->shops.insert(code);
  }
  size_t rows = 0;
  for (const std::string& code : snapshot->shops) {
    // Takes the shop's pending rows out at once, in the caller's turn. A change made while this
    // write waits or runs starts a new set and is left to a later write.
    auto changed = unsaved_.extract(code);
    if (!changed) continue;
    rows += changed.mapped().size();
    snapshot->rows.emplace(code, std::move(changed.mapped()));
  }
  // A whole file's rows are freed on a worker once written: freeing their
  // JSON takes the loop past a frame.
  if (rows > kRowsPerPage) snapshot = freedOffLoop(scheduler_, std::move(*snapshot));
  for (const auto& [key, entry] : deletions_.items()) {
    if (snapshot->shops.contains(normalizeStoreId(key))) snapshot->deletions[key] = entry;
  }
  Future<void> written =
      queueLocalWrite([this, snapshot](Preferences& preferences) { return writeSnapshot(preferences, snapshot); });
  // Rows a failed write did not store go with the next one, unless changed
  // again meanwhile.
  written.onComplete([this, snapshot](const Future<void>& done) {
    if (!done.hasError()) return;
    for (auto& [code, rows] : snapshot->rows) {
      Unsaved& pending = unsaved_[code];
      // `insert` leaves a key that is already pending alone, so a newer change wins over the row
      // that failed. If row A failed and A was changed again meanwhile, the newer A is kept.
      for (auto& row : rows) pending.insert(std::move(row));
    }
  });
  return written;
}

Future<void> MemberLocalStore::writeSnapshot(Preferences& preferences, std::shared_ptr<Snapshot> snapshot) {
  const auto& shops = snapshot->shops;
  Json deletions = parsed(preferences.getString(pref_keys::kMemberDeletions));
  if (!deletions.is_object()) deletions = Json::object();
  Json keptDeletions = Json::object();
  for (const auto& [key, entry] : deletions.items()) {
    // Entries of other shops are kept as they are in the store, so this write replaces only those
    // of its own shops.
    if (!shops.contains(normalizeStoreId(key))) keptDeletions[key] = entry;
  }
  for (const auto& [key, entry] : snapshot->deletions.items()) keptDeletions[key] = entry;
  // Written before the rows: if the run ends in between, the rows of members merged away are still
  // stored, but `loadMembers` finds them deleted and marks them for removal.
  co_await stored_.writeText(std::string(pref_keys::kMemberDeletions), keptDeletions.dump(),
                             "บันทึกข้อมูลการรวมสมาชิกไม่สำเร็จ");

  size_t count = 0;
  for (const auto& [code, rows] : snapshot->rows) count += rows.size();
  // With no changed rows, the deletions were all there was to write.
  if (count == 0) co_return;
  struct Encoded {
    MemberRowStore::Texts rows;
    std::vector<std::string> removals;
  };
  const std::shared_ptr<Encoded> encoded = co_await offLoopWhen(count > kRowsPerPage, scheduler_, [snapshot] {
    Encoded out;
    for (const auto& [code, rows] : snapshot->rows) {
      for (const auto& [key, row] : rows) {
        if (row) {
          out.rows.emplace_back(key, row->dump());
        } else {
          out.removals.push_back(key);
        }
      }
    }
    return out;
  });
  co_await stored_.write(std::move(encoded->rows), std::move(encoded->removals), kLocalWriteFailed);
}

// Reloads the preferences when the write's turn comes, not when it is queued, so that it builds on
// what is stored by then.
Future<void> MemberLocalStore::queueLocalWrite(std::function<Future<void>(Preferences&)> write) {
  return tail_.chain().run<void>([this, write = std::move(write)] {
    preferences_.reload();
    return write(preferences_);
  });
}

// ---- copies and merges for the cloud ----

// The members are reached through pointers taken up front, which stay good
// while nothing changes: `stop` is asked after every turn.
Future<bool> MemberLocalStore::copyMembers(std::string code, std::vector<Member>& into,
                                           std::function<bool()> stop) const {
  // A shop without members copies nothing, waits for no turn and gives true without asking `stop`.
  std::vector<const Member*> held;
  if (auto shop = rows_.find(code); shop != rows_.end()) {
    held.reserve(shop->second.size());
    for (const auto& [id, member] : shop->second) held.push_back(&member);
  }
  into.reserve(held.size());
  for (size_t from = 0; from < held.size(); from += kMembersPerTurn) {
    const size_t end = std::min(held.size(), from + kMembersPerTurn);
    for (size_t i = from; i < end; ++i) into.push_back(*held[i]);
    co_await nextLoopTurn(scheduler_);
    // Must come before the next slice reads its pointers, as a change during the turn may have
    // erased a member. It is asked after the last slice too, so true means nothing changed up to
    // the end.
    if (stop()) co_return false;
  }
  co_return true;
}

// A slice of the history per turn.
template <class Event>
bool MemberLocalStore::copyEvents(const History<Event>& history, size_t from, size_t count,
                                  History<Event>& into) const {
  // Copies pointers to shared, constant events, not the events. With 9000 events and 4000 a turn,
  // the calls start at 0, 4000 and 8000, and the third gives true; an empty history gives true at
  // once. `from` must not lie past the end, so callers stop when the history changes between
  // slices.
  const size_t end = std::min(history.size(), from + count);
  into.insert(into.end(), history.begin() + static_cast<std::ptrdiff_t>(from),
              history.begin() + static_cast<std::ptrdiff_t>(end));
  return end == history.size();
}

MemberHeldRows MemberLocalStore::heldRows(const std::string& code) const {
  MemberHeldRows rows;
  if (auto shop = rows_.find(code); shop != rows_.end()) {
    for (const auto& [id, member] : shop->second) rows.members.push_back(member);
  }
  if (const Json* entry = deletionsFor(code)) rows.deletions = *entry;
  // The histories are handed over whole, with the events of all shops, and not only those of
  // `code`.
  rows.points = points_;
  rows.credit = credit_;
  rows.version = version_;
  return rows;
}

// Counts both histories in full, because they are copied in full whichever shop is asked for. For
// example, 100 members, 150 points and 10 credit events make 260, which is over the 256 row limit.
bool MemberLocalStore::largeShop(const std::string& code, size_t more) const {
  auto shop = rows_.find(code);
  return (shop == rows_.end() ? 0 : shop->second.size()) + points_.size() + credit_.size() + more > kRowsPerPage;
}

// The shop's rows copied a slice per turn; a change in between starts the
// copy again, and a local change after `revision` ends it (its own push
// follows).
Future<std::shared_ptr<MemberHeldRows>> MemberLocalStore::copyHeld(std::string code, std::optional<uint64_t> revision) {
  // Without a revision the copy is never overtaken and is repeated until one pass ends with no
  // change.
  const auto overtaken = [this, revision] { return revision && revision_ != *revision; };
  for (;;) {
    const uint64_t version = version_;
    // A copy let go here (overtaken or changed meanwhile) is freed off the loop.
    std::shared_ptr<MemberHeldRows> rows =
        largeShop(code, 0) ? freedOffLoop(scheduler_, MemberHeldRows{}) : std::make_shared<MemberHeldRows>();
    rows->version = version;
    if (const Json* entry = deletionsFor(code)) rows->deletions = *entry;
    const auto changed = [this, version] { return version_ != version; };
    bool stop = !co_await copyMembers(code, rows->members, [&] { return changed() || overtaken(); });
    bool done = false;
    for (size_t from = 0; !done && !stop; from += kEventsPerTurn) {
      done = copyEvents(points_, from, kEventsPerTurn, rows->points);
      co_await nextLoopTurn(scheduler_);
      stop = changed() || overtaken();
    }
    done = false;
    for (size_t from = 0; !done && !stop; from += kEventsPerTurn) {
      done = copyEvents(credit_, from, kEventsPerTurn, rows->credit);
      co_await nextLoopTurn(scheduler_);
      stop = changed() || overtaken();
    }
    // Asked before `changed()`: a local change raises the version as well, and it must end the
    // copy instead of starting it again.
    if (overtaken()) co_return nullptr;
    if (!changed()) co_return rows;
  }
}

// Copies and builds the payload in one turn, so its parts agree with each other, at the cost of
// holding the loop for a large shop.
Json MemberLocalStore::payloadForStore(std::string_view storeId) const {
  const std::string code = normalizeStoreId(storeId);
  return memberShopPayload(code, heldRows(code));
}

void MemberLocalStore::ensureShopFits(const std::string& code) const {
  // Adds up the totals kept while events are taken in, so the check does not have to encode the
  // history.
  size_t bytes = 0;
  for (const EventBytes* kind : {&pointBytes_, &creditBytes_}) {
    if (auto shop = kind->find(code); shop != kind->end()) bytes += shop->second.bytes();
  }
  ensureCloudPayloadBytesFit(bytes);
}

// To be called once for each event that enters a history outside `loadHistory`, which brings its
// own counts; a second call would count the event twice.
template <class Event>
void MemberLocalStore::countEvent(const Event& event) {
  EventBytes& bytes = std::is_same_v<Event, MemberPointsEvent> ? pointBytes_ : creditBytes_;
  bytes[event.storeId].add(event.storeId, event.id);
}

// Plans and applies in the same turn, so the plan fits the held rows. The result is marked for
// writing, but saving it and telling the listeners is left to the caller.
std::pair<int, bool> MemberLocalStore::mergeCloudPayload(const std::string& storeId, const Json& payload,
                                                         bool confirmed) {
  const std::string code = normalizeStoreId(storeId);
  MemberMergePlan plan = planMemberMerge(code, payload, heldRows(code), confirmed, clock_.now());
  return applyMerge(code, plan);
}

// A large shop is merged on a worker from a copy of its rows; the result
// is taken only when nothing changed meanwhile, else the merge runs again
// on the rows as they are then. A local change after `revision` drops it.
Future<std::optional<std::pair<int, bool>>> MemberLocalStore::mergeOffLoop(std::string code,
                                                                           std::shared_ptr<const Json> payload,
                                                                           bool confirmed,
                                                                           std::optional<uint64_t> revision) {
  const size_t remoteRows = payloadRows(*payload);
  for (;;) {
    if (revision && revision_ != *revision) co_return std::nullopt;
    // Asked again on each pass, as the shop may have grown or shrunk; a small one is merged right
    // here, with no copy to go stale.
    if (!largeShop(code, remoteRows)) co_return mergeCloudPayload(code, *payload, confirmed);
    std::shared_ptr<MemberHeldRows> held = co_await copyHeld(code, revision);
    if (!held) co_return std::nullopt;
    const uint64_t version = held->version;
    const std::shared_ptr<MemberMergePlan> plan = co_await runInBackground(
        scheduler_,
        [&scheduler = scheduler_, code, payload, held = std::move(held), confirmed, now = clock_.now()]() mutable {
          std::shared_ptr<MemberMergePlan> planned =
              freedOffLoop(scheduler, planMemberMerge(code, *payload, *held, confirmed, now));
          // Releases the copied rows on the worker; otherwise they would live on in the closure
          // and could be freed on the loop.
          held.reset();
          return planned;
        });
    // The revision is checked before the version, so a local change drops the merge, while any
    // other change sends it round the loop again with fresh rows.
    if (revision && revision_ != *revision) co_return std::nullopt;
    // The plan keeps the replaced histories, and a worker frees them.
    if (version_ == version) co_return applyMerge(code, *plan);
  }
}

std::pair<int, bool> MemberLocalStore::applyMerge(const std::string& code, MemberMergePlan& plan) {
  ++version_;
  // Removes the shop's entry under each way its key is written, so that the merged one below is
  // the only one `deletionsFor` can find.
  for (auto it = deletions_.begin(); it != deletions_.end();) {
    it = normalizeStoreId(it.key()) == code ? deletions_.erase(it) : std::next(it);
  }
  deletions_[code] = std::move(plan.deletions);
  MemberRows& held = rows_[code];
  for (const std::string& id : plan.removed) {
    // Comes before `noteMemberChange`, because it raises the version under which the removal is
    // noted.
    markRow(MemberRowKind::Member, code, id, std::nullopt);
    held.erase(id);
    noteMemberChange(code, id);
  }
  // `store` marks each member for writing and notes its change, so `membersChangedSince` reports
  // merged members like local ones.
  for (const Member& member : plan.stored) store(member);
  takeEvents(MemberRowKind::Points, points_, plan.points);
  takeEvents(MemberRowKind::Credit, credit_, plan.credit);
  return {plan.count, plan.lacking};
}

template <class Event>
void MemberLocalStore::takeEvents(MemberRowKind kind, History<Event>& history, MemberMergePlan::Events<Event>& merged) {
  auto& keys = kind == MemberRowKind::Points ? pointKeys_ : creditKeys_;
  for (auto& [event, row] : merged.added) {
    // Only an event whose key is new is marked, so a row already known is not written again.
    if (keys.insert(MemberRowStore::keyFor(kind, event->storeId, event->id)).second) {
      markRow(kind, event->storeId, event->id, std::move(row));
    }
    countEvent(*event);
  }
  // Swapped, not assigned: the old history moves into the plan and is freed with it, which for a
  // plan made on a worker happens off the loop.
  std::swap(history, merged.history);
  ++historyVersion_;
  // Raised only where a whole history is exchanged. Adding an event at the front raises
  // `historyVersion_` alone, so the two cases can be told apart.
  ++historyReplacements_;
}

}  // namespace tamberlo
