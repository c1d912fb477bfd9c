/*
 * Loads the shop accounts from the preferences into accounts_, answers look-ups and local logins
 * from that copy, and saves changes back. The changing methods await hydrate first, while
 * byStoreId and loginWithPassword read whatever is loaded so far. Profile, roster, password and
 * two-factor edits change memory with put and notify, then persist queues persistNow on chain_,
 * which merges them into a freshly read list. Registration works the other way round: it saves
 * first and enters memory afterwards. The two-factor secret is plain in memory and passes through
 * protector_ in decodeAccount and encodeAccounts.
 */
#include "services/auth/shop_auth_store.hpp"

#include <algorithm>
#include <regex>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/durable_text_store.hpp"
#include "domain/models/common/json_error.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/auth/local_registration_preflight.hpp"
#include "services/auth/shop_account_seeds.hpp"
#include "services/auth/shop_secret.hpp"
#include "services/auth/totp_enrollment.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMinPasswordLength = 4;

std::string keyOf() { return std::string(pref_keys::kShopAuth); }

const Json::array_t& asArray(const Json& json) { return json.get_ref<const Json::array_t&>(); }

// Characters, not bytes: a Thai password counts each letter once.
size_t textLength(std::string_view text) {
  // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). A Thai letter takes
  // three bytes, of which only the first is counted, so a four-letter Thai password of 12 bytes
  // gives 4 and just meets kMinPasswordLength. Vowel and tone marks are code points of their own
  // and count too.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Expects the phone already normalised and throws for the first rule that fails, so the form shows
// one reason at a time. Password and shop name are judged after trimming, as registerShop stores
// them. The PIN is matched as typed: "1234" passes, "123" and " 1234" do not.
void requireRegistrationFields(const std::string& code, const ShopRegistration& form) {
  static const std::regex kOwnerPin("^[0-9]{4,6}$");
  if (!isValidThaiMobile(code)) throw StateError("เบอร์โทรไม่ถูกต้อง (ต้องเป็นมือถือ 10 หลัก)");
  if (textLength(trimWhitespace(form.password)) < kMinPasswordLength) throw StateError("รหัสผ่านอย่างน้อย 4 ตัว");
  if (trimWhitespace(form.shopName).empty()) throw StateError("กรุณาระบุชื่อร้าน");
  if (!std::regex_match(form.ownerPin, kOwnerPin)) throw StateError("กำหนด PIN เจ้าของร้านเป็นตัวเลข 4–6 หลัก");
}

ShopStaff registeredOwner(const std::string& code, const ShopRegistration& form, const DateTime& now) {
  const std::string ownerName = trimWhitespace(form.ownerName);
  ShopStaff owner;
  owner.id = "st_local_owner_" + code;
  owner.storeId = code;
  // The fallback cannot be blank, because requireRegistrationFields has already refused an empty
  // shop name. registerShop copies this name into the account's ownerName, so the roster and the
  // account agree.
  owner.name = ownerName.empty() ? trimWhitespace(form.shopName) : ownerName;
  owner.role = StaffRole::owner;
  owner.pinHash = hashShopSecret(form.ownerPin);
  owner.code = "1";
  owner.active = true;
  owner.createdAt = now;
  return owner;
}

}  // namespace

// Compares exactly, so callers pass a normalised code. The iterator belongs to the given list and
// is its end() when nothing matches.
ShopAuthStore::StoredList::iterator ShopAuthStore::findCode(StoredList& list, const std::string& code) {
  return std::find_if(list.begin(), list.end(), [&](const StoredAccount& s) { return s.code == code; });
}

std::string ShopAuthStore::normalizePhone(std::string_view text) { return tamberlo::normalizePhone(text); }
bool ShopAuthStore::isValidThaiMobile(std::string_view text) { return tamberlo::isValidThaiMobile(text); }
std::string ShopAuthStore::hashPassword(std::string_view secret) { return hashShopSecret(secret); }
bool ShopAuthStore::verifySecret(std::string_view secret, std::string_view stored) {
  return verifyShopSecret(secret, stored);
}

