/*
 * Keeps the members of each shop with their points and credit events in memory, saves them on the
 * device and reconciles them with the cloud. A local change updates memory, notifies listeners,
 * queues a local write of that shop's rows and then pushes the shop. Pushes and pulls both pass
 * the cloud's answer through mergeCloudPayload, which updates the same maps and lists and is
 * followed by another local write. Shops are compared by normalized phone code throughout. The
 * revision counter lets a push notice changes made while it waited, and hydration has to finish
 * before changes are applied.
 */
#include "services/catalog/member_store.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/member_barcode.hpp"
#include "domain/models/record_text.hpp"
#include "services/auth/shop_phone.hpp"
#include "services/catalog/member_payload_fingerprint.hpp"
#include "services/catalog/member_payload_merge.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kNoShop = "ไม่พบรหัสร้าน";

// Missing or empty text gives null and broken text gives a discarded value. Neither is an array or
// an object, so the type checks of the callers cover both.
Json parsed(const std::optional<std::string>& text) {
  if (!text || text->empty()) return Json();
  return Json::parse(*text, nullptr, false);
}

std::string storeIdOf(const Json& row) {
  auto found = row.find("storeId");
  return found != row.end() && found->is_string() ? found->get<std::string>() : "";
}

// A member without a name sorts by phone, among the names.
std::string sortKey(const Member& m) { return asciiLowerCase(m.name ? *m.name : m.phone); }

void sortMembers(std::vector<Member>& members) {
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return sortKey(a) < sortKey(b); });
}

// The sort is stable, so events with equal times keep the order they had.
template <class Event>
void sortNewestFirst(std::vector<Event>& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return b.createdAt.isBefore(a.createdAt); });
}

// An event id counts as held within its own shop; the same id in another shop does not match.
template <class Event>
bool holdsEvent(const std::vector<Event>& events, const std::string& code, const std::string& id) {
  return std::any_of(events.begin(), events.end(), [&](const Event& e) {
    return e.id == id && normalizePhone(e.storeId) == code;
  });
}

// The set must hold normalized codes, since each event's shop is normalized before the lookup.
template <class Event>
Json eventsOf(const std::vector<Event>& events, const std::set<std::string>& shops) {
  Json rows = Json::array();
  for (const Event& e : events) {
    if (shops.contains(normalizePhone(e.storeId))) rows.push_back(e.toJson());
  }
  return rows;
}

// The stored array with the given shops' rows replaced by `rows`.
Json replacedRows(const Json& stored, const std::set<std::string>& shops, const Json& rows) {
  // Other shops' rows come first in their stored order, then the new ones. With stored rows A1,
  // B1, A2 and new rows A1, A3 for shop A, the result is B1, A1, A3. Stored elements that are not
  // objects are dropped.
  Json out = Json::array();
  if (stored.is_array()) {
    for (const Json& element : stored) {
      if (element.is_object() && !shops.contains(normalizePhone(storeIdOf(element)))) out.push_back(element);
    }
  }
  for (const Json& row : rows) out.push_back(row);
  return out;
}

}  // namespace

// What one local write stores: the given shops' rows as they were when the
// write was asked for.
struct MemberStore::Snapshot {
  std::set<std::string> shops;
  Json members = Json::array();
  Json points;
  Json credit;
  Json deletions = Json::object();
};

MemberStore::MemberStore(Preferences& preferences, AccountDeletionLocalFence& fence, Clock& clock, Logger& logger,
                         MemberCloudOperations cloud, CloudErrorMessage cloudErrorMessage, MemberWriteTail& tail)
    : preferences_(preferences),
      fence_(fence),
      clock_(clock),
      logger_(logger),
      cloud_(std::move(cloud)),
      cloudErrorMessage_(std::move(cloudErrorMessage)),
      tail_(tail) {}

std::string MemberStore::normalizeStoreId(std::string_view storeId) { return normalizePhone(storeId); }

