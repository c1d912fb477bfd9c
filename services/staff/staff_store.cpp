/*
 * Keeps the staff rosters in memory and carries edits to preferences, the auth account and the
 * cloud. hydrate loads once; the editing methods wait for it, change rows_ with put or erase, mark
 * keys in dirty_ or deleted_, bump the listeners and end in persistShop. That writes the shop
 * through writeLocal, mirrors it to the account and then pushes it. Rows are keyed by normalized
 * shop and id, so lookups normalize the shop first. reloadForSync joins disk, account and cloud
 * for one shop. The demo roster is rebuilt from its seeds and refuses edits.
 */
#include "services/staff/staff_store.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/staff/staff_pending.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Every local write of the rosters, one after another, in this process.
SerialChain& staffWrites() {
  // Shared by the StaffStore objects of the process. writeShopData reads whole lists, waits and
  // writes them back, so two runs side by side could drop each other's rows.
  static SerialChain chain;
  return chain;
}

std::string lower(std::string text) {
  // tolower needs an unsigned value: bytes of Thai UTF-8 text are negative where char is signed,
  // which is undefined behaviour for it.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::vector<ShopStaff> listed(std::vector<ShopStaff> rows) {
  // Roles come in the order of the enum, names ignore case within a role, and equal names stay in
  // roster order.
  std::stable_sort(rows.begin(), rows.end(), [](const ShopStaff& a, const ShopStaff& b) {
    if (a.role != b.role) return a.role < b.role;
    return lower(a.name) < lower(b.name);
  });
  return rows;
}

std::vector<ShopStaff> readRows(const std::optional<std::string>& stored, const Clock& clock) {
  std::vector<ShopStaff> rows;
  if (!stored || stored->empty()) return rows;
  // Text that is not JSON throws here, as a non-list does below; a single bad row is skipped so
  // the others still load.
  auto json = Json::parse(*stored);
  if (!json.is_array()) throw StateError("stored staff is not a list");
  for (const auto& element : json) {
    if (!element.is_object()) continue;
    try {
      auto row = ShopStaff::fromJson(element, clock);
      if (!row.id.empty()) rows.push_back(row.copyWithStoreId(normalizePhone(row.storeId)));
    } catch (const std::exception&) {
    }
  }
  return rows;
}

// Replaces one shop's rows and pending keys in what is stored, after
// reading what another window may have written; other shops stay as stored.
Future<void> writeShopData(Preferences& preferences, AccountDeletionLocalFence& fence, const Clock& clock,
                           std::string shop, std::vector<ShopStaff> snapshot, std::vector<StaffKey> dirty,
                           std::vector<StaffKey> deleted, bool known) {
  preferences.reload();
  auto rows = readRows(preferences.getString(pref_keys::kStaff), clock);
  std::vector<StaffKey> storedKeys;
  storedKeys.reserve(rows.size());
  // An older pending list names ids without a shop; these keys let fromJson find the shops.
  for (const auto& row : rows) storedKeys.push_back({row.storeId, row.id});
  auto pendingText = preferences.getString(pref_keys::kStaffPending);
  auto pending = pendingText && !pendingText->empty() ? StaffPending::fromJson(Json::parse(*pendingText), storedKeys)
                                                      : StaffPending{};
  // The shop's rows are swapped as a block, so a stored row missing from the snapshot is gone
  // afterwards.
  std::erase_if(rows, [&](const ShopStaff& row) { return row.storeId == shop; });
  rows.insert(rows.end(), snapshot.begin(), snapshot.end());
  std::erase_if(pending.dirty, [&](const StaffKey& key) { return key.first == shop; });
  std::erase_if(pending.deleted, [&](const StaffKey& key) { return key.first == shop; });
  pending.dirty.insert(dirty.begin(), dirty.end());
  pending.deleted.insert(deleted.begin(), deleted.end());
  if (known) pending.knownStores.insert(shop);
  Json list = Json::array();
  for (const auto& row : rows) list.push_back(row.toJson());
  co_await deletionGuardedSetString(fence, preferences, std::string(pref_keys::kStaffPending), pending.toJson().dump());
  const bool written =
      co_await deletionGuardedSetString(fence, preferences, std::string(pref_keys::kStaff), list.dump());
  if (!written) throw StateError("บันทึกข้อมูลในเครื่องไม่สำเร็จ");
}

}  // namespace