Future<void> ShopAuthStore::hydrate() {
  if (!hydrated_) hydrated_ = hydrateNow();
  return *hydrated_;
}

Future<void> ShopAuthStore::hydrateNow() {
  // The fenced shops are read before the list so that their accounts can be skipped while loading.
  const std::set<std::string> fenced = co_await fence_.fencedStores();
  std::optional<ShopAuthAccount> loadedDemo;
  const std::string stored = preferences_.getString(keyOf()).value_or("");
  if (!stored.empty()) {
    // A faulty element ends the load; what was read before it stays.
    try {
      const Json list = Json::parse(stored);
      for (const Json& element : asArray(list)) {
        ShopAuthAccount account = decodeAccount(element);
        // A skipped account stays out of memory but is not queued for removal from the stored
        // list.
        if (account.storeId.empty() || fenced.contains(account.storeId)) continue;
        if (account.storeId == DemoShop::kShopCode) loadedDemo = account;
        // With two elements for one storeId, the later one replaces the earlier in memory, as put
        // keeps ids unique.
        put(std::move(account));
      }
    } catch (const std::exception&) {
    }
  }
  // The loop runs over a copy because it waits inside; a put during a wait could grow accounts_
  // and invalidate its iterators.
  const std::vector<ShopAuthAccount> loaded = accounts_;
  for (const ShopAuthAccount& account : loaded) {
    const bool deviceOnly = co_await scope_.isDeviceOnly(account.storeId);
    (void)deviceOnly;  // the answer warms the scope for the synchronous checks
  }
  std::vector<std::string> changed;
  PersistOptions options;
  seedAccounts(changed, options, loadedDemo, fenced);
  // An ordinary start with nothing to seed or remove writes nothing. The result of the save is not
  // checked, so seeded accounts stay usable in memory even when it fails.
  if (!changed.empty() || !options.removedStoreIds.empty()) {
    co_await persist(changed, options);
  }
  notify();
}

void ShopAuthStore::seedAccounts(std::vector<std::string>& changed, PersistOptions& options,
                                 const std::optional<ShopAuthAccount>& loadedDemo,
                                 const std::set<std::string>& fenced) {
  // Reusing the stored creation time keeps the comparison below stable. With a fresh clock value
  // the demo account would differ from its stored copy, and be rewritten, at each start.
  const ShopAuthAccount demo = ShopAccountSeeds::demoAccount(loadedDemo ? loadedDemo->createdAt : clock_.now());
  if (!loadedDemo || loadedDemo->toJson().dump() != demo.toJson().dump()) changed.push_back(demo.storeId);
  put(demo);

  const std::string partnerCode = ShopAccountSeeds::partnerShopCode();
  if (find(partnerCode) == nullptr && !fenced.contains(partnerCode)) {
    put(ShopAccountSeeds::partnerAccount(clock_.now()));
    changed.push_back(partnerCode);
    // Memory may lack an account that the disk has, for instance when another window has just
    // stored it. This mark makes persistNow keep such a stored account instead of overwriting it
    // with the seed.
    options.onlyIfMissing.insert(partnerCode);
  }

  const std::string retired = ShopAccountSeeds::kRetiredSeedShopCode;
  const auto before = accounts_.size();
  std::erase_if(accounts_, [&](const ShopAuthAccount& a) { return a.storeId == retired; });
  // Erasing from memory alone would not reach the disk, since persistNow keeps stored accounts it
  // is not told about. The code must therefore be named in removedStoreIds.
  if (accounts_.size() != before) options.removedStoreIds.insert(retired);
}

std::optional<ShopAuthAccount> ShopAuthStore::byStoreId(std::string_view code) const {
  const std::string normal = normalizePhone(code);
  if (fence_.isKnownFenced(normal)) return std::nullopt;
  // The demo test uses the code as given and maps it to the one demo record; other codes are
  // looked up in normal form.
  const ShopAuthAccount* account = find(DemoShop::isDemo(code) ? std::string(DemoShop::kShopCode) : normal);
  if (account == nullptr) return std::nullopt;
  return *account;
}