Subscription MemberStore::listen(std::function<void()> listener) {
  return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
}

// The value is a counter, so each call publishes a new number even when the lists look the same.
void MemberStore::notify() { changes_.update([](uint64_t n) { return n + 1; }); }

std::vector<Member> MemberStore::members() const {
  std::vector<Member> all;
  for (const auto& [code, rows] : rows_) {
    for (const auto& [id, member] : rows) all.push_back(member);
  }
  sortMembers(all);
  return all;
}

std::vector<Member> MemberStore::forStore(std::string_view storeId) const {
  const std::string code = normalizeStoreId(storeId);
  std::vector<Member> shop;
  auto found = rows_.find(code);
  if (code.empty() || found == rows_.end()) return shop;
  shop.reserve(found->second.size());
  for (const auto& [id, member] : found->second) shop.push_back(member);
  // Ids first, so that equal names keep one order on every device.
  std::sort(shop.begin(), shop.end(), [](const Member& a, const Member& b) { return a.id < b.id; });
  sortMembers(shop);
  return shop;
}

// Stored keys may spell the shop's phone differently, hence the scan instead of a direct lookup.
// The pointer leads into deletions_ and must not be kept across a change to it.
const Json* MemberStore::deletionsFor(const std::string& code) const {
  for (const auto& [key, entry] : deletions_.items()) {
    if (normalizeStoreId(key) == code) return &entry;
  }
  return nullptr;
}

// A missing or malformed entry means that nothing is deleted for that shop.
bool MemberStore::isDeleted(const Member& member) const {
  const Json* entry = deletionsFor(normalizeStoreId(member.storeId));
  if (!entry || !entry->is_object()) return false;
  auto ids = entry->find("deletedMemberIds");
  if (ids == entry->end() || !ids->is_array()) return false;
  return std::any_of(ids->begin(), ids->end(), [&](const Json& id) { return id == member.id; });
}

void MemberStore::put(const Member& member) { rows_[normalizeStoreId(member.storeId)][member.id] = member; }

// ---- hydration ----

Future<void> MemberStore::hydrate() {
  // The first call starts the load and later calls get the same future, so the stored lists are
  // read into memory once.
  if (!hydration_) hydration_ = doHydrate();
  return *hydration_;
}

Future<void> MemberStore::ensureHydrated() { return hydrated_ ? Future<void>::done() : hydrate(); }

void MemberStore::loadDeletions() {
  const Json stored = parsed(preferences_.getString(pref_keys::kMemberDeletions));
  if (!stored.is_object()) return;
  for (const auto& [key, entry] : stored.items()) deletions_[key] = entry;
}

// Returns whether some kept row's stored barcode differs from the computed one, which makes
// doHydrate rewrite the stored list. Needs the deletions in memory, because rows listed there are
// left out.
bool MemberStore::loadMembers() {
  const Json stored = parsed(preferences_.getString(pref_keys::kMembers));
  bool barcodesDiffer = false;
  if (!stored.is_array()) return false;
  for (const Json& element : stored) {
    try {
      Member member = Member::fromJson(element).withBarcode();
      if (isDeleted(member)) continue;
      if (element.value("barcode", Json()) != member.barcode) barcodesDiffer = true;
      put(member);
    } catch (const std::exception&) {
      // An unreadable row is skipped; the next write of its shop replaces it.
    }
  }
  return barcodesDiffer;
}

template <class Event>
void MemberStore::loadHistory(std::string_view key, std::vector<Event>& into) {
  const Json stored = parsed(preferences_.getString(key));
  if (!stored.is_array()) return;
  for (const Json& element : stored) {
    try {
      into.push_back(Event::fromJson(element, clock_));
    } catch (const std::exception&) {
    }
  }
  sortNewestFirst(into);
}