StaffStore::StaffStore(Preferences& preferences, AccountDeletionLocalFence& fence, Scheduler& scheduler,
                       const Clock& clock, Logger& logger, AccountStoreReader accounts, std::optional<StoreCloud> cloud)
    : preferences_(preferences),
      fence_(fence),
      scheduler_(scheduler),
      clock_(clock),
      logger_(logger),
      cloud_(std::move(cloud)),
      accounts_(std::move(accounts)) {}

Subscription StaffStore::listen(std::function<void()> listener) {
  return revision_.listen([listener = std::move(listener)](uint64_t) { listener(); });
}

void StaffStore::bump() {
  // Rows are not part of the listened value, so raising the number is what tells listeners of a
  // change; call it after rows_ is altered.
  revision_.update([](uint64_t r) { return r + 1; });
}

// The pointer goes into rows_, so put, erase or a co_await may leave it dangling; copy the row
// before such a step.
const ShopStaff* StaffStore::at(const StaffKey& key) const {
  for (const auto& row : rows_) {
    if (row.key == key) return &row.staff;
  }
  return nullptr;
}

void StaffStore::put(const ShopStaff& staff) {
  const StaffKey key{normalizePhone(staff.storeId), staff.id};
  const auto scoped = staff.copyWithStoreId(key.first);
  for (auto& row : rows_) {
    if (row.key == key) {
      row.staff = scoped;
      return;
    }
  }
  rows_.push_back({key, scoped});
}

void StaffStore::erase(const StaffKey& key) {
  std::erase_if(rows_, [&](const Row& row) { return row.key == key; });
}

std::vector<StaffKey> StaffStore::keysOf(const std::string& shop, const std::set<StaffKey>& keys) const {
  std::vector<StaffKey> out;
  for (const auto& key : keys) {
    if (key.first == shop) out.push_back(key);
  }
  return out;
}

std::vector<ShopStaff> StaffStore::all() const {
  std::vector<ShopStaff> rows;
  rows.reserve(rows_.size());
  for (const auto& row : rows_) rows.push_back(row.staff);
  return listed(std::move(rows));
}

std::vector<ShopStaff> StaffStore::forStore(const std::string& storeId) const {
  std::vector<ShopStaff> rows;
  const auto shop = normalizePhone(storeId);
  if (shop.empty()) return rows;
  for (const auto& row : rows_) {
    if (row.key.first == shop) rows.push_back(row.staff);
  }
  return listed(std::move(rows));
}

std::vector<ShopStaff> StaffStore::activeForStore(const std::string& storeId) const {
  auto rows = forStore(storeId);
  std::erase_if(rows, [](const ShopStaff& row) { return !row.active; });
  return rows;
}

std::optional<ShopStaff> StaffStore::byId(const std::string& staffId, const std::optional<std::string>& storeId) const {
  if (storeId) {
    const auto* row = at({normalizePhone(*storeId), staffId});
    return row ? std::optional(*row) : std::nullopt;
  }
  std::optional<ShopStaff> found;
  for (const auto& row : rows_) {
    if (row.key.second != staffId) continue;
    // Without a shop an id is answered when it is unique: the second match returns none rather
    // than guess between shops.
    if (found) return std::nullopt;
    found = row.staff;
  }
  return found;
}

bool StaffStore::containsId(const std::string& staffId) const {
  return std::any_of(rows_.begin(), rows_.end(), [&](const Row& row) { return row.key.second == staffId; });
}

bool StaffStore::hasKnownRoster(const std::string& storeId) const {
  const auto shop = normalizePhone(storeId);
  // An empty roster can be a known one: known_ keeps the shop even when it has no rows.
  return !shop.empty() && (known_.contains(shop) || !forStore(shop).empty());
}

std::optional<ShopStaff> StaffStore::verifyPin(const std::string& pin, const std::string& staffId,
                                               const std::string& storeId) const {
  auto row = byId(staffId, storeId);
  if (!row || normalizePhone(row->storeId) != normalizePhone(storeId) || !row->active) return std::nullopt;
  // Trimmed as create and updatePin trim before hashing; otherwise a stray space would fail a
  // right PIN.
  if (!ShopAuthStore::verifySecret(trimWhitespace(pin), row->pinHash)) return std::nullopt;
  return row;
}

std::vector<ShopStaff> StaffStore::storedRows() const {
  return readRows(preferences_.getString(pref_keys::kStaff), clock_);
}

void StaffStore::takeStoredRows(bool replace) {
  for (const auto& row : storedRows()) {
    const StaffKey key{row.storeId, row.id};
    // A stored row deleted here is not brought back. With replace off, the copy in memory wins;
    // with it on, the stored one does.
    if (deleted_.contains(key) || (!replace && at(key))) continue;
    put(row);
  }
}