// Unlike byStoreId, this does not map demo ids to the demo record. It compares the password alone;
// the returned account's totpOn tells the caller whether a code is required as well.
std::optional<ShopAuthAccount> ShopAuthStore::loginWithPassword(std::string_view password,
                                                                std::string_view code) const {
  const std::string normal = normalizePhone(code);
  const ShopAuthAccount* account = find(normal);
  if (account == nullptr || fence_.isKnownFenced(normal) || account->cloudPasswordEnabled) return std::nullopt;
  if (!verifySecret(password, account->passwordHash)) return std::nullopt;
  return *account;
}

Future<ShopAuthAccount> ShopAuthStore::registerShop(ShopRegistration form) {
  co_await hydrate();
  const std::string code = normalizePhone(form.phone);
  requireRegistrationFields(code, form);
  // An early refusal for the common case. registerNow checks again, because another registration
  // may finish while this one waits in the queue.
  if (find(code) != nullptr) throw StateError(kAlreadyRegistered);
  const DateTime now = clock_.now();
  ShopAuthAccount account;
  account.storeId = code;
  account.phone = code;
  account.passwordHash = hashShopSecret(trimWhitespace(form.password));
  account.shopName = trimWhitespace(form.shopName);
  account.email = asciiLowerCase(trimWhitespace(form.email));
  account.staffRoster = {registeredOwner(code, form, now)};
  account.ownerName = account.staffRoster.front().name;
  account.createdAt = now;
  const ShopAuthAccount registered = co_await queueRegistration(account);
  co_return registered;
}

// Outside the coroutine above: g++ 12 destroys a lambda made inside a
// coroutine frame twice.
Future<ShopAuthAccount> ShopAuthStore::queueRegistration(ShopAuthAccount account) {
  // The account is captured by value because the task may start after this call has returned. The
  // captured this means the store must outlive its queued tasks.
  return chain_.run<ShopAuthAccount>([this, account] { return registerNow(account); });
}

// Runs on chain_, so it does not interleave with this store's other queued writes. Memory changes
// only at the end, so a failure at any earlier step leaves accounts_ as it was.
Future<ShopAuthAccount> ShopAuthStore::registerNow(ShopAuthAccount account) {
  const std::string code = account.storeId;
  StoredList before = diskAccounts();
  if (find(code) != nullptr || findCode(before, code) != before.end()) throw StateError(kAlreadyRegistered);
  co_await fence_.assertLocalWritable(code);
  DurableTextStore durable(preferences_, fence_);
  std::map<std::string, std::optional<std::string>> durableTexts;
  for (const std::string& key : LocalRegistrationPreflight::durableKeysFor(code)) {
    const std::optional<std::string> text = co_await durable.peekDurableText(key);
    durableTexts[key] = text;
  }
  // Another window may have stored an account during the waits above. Building on the older list
  // would drop that account, so the list and the duplicate check are both taken afresh.
  StoredList disk = diskAccounts();
  if (findCode(disk, code) != disk.end()) throw StateError(kAlreadyRegistered);
  // Must come before the scope is installed: if it throws, neither the scope nor the stored list
  // has been touched.
  LocalRegistrationPreflight::assertEmpty(durableTexts, code, snapshotOf(preferences_));
  co_await scope_.installForNewAccount(code);
  disk.push_back({code, account});
  const std::string key = keyOf();
  const std::string text = encodeAccounts(disk);
  const bool saved = co_await deletionGuardedSetString(fence_, preferences_, key, text);
  if (!saved) throw StateError(kSaveFailed);
  // The fence may have changed while the write was waiting, so it is asked again before the
  // account becomes visible in memory.
  co_await fence_.assertLocalWritable(code);
  put(account);
  notify();
  co_return account;
}