Future<void> MemberStore::doHydrate() {
  // Deletions come first because loadMembers checks each row against them. An exception is logged
  // and the store still counts as hydrated, so waiting callers go on with what was loaded.
  try {
    loadDeletions();
    const bool rewriteBarcodes = loadMembers();
    if (rewriteBarcodes) co_await normalizeStoredBarcodes();
    loadHistory(pref_keys::kMemberPointsHistory, points_);
    loadHistory(pref_keys::kMemberCreditHistory, credit_);
  } catch (const std::exception& e) {
    logger_.debug(std::string("member hydrate stopped: ") + e.what());
  }
  hydrated_ = true;
  notify();
}

Future<void> MemberStore::normalizeStoredBarcodes() {
  // The list is read again inside the queued write, so writes queued earlier are kept. Only the
  // barcode field of the raw rows is changed; rows that cannot be decoded and fields the model
  // does not know stay as stored.
  return queueLocalWrite([this](Preferences& preferences) -> Future<void> {
    Json stored = parsed(preferences.getString(pref_keys::kMembers));
    if (!stored.is_array()) return Future<void>::done();
    bool changed = false;
    for (Json& element : stored) {
      if (!element.is_object()) continue;
      try {
        const std::string code = Member::fromJson(element).cardBarcode();
        if (element.value("barcode", Json()) == code) continue;
        element["barcode"] = code;
        changed = true;
      } catch (const std::exception&) {
      }
    }
    // Matching barcodes cost no write, for instance when an earlier write in the queue already
    // corrected them.
    if (!changed) return Future<void>::done();
    return deletionGuardedSetString(fence_, preferences, std::string(pref_keys::kMembers), stored.dump())
        .then([](bool written) {
          if (!written) throw StateError("บันทึกสมาชิกในเครื่องไม่สำเร็จ");
        });
  });
}

// ---- local changes ----

Future<void> MemberStore::upsertMember(Member member, std::optional<MemberPointsEvent> pointsEvent,
                                       std::optional<MemberCreditEvent> creditEvent) {
  // Both events must belong to the same shop and member as the record. This is checked before
  // anything changes, so a mismatch leaves memory and storage untouched.
  const std::string code = normalizeStoreId(member.storeId);
  if (code.empty()) throw StateError(kNoShop);
  const bool pointsMatch = !pointsEvent || (normalizeStoreId(pointsEvent->storeId) == code && pointsEvent->memberId == member.id);
  const bool creditMatch = !creditEvent || (normalizeStoreId(creditEvent->storeId) == code && creditEvent->memberId == member.id);
  if (!pointsMatch || !creditMatch) throw StateError("รายการสมาชิกไม่ตรงกับร้านหรือสมาชิกที่กำลังแก้ไข");
  co_await ensureHydrated();
  // Can be asked only after hydration, which loads the deletions. Without it a merged member could
  // come back under its old id.
  if (isDeleted(member)) throw StateError("สมาชิกนี้ถูกรวมรายการแล้ว กรุณาสแกนเบอร์สมาชิกอีกครั้ง");
  // The member stays marked as unsynced until mergeCloudPayload takes in an answer from the cloud
  // that covers it.
  put(member.withBarcode().copyWith({.cloudSynced = false, .updatedAt = clock_.now()}));
  // A repeated call with the same event id updates the member but does not add the event a second
  // time.
  if (pointsEvent && !holdsEvent(points_, code, pointsEvent->id)) points_.insert(points_.begin(), *pointsEvent);
  if (creditEvent && !holdsEvent(credit_, code, creditEvent->id)) credit_.insert(credit_.begin(), *creditEvent);
  ++revision_;
  notify();
  co_await persistAndPush(code);
}