void StaffStore::restoreDemoRoster(const std::string& demoId) {
  // Rows of demo shops are dropped before the seeds go in, so changes made to them do not last;
  // clearing the marks keeps the seeds out of the pending lists.
  std::erase_if(rows_, [](const Row& row) { return DemoShop::isDemo(row.key.first); });
  for (const auto& row : DemoShop::staffRoster(ShopAuthStore::hashPassword(buildSettings().demoOwnerPin), demoId)) {
    const StaffKey key{normalizePhone(row.storeId), row.id};
    put(row);
    dirty_.erase(key);
    deleted_.erase(key);
  }
  known_.insert(normalizePhone(demoId));
}

std::string StaffStore::newStaffId() const {
  auto uuid = newUuidV4();
  std::erase(uuid, '-');
  // Takes the first two groups of the UUID: one starting 3f2b8c1e-9d4a gives st_3f2b8c1e9d4a, 12
  // hex digits.
  return "st_" + uuid.substr(0, 12);
}

Future<void> StaffStore::hydrate() {
  // The first call's future is kept, so later and simultaneous callers share one load and a
  // finished one is not run again.
  if (!hydration_) hydration_ = load();
  return *hydration_;
}

Future<void> StaffStore::load() {
  co_await nextLoopTurn(scheduler_);
  try {
    const auto stored = storedRows();
    std::vector<StaffKey> storedKeys;
    storedKeys.reserve(stored.size());
    for (const auto& row : stored) storedKeys.push_back({row.storeId, row.id});
    if (auto text = preferences_.getString(pref_keys::kStaffPending); text && !text->empty()) {
      auto pending = StaffPending::fromJson(Json::parse(*text), storedKeys);
      known_.insert(pending.knownStores.begin(), pending.knownStores.end());
      // Assigns over the sets, so a mark made before loading would be lost; the editing methods
      // await hydrate first and so avoid that.
      dirty_ = std::move(pending.dirty);
      deleted_ = std::move(pending.deleted);
    }
    // Comes after deleted_ is filled, so rows with a tombstone stay out.
    takeStoredRows(false);
  } catch (...) {
    // An unreadable store is logged and loading goes on: the demo roster is still set up and
    // loaded_ still turns true.
    logger_.debug("staff hydrate failed: " + errorText(std::current_exception()));
  }
  for (const auto& row : rows_) {
    if (!row.key.first.empty()) known_.insert(row.key.first);
  }
  restoreDemoRoster(std::string(DemoShop::kShopCode));
  loaded_ = true;
  bump();
}

Future<void> StaffStore::reloadForLogin(std::string storeId) { co_await reloadForSync(storeId); }

Future<StaffCloudSyncResult> StaffStore::reloadForSync(std::string storeId) {
  co_await hydrate();
  if (DemoShop::isDemo(storeId)) {
    restoreDemoRoster(storeId);
    try {
      co_await writeLocal(storeId);
    } catch (const std::exception& error) {
      logger_.debug(std::string("demo staff cache unavailable (") + typeid(error).name() + ")");
    }
    bump();
    co_return StaffCloudSyncResult{true, "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์", 3};
  }
  try {
    // Disk rows replace those in memory, then the account fills gaps, the cloud is pulled, and
    // owners are collapsed last so that the owners those steps leave are counted.
    takeStoredRows(true);
  } catch (...) {
    logger_.debug("staff reload disk failed: " + errorText(std::current_exception()));
  }
  co_await importRosterFromAuth(storeId);
  auto result = co_await pullFromCloud(storeId);
  co_await collapseDuplicateOwners(storeId);
  loaded_ = true;
  bump();
  co_return result;
}

Future<void> StaffStore::importRosterFromAuth(std::string storeId) {
  const auto shop = normalizePhone(storeId);
  ShopAuthStore* accounts = accounts_ ? accounts_() : nullptr;
  if (shop.empty() || !accounts) co_return;
  co_await accounts->hydrate();
  auto account = accounts->byStoreId(shop);
  if (!account) co_return;
  // The roster is looked through in full before a row is put, so a row of another shop turns away
  // the whole import. A blank shop is accepted and becomes this one.
  for (const auto& row : account->staffRoster) {
    if (!row.storeId.empty() && normalizePhone(row.storeId) != shop) {
      logger_.debug("staff import auth roster failed: FormatException: รายชื่อพนักงานไม่ตรงกับร้าน");
      co_return;
    }
  }
  for (const auto& row : account->staffRoster) {
    const StaffKey key{shop, row.id};
    // Fills gaps: a row held or deleted here wins over the account's copy.
    if (row.id.empty() || deleted_.contains(key) || at(key)) continue;
    put(row.copyWithStoreId(shop));
  }
}