Future<void> ShopAuthStore::changePassword(AccountAuthorizer authorize, std::string currentPassword,
                                           std::string newPassword, std::string code) {
  const auto found = co_await changeableAccount(std::move(authorize), code);
  const ShopAuthAccount account = requireLocalAccount(found);
  // The current password is proved first, so a wrong one is reported before anything about the new
  // one. It also lets the plain comparison below detect an unchanged password without hashing.
  if (!verifySecret(currentPassword, account.passwordHash)) throw StateError("รหัสผ่านปัจจุบันไม่ถูกต้อง");
  const std::string next = trimWhitespace(newPassword);
  if (textLength(next) < kMinPasswordLength) throw StateError("รหัสผ่านใหม่ต้องอย่างน้อย 4 ตัว");
  if (next == currentPassword) throw StateError("รหัสผ่านใหม่ต้องต่างจากรหัสเดิม");
  const ShopAuthAccount changed = account.copyWith({.passwordHash = hashPassword(next)});
  co_await commitChange(account, changed);
}

Future<void> ShopAuthStore::updateShopProfile(std::string shopName, std::string code, ShopProfileFields f) {
  co_await hydrate();
  if (DemoShop::isDemo(code)) co_return;
  const ShopAuthAccount* account = find(normalizePhone(code));
  if (account == nullptr) co_return;
  const std::string name = trimWhitespace(shopName);
  // A blank name is passed as nothing, so the shop keeps its present name. The save's result is
  // not examined here, so unlike commitChange there is no return to the previous values.
  put(account->copyWith({
      .address = f.address,
      .branchName = f.branchName,
      .pricesIncludeVat = f.pricesIncludeVat,
      .printLogoOnSlip = f.printLogoOnSlip,
      .printPromptPayOnSlip = f.printPromptPayOnSlip,
      .printTaxOnSlip = f.printTaxOnSlip,
      .promptPayId = f.promptPayId,
      .promptPayName = f.promptPayName,
      .shopName = name.empty() ? std::nullopt : std::optional<std::string>(name),
      .shopPhone = f.shopPhone,
      .taxCompanyName = f.taxCompanyName,
      .taxId = f.taxId,
      .vatEnabled = f.vatEnabled,
      .vatRate = f.vatRate,
  }));
  notify();
  const std::vector<std::string> changed{normalizePhone(code)};
  co_await persist(changed);
}

Future<void> ShopAuthStore::replaceStaffRoster(std::vector<ShopStaff> staff, std::string code) {
  co_await hydrate();
  if (DemoShop::isDemo(code)) co_return;
  const std::string normal = normalizePhone(code);
  const ShopAuthAccount* account = find(normal);
  if (account == nullptr) co_return;
  std::vector<ShopStaff> roster;
  for (const ShopStaff& member : staff) {
    // Members without an id are left out, and the rest are rebound to this shop whatever storeId
    // they came with. An empty list clears the roster.
    if (!member.id.empty()) roster.push_back(member.copyWithStoreId(normal));
  }
  put(account->copyWith({.staffRoster = std::move(roster)}));
  notify();
  const std::vector<std::string> changed{normal};
  co_await persist(changed);
}

Future<std::optional<ShopAuthAccount>> ShopAuthStore::changeableAccount(AccountAuthorizer authorize, std::string code) {
  co_await hydrate();
  // Asked after the wait for hydrate, so the answer reflects the owner's rights at the moment of
  // the change.
  if (authorize && !authorize()) throw StateError(kOwnerOnly);
  DemoShop::requireMutableAccount(code);
  const ShopAuthAccount* account = find(normalizePhone(code));
  // Returns a copy because callers hold it across waits, during which a pointer into accounts_
  // could become stale.
  co_return account == nullptr ? std::nullopt : std::optional<ShopAuthAccount>(*account);
}

ShopAuthAccount ShopAuthStore::requireLocalAccount(const std::optional<ShopAuthAccount>& account) const {
  if (!account) throw StateError(kNoAccount);
  if (account->cloudPasswordEnabled) throw StateError(kCloudSecurity);
  return *account;
}