Future<void> MemberStore::upsertMembers(std::vector<Member> members) {
  // All shops are checked before the first change, so one member without a shop refuses the whole
  // batch.
  for (const Member& member : members) {
    if (normalizeStoreId(member.storeId).empty()) throw StateError(kNoShop);
  }
  co_await ensureHydrated();
  const DateTime now = clock_.now();
  std::set<std::string> touched;
  for (const Member& member : members) {
    // Deleted members are passed over here, whereas upsertMember throws for them, so the rest of
    // the batch still goes through.
    if (isDeleted(member)) continue;
    put(member.withBarcode().copyWith({.cloudSynced = false, .updatedAt = now}));
    touched.insert(normalizeStoreId(member.storeId));
  }
  ++revision_;
  notify();
  // One local write covers all touched shops before the first push, so the whole batch is on the
  // device even if a push fails.
  co_await persistLocalOnly(touched);
  for (const std::string& code : touched) co_await pushStoreToCloud(code);
}

Future<void> MemberStore::persistAndPush(std::string storeId) {
  const std::string code = normalizeStoreId(storeId);
  if (code.empty()) throw StateError(kNoShop);
  // A push of this shop that is waiting for the cloud sees the new revision and drops its answer
  // instead of merging it over this change.
  ++revision_;
  co_await persistLocalOnly({code});
  co_await pushStoreToCloud(code);
}

Future<void> MemberStore::persistLocalOnly(std::set<std::string> shops) {
  // The rows are copied now, not when the queued write gets its turn, so the write stores the
  // state at the time of the call. The queued function shares ownership of the copy. An empty shop
  // code comes back as a failed future, not as a throw.
  auto snapshot = std::make_shared<Snapshot>();
  for (const std::string& shop : shops) {
    const std::string code = normalizeStoreId(shop);
    if (code.empty()) return Future<void>::failed(StateError(kNoShop));
    snapshot->shops.insert(code);
  }
  for (const std::string& code : snapshot->shops) {
    for (const Member& member : forStore(code)) snapshot->members.push_back(member.toJson());
  }
  snapshot->points = eventsOf(points_, snapshot->shops);
  snapshot->credit = eventsOf(credit_, snapshot->shops);
  for (const auto& [key, entry] : deletions_.items()) {
    if (snapshot->shops.contains(normalizeStoreId(key))) snapshot->deletions[key] = entry;
  }
  return queueLocalWrite(
      [this, snapshot](Preferences& preferences) { return writeSnapshot(preferences, snapshot); });
}

Future<void> MemberStore::writeSnapshot(Preferences& preferences, std::shared_ptr<Snapshot> snapshot) {
  const auto& shops = snapshot->shops;
  // Deletions are stored before the lists. If a later list write fails, the next hydration still
  // knows which members to leave out.
  Json deletions = parsed(preferences.getString(pref_keys::kMemberDeletions));
  if (!deletions.is_object()) deletions = Json::object();
  Json keptDeletions = Json::object();
  for (const auto& [key, entry] : deletions.items()) {
    // Other shops' entries are taken from storage and the given shops' entries from the snapshot
    // alone. This also clears old spellings of a shop's key.
    if (!shops.contains(normalizeStoreId(key))) keptDeletions[key] = entry;
  }
  for (const auto& [key, entry] : snapshot->deletions.items()) keptDeletions[key] = entry;
  const bool deletionsWritten = co_await deletionGuardedSetString(
      fence_, preferences, std::string(pref_keys::kMemberDeletions), keptDeletions.dump());
  if (!deletionsWritten) throw StateError("บันทึกข้อมูลการรวมสมาชิกไม่สำเร็จ");

  const std::pair<std::string_view, const Json*> lists[] = {
      {pref_keys::kMembers, &snapshot->members},
      {pref_keys::kMemberPointsHistory, &snapshot->points},
      {pref_keys::kMemberCreditHistory, &snapshot->credit},
  };
  for (const auto& [key, rows] : lists) {
    // Each list is read from storage right before it is replaced, so other shops' rows come from
    // the latest stored text and not from this store's memory.
    const Json stored = parsed(preferences.getString(key));
    const std::string text = replacedRows(stored, shops, *rows).dump();
    const bool written = co_await deletionGuardedSetString(fence_, preferences, std::string(key), text);
    if (!written) throw StateError("บันทึกข้อมูลสมาชิกในเครื่องไม่สำเร็จ");
  }
}