Future<bool> StaffStore::collapseDuplicateOwners(std::string storeId, std::optional<std::string> preferName) {
  const auto shop = normalizePhone(storeId);
  if (shop.empty()) co_return false;
  std::vector<ShopStaff> owners;
  for (const auto& row : rows_) {
    if (row.key.first == shop && row.staff.role == StaffRole::owner) owners.push_back(row.staff);
  }
  if (owners.size() < 2) co_return false;
  const std::string preferred = preferName ? trimWhitespace(*preferName) : std::string();
  // The first after sorting is kept: the preferred name wins, then active, then oldest, then
  // smallest id. With Mali preferred, an inactive Mali beats an older, active Nok; with no
  // preferred name Nok is kept.
  std::stable_sort(owners.begin(), owners.end(), [&](const ShopStaff& a, const ShopStaff& b) {
    const bool aNamed = !preferred.empty() && trimWhitespace(a.name) == preferred;
    const bool bNamed = !preferred.empty() && trimWhitespace(b.name) == preferred;
    if (aNamed != bNamed) return aNamed;
    if (a.active != b.active) return a.active;
    if (!a.createdAt.isAtSameMomentAs(b.createdAt)) return a.createdAt.isBefore(b.createdAt);
    return a.id < b.id;
  });
  std::vector<std::string> dropped;
  for (size_t i = 1; i < owners.size(); ++i) {
    dropped.push_back(owners[i].id);
    erase({shop, owners[i].id});
  }
  std::string droppedText;
  for (const auto& id : dropped) droppedText += (droppedText.empty() ? "" : ",") + id;
  logger_.debug("staff collapseDuplicateOwners(" + shop + "): keep " + owners[0].id + ", drop " + droppedText);
  bump();
  // Handing over the dropped ids makes them tombstones, so a stored or account copy does not
  // return them.
  co_await persistShop(shop, dropped);
  co_return true;
}

Future<ShopStaff> StaffStore::ensureOwner(std::string name, std::string pin, std::string storeId) {
  co_await hydrate();
  if (DemoShop::isDemo(storeId)) {
    restoreDemoRoster(storeId);
    co_return *at({normalizePhone(storeId), "st_demo_owner"});
  }
  const auto shop = normalizePhone(storeId);
  co_await collapseDuplicateOwners(shop, name);
  const auto wanted = trimWhitespace(name);
  std::optional<ShopStaff> row;
  for (const auto& staff : forStore(shop)) {
    if (staff.role == StaffRole::owner) {
      row = staff;
      break;
    }
  }
  if (row) {
    const auto current = trimWhitespace(row->name);
    // An owner with a name of their own keeps it and is returned unwritten; a blank or stock name
    // gives way to the wanted one. The pin argument plays no part for an existing owner.
    if (wanted.empty() || (!current.empty() && current != "เจ้าของร้าน") || current == wanted) co_return *row;
    row = row->copyWith({.name = wanted});
  } else {
    ShopStaff created;
    created.id = newStaffId();
    created.storeId = shop;
    created.name = wanted.empty() ? "เจ้าของร้าน" : wanted;
    created.role = StaffRole::owner;
    const auto typed = trimWhitespace(pin);
    created.pinHash = ShopAuthStore::hashPassword(typed.empty() ? buildSettings().defaultOwnerPin : typed);
    created.code = "1";
    created.active = true;
    created.createdAt = clock_.now();
    row = created;
  }
  put(*row);
  dirty_.insert({shop, row->id});
  bump();
  co_await persistShop(shop);
  co_return *row;
}

Future<ShopStaff> StaffStore::create(std::string code, std::string name, std::optional<StaffPermissionSet> permissions,
                                     std::string pin, StaffRole role, std::string storeId) {
  ShopStaff row;
  row.id = newStaffId();
  row.storeId = normalizePhone(storeId);
  row.name = trimWhitespace(name);
  // This path does not make owners: the role is lowered to admin. ensureOwner builds the owner
  // row.
  row.role = role == StaffRole::owner ? StaffRole::admin : role;
  row.pinHash = ShopAuthStore::hashPassword(trimWhitespace(pin));
  row.permissions = std::move(permissions);
  row.code = trimWhitespace(code);
  row.active = true;
  row.createdAt = clock_.now();
  co_return co_await upsert(row);
}