Future<void> ShopAuthStore::commitChange(ShopAuthAccount previous, ShopAuthAccount next) {
  put(next);
  notify();
  const std::vector<std::string> changed{next.storeId};
  const bool saved = co_await persist(changed);
  if (saved) co_return;
  const ShopAuthAccount* current = find(next.storeId);
  // Goes back only if nobody changed the account during the save; a newer change is left alone.
  // The comparison works although put gave the record in memory a new revision, because revisions
  // always compare equal.
  if (current != nullptr && *current == next) {
    put(previous);
    notify();
  }
  throw StateError(kSaveFailed);
}

Future<bool> ShopAuthStore::persist(std::vector<std::string> codes, PersistOptions options) {
  // The accounts are copied now, not when the queued task runs, so each write saves the state its
  // caller had just made. Codes without an account in memory are skipped.
  std::vector<ShopAuthAccount> snapshot;
  for (const std::string& code : codes) {
    if (const ShopAuthAccount* account = find(code)) snapshot.push_back(*account);
  }
  return chain_.run<bool>([this, snapshot, options] { return persistNow(snapshot, options); });
}

// Reports failures as false instead of throwing, which is what lets commitChange restore the
// previous account.
Future<bool> ShopAuthStore::persistNow(std::vector<ShopAuthAccount> snapshot, PersistOptions options) {
  std::string text;
  try {
    StoredList disk = diskAccounts();
    std::erase_if(disk, [&](const StoredAccount& s) { return options.removedStoreIds.contains(s.code); });
    for (const ShopAuthAccount& account : snapshot) {
      const std::string code = normalizePhone(account.storeId);
      const auto stored = findCode(disk, code);
      if (stored != disk.end() && options.onlyIfMissing.contains(code)) {
        // Another window stored it first: its account wins.
        const ShopAuthAccount* current = find(account.storeId);
        // Memory takes over the stored account only while it still holds the seed that was queued.
        // No notify is needed here, as hydrateNow sends one after persist returns.
        if (current != nullptr && *current == account) put(stored->account);
        continue;
      }
      if (stored != disk.end()) {
        stored->account = account;
      } else {
        disk.push_back({code, account});
      }
    }
    text = encodeAccounts(disk);
  } catch (const std::exception&) {
    // An unreadable stored list is never overwritten.
    co_return false;
  }
  try {
    const std::string key = keyOf();
    const bool saved = co_await deletionGuardedSetString(fence_, preferences_, key, text);
    co_return saved;
  } catch (const std::exception&) {
  }
  co_return false;
}

// Unlike hydrateNow, a faulty element throws here instead of ending the read early: the result is
// written back, and a partial list would erase the accounts behind the fault.
ShopAuthStore::StoredList ShopAuthStore::diskAccounts() {
  preferences_.reload();
  StoredList list;
  const std::string stored = preferences_.getString(keyOf()).value_or("");
  if (stored.empty()) return list;
  const Json parsed = Json::parse(stored);
  for (const Json& element : asArray(parsed)) {
    ShopAuthAccount account = decodeAccount(element);
    if (account.storeId.empty()) continue;
    // The normal form serves for matching only; the account keeps its storeId as stored.
    std::string code = normalizePhone(account.storeId);
    list.push_back({std::move(code), std::move(account)});
  }
  return list;
}

std::string ShopAuthStore::encodeAccounts(const StoredList& list) {
  Json out = Json::array();
  for (const auto& [code, account] : list) {
    Json json = account.toJson();
    // toJson gives the plain secret, so it must be replaced before the text leaves this method.
    // This covers untouched accounts too, since diskAccounts has revealed their secrets.
    json["totpSecret"] = protector_.protect(account.totpSecret);
    out.push_back(std::move(json));
  }
  return out.dump();
}

ShopAuthAccount ShopAuthStore::decodeAccount(const Json& json) {
  if (!json.is_object()) throw JsonTypeError("shop account is not an object");
  ShopAuthAccount account = ShopAuthAccount::fromJson(json, clock_);
  return account.copyWith({.totpSecret = protector_.reveal(account.totpSecret)});
}