Future<void> MemberStore::queueLocalWrite(std::function<Future<void>(Preferences&)> write) {
  // Local writes run one after another. Each one reads stored lists, changes them and writes them
  // back, so two overlapping writes could lose one another's rows. The reload sits inside the
  // queue so that it also picks up what the previous write stored.
  return tail_.chain().run<void>([this, write = std::move(write)] {
    preferences_.reload();
    return write(preferences_);
  });
}

// ---- cloud ----

Json MemberStore::payloadForStore(std::string_view storeId) const {
  const std::string code = normalizeStoreId(storeId);
  const std::set<std::string> shops{code};
  Json members = Json::array();
  Json memberIds = Json::array();
  for (const Member& member : forStore(code)) {
    members.push_back(member.toJson());
    memberIds.push_back(member.id);
  }
  Json points = eventsOf(points_, shops);
  Json credit = eventsOf(credit_, shops);
  // A shop without members and events gives an empty object even if it has deletions, and runPush
  // then sends nothing.
  if (members.empty() && points.empty() && credit.empty()) return Json::object();
  Json payload;
  payload["members"] = std::move(members);
  payload["memberIds"] = std::move(memberIds);
  // The shop's deletion entry is spread into the payload at top level. The histories are set
  // afterwards, so an entry key of the same name cannot replace them.
  if (const Json* entry = deletionsFor(code); entry && entry->is_object()) {
    for (const auto& [key, value] : entry->items()) payload[key] = value;
  }
  payload["pointsHistory"] = std::move(points);
  payload["creditHistory"] = std::move(credit);
  return payload;
}

Future<void> MemberStore::pushStoreToCloud(std::string storeId, bool throwOnFailure) {
  const std::string code = normalizeStoreId(storeId);
  // A demo shop's data stays on the device.
  if (DemoShop::isDemo(code)) co_return;
  std::optional<Future<void>> previous;
  // Each push of a shop gets the one before it to wait for, so a shop's pushes reach the cloud in
  // the order they were asked for.
  if (auto running = pushes_.find(code); running != pushes_.end()) previous = running->second.run;
  const uint64_t id = ++nextPushId_;
  Future<void> push = runPush(code, previous);
  pushes_.insert_or_assign(code, InFlight{id, push});
  std::exception_ptr error;
  try {
    co_await push;
  } catch (...) {
    error = std::current_exception();
  }
  // Removes the entry only if it is still this push's own. If push 1 runs and push 2 has taken
  // over the entry, the end of push 1 leaves it there, so a push 3 still waits for push 2.
  if (auto entry = pushes_.find(code); entry != pushes_.end() && entry->second.id == id) pushes_.erase(entry);
  if (!error) co_return;
  // The failure is recorded even when the caller did not ask for the exception.
  lastSyncResult_ = failure(error);
  if (throwOnFailure) std::rethrow_exception(error);
}

Future<void> MemberStore::runPush(std::string code, std::optional<Future<void>> previous) {
  if (previous) {
    try {
      co_await *previous;
    } catch (...) {
      // Each push reports its own failure.
    }
  }
  // Built after the wait, so it includes changes made while the previous push was running.
  Json payload = payloadForStore(code);
  if (payload.empty()) co_return;
  // Taken together with the payload, with no wait between them, so a different value after the
  // push means that memory has moved on from what was sent.
  const uint64_t revision = revision_;
  const Json merged = co_await cloud_.push(code, std::move(payload));
  // A change made meanwhile has queued its own push behind this one.
  if (revision_ != revision) co_return;
  mergeCloudPayload(code, merged, true);
  co_await persistLocalOnly({code});
  notify();
}