Future<ShopStaff> StaffStore::upsert(ShopStaff row) {
  co_await hydrate();
  if (DemoShop::isDemo(row.storeId)) throw StateError(kDemoLocked);
  const auto shop = normalizePhone(row.storeId);
  if (shop.empty()) throw StateError(kNoShopRelogin);
  const auto scoped = row.copyWithStoreId(shop);
  // The row and its marks are set before persistShop, which stores the shop from rows_, known_,
  // dirty_ and deleted_ as they stand.
  put(scoped);
  known_.insert(shop);
  dirty_.insert({shop, scoped.id});
  // A row saved again is no longer a deletion; a leftover tombstone would make takeStoredRows skip
  // it.
  deleted_.erase({shop, scoped.id});
  bump();
  co_await persistShop(shop);
  co_return scoped;
}

Future<void> StaffStore::updatePin(std::string staffId, std::string pin, std::string storeId) {
  co_await hydrate();
  auto row = byId(staffId, storeId);
  if (!row) co_return;
  co_await upsert(row->copyWith({.pinHash = ShopAuthStore::hashPassword(trimWhitespace(pin))}));
}

Future<void> StaffStore::remove(std::string staffId, std::string storeId) {
  co_await hydrate();
  auto row = byId(staffId, storeId);
  if (!row) co_return;
  if (DemoShop::isDemo(storeId)) throw StateError(kDemoUndeletable);
  const auto shop = normalizePhone(storeId);
  if (row->role == StaffRole::owner) {
    bool anotherActiveOwner = false;
    for (const auto& other : forStore(shop)) {
      // The row being removed is not counted, and neither is an inactive owner: with one active
      // and one inactive owner, the active one cannot be removed.
      anotherActiveOwner |= other.id != row->id && other.role == StaffRole::owner && other.active;
    }
    if (!anotherActiveOwner) throw StateError(kLastOwner);
  }
  known_.insert(shop);
  erase({shop, staffId});
  bump();
  co_await persistShop(shop, {staffId});
}

Future<void> StaffStore::persistShop(std::string shop, std::vector<std::string> deletedIds) {
  for (const auto& id : deletedIds) {
    deleted_.insert({shop, id});
    dirty_.erase({shop, id});
  }
  try {
    // Keeps stored rows that memory lacks from being wiped by the write below, which replaces the
    // shop's rows with its snapshot.
    takeStoredRows(false);
    for (const auto& id : deletedIds) erase({shop, id});
    co_await writeLocal(shop);
    mirror(shop);
  } catch (...) {
    logger_.debug("staff persist failed: " + errorText(std::current_exception()));
    // Rethrown so the caller learns the save failed; the push below is then not reached.
    throw;
  }
  co_await pushShop(shop, deletedIds);
}

Future<void> StaffStore::writeLocal(std::string storeId) {
  const auto shop = normalizePhone(storeId);
  if (shop.empty()) throw StateError(kNoShop);
  // Copied at the time of the call: the write may queue behind others, and a later call brings its
  // own newer snapshot.
  std::vector<ShopStaff> snapshot;
  for (const auto& row : rows_) {
    if (row.key.first == shop) snapshot.push_back(row.staff);
  }
  const auto dirty = keysOf(shop, dirty_);
  const auto deleted = keysOf(shop, deleted_);
  const bool known = known_.contains(shop);
  auto& preferences = preferences_;
  auto& fence = fence_;
  const Clock& clock = clock_;
  // The lambda captures the services rather than this, so a queued write does not touch the store.
  // Rows and keys pass by value into writeShopData, whose coroutine keeps its own copies after the
  // lambda is gone.
  co_await staffWrites().run<void>([&preferences, &fence, &clock, shop, snapshot, dirty, deleted, known] {
    return writeShopData(preferences, fence, clock, shop, snapshot, dirty, deleted, known);
  });
}

void StaffStore::mirror(const std::string& shop) {
  ShopAuthStore* accounts = accounts_ ? accounts_() : nullptr;
  if (!accounts) return;
  std::vector<ShopStaff> roster;
  for (const auto& row : rows_) {
    if (row.key.first == shop) roster.push_back(row.staff);
  }
  // Not awaited: a mirror failure is logged and leaves the save standing. The callback uses this,
  // so the store has to live until it completes.
  accounts->replaceStaffRoster(roster, shop).onComplete([this, shop](const Future<void>& done) {
    if (done.hasError()) logger_.debug("staff mirror auth failed (" + shop + "): " + errorText(done.exception()));
  });
}

}  // namespace tamberlo