// The pointer refers into accounts_ and may become invalid when put appends an account, so do not
// keep it across a co_await. The id must match exactly.
ShopAuthAccount* ShopAuthStore::find(std::string_view storeId) {
  auto it =
      std::find_if(accounts_.begin(), accounts_.end(), [&](const ShopAuthAccount& a) { return a.storeId == storeId; });
  return it == accounts_.end() ? nullptr : &*it;
}

const ShopAuthAccount* ShopAuthStore::find(std::string_view storeId) const {
  return const_cast<ShopAuthStore*>(this)->find(storeId);
}

void ShopAuthStore::put(ShopAuthAccount account) {
  // Replacing an account with equal values still gives it a new number: a first put gets 1, the
  // same account put again gets 2. The counter only rises, so a changed record cannot pass for the
  // one read earlier.
  account.revision.value = ++lastRevision_;
  if (ShopAuthAccount* existing = find(account.storeId)) {
    *existing = std::move(account);
  } else {
    accounts_.push_back(std::move(account));
  }
}

Subscription ShopAuthStore::listen(std::function<void()> listener) {
  const uint64_t id = nextListener_++;
  listeners_->emplace(id, std::move(listener));
  // The weak pointer lets a Subscription outlive the store: ending it then does nothing. Ids count
  // upwards, so a late removal cannot hit another listener.
  return Subscription([weak = std::weak_ptr(listeners_), id] {
    if (auto listeners = weak.lock()) listeners->erase(id);
  });
}

void ShopAuthStore::notify() {
  // Listeners are called from a copy because one may subscribe or unsubscribe while running, which
  // would disturb a loop over the map. A listener removed during a round is still called in that
  // round.
  std::vector<std::function<void()>> current;
  for (const auto& [id, listener] : *listeners_) current.push_back(listener);
  for (const auto& listener : current) listener();
}

// Two-factor enrolment: the steps' rules are in totp_enrollment; each
// saves the account the step gives.
Future<std::string> ShopAuthStore::beginTotpEnroll(AccountAuthorizer authorize, std::string code) {
  const auto found = co_await changeableAccount(std::move(authorize), code);
  const ShopAuthAccount account = requireLocalAccount(found);
  const ShopAuthAccount changed = totpEnrollBegun(account);
  co_await commitChange(account, changed);
  // The secret is handed out only after commitChange has saved it, so the owner never enrols with
  // one that was rolled back.
  co_return changed.totpSecret;
}

Future<void> ShopAuthStore::confirmTotpEnroll(AccountAuthorizer authorize, std::string typedCode, std::string code) {
  const auto found = co_await changeableAccount(std::move(authorize), code);
  const ShopAuthAccount account = requireLocalAccount(found);
  co_await commitChange(account, totpEnrollConfirmed(account, typedCode, clock_.now()));
}

Future<void> ShopAuthStore::cancelTotpEnroll(AccountAuthorizer authorize, std::string code) {
  const auto found = co_await changeableAccount(std::move(authorize), code);
  // Cancelling is lenient: an unknown shop, or one where totpEnrollCancelled finds nothing to
  // change, ends quietly. This test must precede requireLocalAccount, which throws for a missing
  // account.
  if (!found) co_return;
  const ShopAuthAccount account = requireLocalAccount(found);
  const std::optional<ShopAuthAccount> changed = totpEnrollCancelled(account);
  if (!changed) co_return;
  co_await commitChange(account, *changed);
}

Future<void> ShopAuthStore::disableTotp(AccountAuthorizer authorize, std::string typedCode, std::string password,
                                        std::string code) {
  const auto found = co_await changeableAccount(std::move(authorize), code);
  const ShopAuthAccount account = requireLocalAccount(found);
  // The rules run before commitChange is entered, so if totpDisabled throws, memory and disk stay
  // unchanged.
  co_await commitChange(account, totpDisabled(account, typedCode, password, clock_.now()));
}

}  // namespace tamberlo