std::pair<int, bool> MemberStore::mergeCloudPayload(const std::string& storeId, const Json& payload, bool confirmed) {
  const std::string code = normalizeStoreId(storeId);
  // The local payload is built before anything below changes memory. The merged result must hold
  // every key read here, since indexing a const object needs the key to exist.
  const Json merged = mergeMemberCloudPayload(code, payload, payloadForStore(code));

  // Drops every spelling of the shop's key, because deletionsFor returns the first match and an
  // old entry could hide the new one.
  for (auto it = deletions_.begin(); it != deletions_.end();) {
    it = normalizeStoreId(it.key()) == code ? deletions_.erase(it) : std::next(it);
  }
  deletions_[code] = Json{{"deletedMemberIds", merged["deletedMemberIds"]}, {"memberAliases", merged["memberAliases"]}};
  MemberRows& held = rows_[code];
  // Runs after the new deletions are in place, as isDeleted reads them. Members that the cloud
  // reports as merged disappear here.
  for (auto it = held.begin(); it != held.end();) it = isDeleted(it->second) ? held.erase(it) : std::next(it);

  // A difference means that this device adds something the given payload does not have, so a pull
  // has to push afterwards.
  const bool changed = memberPayloadFingerprint(merged) != memberPayloadFingerprint(payload);
  std::unordered_set<std::string> notedMembers;
  for (const Json& element : merged["members"]) {
    if (!element.is_object()) continue;
    try {
      Json row = element;
      // The shop's normalized code replaces whatever the row says, so all rows land under one key.
      row["storeId"] = code;
      Member member = Member::fromJson(row);
      if (member.id.empty()) continue;
      notedMembers.insert(member.id);
      auto current = held.find(member.id);
      // An unsynced local member keeps its mark after a pull as long as the merge still differs
      // from the cloud's data. It counts as synced once a push confirms it or the merge equals
      // that data.
      const bool synced = confirmed || current == held.end() || current->second.cloudSynced;
      member.cloudSynced = synced || !changed;
      held[member.id] = std::move(member);
    } catch (const std::exception&) {
    }
  }

  bool lacking = changed;
  // Adds the events of the list that this shop does not hold yet. With e1 and e2 held and e2 and
  // e3 in the list, the shop ends with e1, e2 and e3. As the list does not name e1, lacking
  // becomes true. For an id on both sides the held copy stays.
  auto applyEvents = [&](auto& history, const Json& list) {
    using Event = typename std::decay_t<decltype(history)>::value_type;
    if (!list.is_array()) return;
    std::vector<Event> shopEvents;
    std::unordered_set<std::string> heldIds;
    std::vector<Event> others;
    for (Event& e : history) {
      if (normalizeStoreId(e.storeId) == code) {
        // The id is copied before the event is moved away. The history holds moved-from events
        // until it is replaced at the end.
        heldIds.insert(e.id);
        shopEvents.push_back(std::move(e));
      } else {
        others.push_back(std::move(e));
      }
    }
    std::unordered_set<std::string> noted;
    for (const Json& element : list) {
      if (!element.is_object()) continue;
      try {
        Json row = element;
        row["storeId"] = code;
        Event event = Event::fromJson(row, clock_);
        if (!event.id.empty()) noted.insert(event.id);
        if (heldIds.insert(event.id).second) shopEvents.push_back(std::move(event));
      } catch (const std::exception&) {
      }
    }
    for (const Event& e : shopEvents) {
      if (!noted.contains(e.id)) lacking = true;
    }
    others.insert(others.end(), std::make_move_iterator(shopEvents.begin()), std::make_move_iterator(shopEvents.end()));
    sortNewestFirst(others);
    history = std::move(others);
  };
  applyEvents(points_, merged["pointsHistory"]);
  applyEvents(credit_, merged["creditHistory"]);
  // Held members that the merged list does not name are kept, and they make the caller push.
  for (const auto& [id, member] : held) {
    if (!notedMembers.contains(id)) lacking = true;
  }
  return {static_cast<int>(notedMembers.size()), lacking};
}

MemberSyncResult MemberStore::failure(std::exception_ptr error) const {
  return MemberSyncResult{.ok = false, .message = cloudErrorMessage_(error), .count = 0};
}

Future<MemberSyncResult> MemberStore::pullFromCloud(std::string storeId) {
  const std::string code = normalizeStoreId(storeId);
  // A second request for the same shop joins the running pull and gets its result.
  if (auto running = pulls_.find(code); running != pulls_.end()) return running->second;
  Future<MemberSyncResult> pull = doPull(code);
  // A pull that is already done is not registered, so pulls_ holds running ones and the completion
  // callback removes each.
  if (pull.isDone()) return pull;
  pulls_.insert_or_assign(code, pull);
  pull.onComplete([this, code](const Future<MemberSyncResult>&) { pulls_.erase(code); });
  return pull;
}

Future<MemberSyncResult> MemberStore::doPull(std::string storeId) {
  co_await ensureHydrated();
  const std::string code = normalizeStoreId(storeId);
  MemberSyncResult result;
  if (DemoShop::isDemo(code)) {
    result = {.ok = true, .message = "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์"};
  } else if (code.empty()) {
    result = {.ok = false, .message = kNoShop};
  } else {
    // From here on failures end up in the result, so callers read ok and message instead of
    // catching.
    std::exception_ptr error;
    try {
      const Json remote = co_await cloud_.pull(code);
      const auto [count, needsPush] = mergeCloudPayload(code, remote);
      // Listeners see the merged rows without waiting for the local write.
      notify();
      co_await persistLocalOnly({code});
      // Asks for the exception, so a pull whose follow-up push failed does not report success.
      if (needsPush) co_await pushStoreToCloud(code, true);
      result = {.ok = true, .count = count};
    } catch (...) {
      error = std::current_exception();
    }
    if (!error) {
      try {
        // Sign-ups are imported after the merge, so the duplicate check already knows the cloud's
        // members. With 40 members merged and 2 sign-ups added, the count is 42.
        result.count += co_await importPendingJoins(code);
      } catch (...) {
        error = std::current_exception();
      }
    }
    if (error) result = failure(error);
  }
  lastSyncResult_ = result;
  notify();
  co_return result;
}

Future<int> MemberStore::importPendingJoins(std::string storeId) {
  if (DemoShop::isDemo(storeId)) co_return 0;
  co_await ensureHydrated();
  const std::string code = normalizeStoreId(storeId);
  const std::vector<PendingMemberJoin> pending = co_await cloud_.pullPending(code);
  if (pending.empty()) co_return 0;
  int added = 0;
  std::vector<std::string> consumed;
  for (const PendingMemberJoin& join : pending) {
    // A sign-up for another shop is neither added nor marked as consumed.
    if (normalizeStoreId(join.member.storeId) != code) continue;
    MemberRows& held = rows_[code];
    // A number written another way is still the same member: compare the
    // phone codes, so a sign-up never becomes a second card of one person.
    const std::string phoneCode = MemberBarcode::phoneCode(join.member.phone);
    // Members added earlier in this loop are in held too, so two sign-ups with one phone number in
    // the same batch give one member.
    const bool duplicate = held.contains(join.member.id) ||
                           std::any_of(held.begin(), held.end(), [&](const auto& entry) {
                             const Member& m = entry.second;
                             return m.phone == join.member.phone || (!phoneCode.empty() && m.barcode == phoneCode);
                           });
    if (!duplicate) {
      put(join.member.withBarcode());
      ++added;
    }
    // Duplicates are marked as consumed as well, otherwise each pull would fetch them again.
    consumed.push_back(join.docId);
  }
  if (!consumed.empty()) {
    // Sign-ups are marked as consumed last, after the device and the cloud hold the members. If a
    // step before that fails they stay pending, and the next import finds the members already held
    // and just consumes them.
    ++revision_;
    co_await persistLocalOnly({code});
    co_await pushStoreToCloud(code, true);
    co_await cloud_.markConsumed(consumed);
  }
  if (added > 0) notify();
  co_return added;
}

}  // namespace tamberlo
