/*
 * Keeps service contacts in the rows of ListStore and carries changes to the device and the cloud.
 * A change awaits hydrate, alters the rows, notifies listeners, writes locally and then pushes, in
 * that order. Both remember and upsert end in the private store method, but remember fills gaps
 * from a matching contact while upsert takes the given fields alone. Cloud pulls leave their
 * outcome in lastPull_, which is set before listeners are notified so that they can read it.
 */
#include "services/tax/service_contact_store.hpp"

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

// A field given, else the match's, else empty.
std::string givenOr(const std::string& given, const std::optional<ServiceContact>& match,
                    std::string ServiceContact::*field) {
  // An empty new value leaves the held one in place, so a visit without a phone number does not
  // lose it. Callers trim first, since a value of spaces would count as given.
  if (!given.empty()) return given;
  return match ? (*match).*field : std::string();
}

}  // namespace

SerialChain& ServiceContactStore::processWrites() {
  // A function-local static, so stores built with the default argument all get the same chain.
  static SerialChain chain;
  return chain;
}

// The base is handed the address of `writes`, so a chain passed in must outlive the store.
ServiceContactStore::ServiceContactStore(Preferences& preferences, AccountDeletionLocalFence& fence,
                                         ShopCloudSync& sync, const Clock& clock, Logger& logger, SerialChain& writes)
    : ListStore({.key = std::string(pref_keys::kServiceContacts),
                 .orderBy = &ServiceContact::updatedAt,
                 .document = {"shopServiceContacts", "contacts", "serviceContacts", "service_contacts_v1"},
                 .mergeTimeField = "updatedAt",
                 .shopWrites = &writes,
                 .logName = "service contact"},
                preferences, fence, sync, clock, logger),
      logger_(logger) {}

std::string ServiceContactStore::newId() { return newListRowId("sc_", 10); }

std::vector<ServiceContact> ServiceContactStore::forStore(const std::string& storeId,
                                                          std::optional<ShopServiceKind> kind) const {
  // The qualification is needed: this method hides the base's, and a plain forStore(storeId) would
  // call itself without end.
  auto contacts = ListStore::forStore(storeId);
  if (kind) std::erase_if(contacts, [&](const ServiceContact& c) { return c.kind != *kind; });
  return contacts;
}

std::optional<ServiceContact> ServiceContactStore::byId(const std::string& id,
                                                        std::optional<std::string> storeId) const {
  return rowById(id, storeId);
}

std::vector<ServiceContact> ServiceContactStore::search(const std::string& storeId, const std::string& query,
                                                        std::optional<ShopServiceKind> kind) const {
  const std::string q = asciiLowerCase(trimWhitespace(query));
  const std::string digits = keepAsciiDigits(query);
  auto contacts = forStore(storeId, kind);
  if (q.empty()) return contacts;
  // Phone and national id are searched by the query's digits when it has any, because remember and
  // upsert save them as digits: "081-234" looks for "081234" there, and for "081-234" in the text
  // fields. A query without digits falls back to the lowercased text.
  const std::string number = digits.empty() ? q : digits;
  auto has = [&q](const std::string& field) { return asciiLowerCase(field).find(q) != std::string::npos; };
  std::erase_if(contacts, [&](const ServiceContact& c) {
    const bool text =
        has(c.customerName) || has(c.accountName) || has(c.bankName) || has(c.billRef) || has(c.accountNo);
    const bool numbers = c.phone.find(number) != std::string::npos || c.nationalId.find(number) != std::string::npos;
    return !text && !numbers;
  });
  return contacts;
}

Future<void> ServiceContactStore::persistLocalOnly(std::string shop) {
  // Stands outside the try so that the error for a missing shop reaches the caller instead of the
  // log.
  if (normalizePhone(shop).empty()) throw StateError(kListStoreNoShop);
  try {
    co_await persistShopLocal(shop);
  } catch (...) {
    // Ending the error here lets store and remove go on to the cloud push after a failed local
    // write.
    logger_.debug("service contact persist failed: " + errorText(std::current_exception()));
  }
}

Future<void> ServiceContactStore::store(ServiceContact contact) {
  // The row is put in before trimming, so it counts towards the shop's limit, and listeners hear
  // of it before the slower writes are awaited.
  putRow(contact);
  const std::string shop = normalizePhone(contact.storeId);
  trimShop(shop, kCapPerShop);
  notify();
  co_await persistLocalOnly(shop);
  co_await pushShop(shop);
}

// The contact is taken by value because the coroutine goes on after its first suspension, when a
// caller's temporary may be gone.
Future<ServiceContact> ServiceContactStore::remember(ServiceContact given) {
  co_await hydrate();
  // The given values are cleaned the same way as saved ones, since the matching below compares
  // most of them exactly.
  const std::string shop = normalizePhone(given.storeId);
  const std::string phone = keepAsciiDigits(given.phone);
  const std::string nationalId = keepAsciiDigits(given.nationalId);
  const std::string billRef = trimWhitespace(given.billRef);
  const std::string accountNo = trimWhitespace(given.accountNo);
  const std::string customerName = trimWhitespace(given.customerName);
  const std::string accountName = trimWhitespace(given.accountName);
  const std::string bankName = trimWhitespace(given.bankName);
  if (phone.empty() && nationalId.empty() && billRef.empty() && accountNo.empty() && customerName.empty() &&
      accountName.empty()) {
    co_return given;
  }
  const std::string lowerName = asciiLowerCase(customerName);
  std::optional<ServiceContact> match;
  // The first contact that agrees in any one way wins, not the one that agrees in most: if the
  // first shares the bill reference and the third the phone, the first is taken.
  for (const auto& held : forStore(shop, given.kind)) {
    const bool samePhone = !phone.empty() && phone == held.phone;
    const bool sameBill = !billRef.empty() && billRef == held.billRef;
    // The bank must agree too, so an account number given without a bank matches only a contact
    // held without one.
    const bool sameAccount = !accountNo.empty() && accountNo == held.accountNo && held.bankName == bankName;
    // A name is a weak sign, so it is left out once a phone or bill reference is given: a known
    // name with an unknown phone does not merge by name.
    const bool sameName = !customerName.empty() && phone.empty() && billRef.empty() &&
                          asciiLowerCase(trimWhitespace(held.customerName)) == lowerName;
    if (samePhone || sameBill || sameAccount || sameName) {
      match = held;
      break;
    }
  }
  // Fields are copied one by one here and in upsert; one added to ServiceContact must be added in
  // both or it is lost on saving.
  ServiceContact contact;
  contact.id = match ? match->id : newId();
  contact.storeId = shop;
  contact.kind = given.kind;
  contact.updatedAt = clock().now();
  contact.customerName = givenOr(customerName, match, &ServiceContact::customerName);
  contact.nationalId = givenOr(nationalId, match, &ServiceContact::nationalId);
  contact.phone = givenOr(phone, match, &ServiceContact::phone);
  contact.bankName = givenOr(bankName, match, &ServiceContact::bankName);
  contact.accountNo = givenOr(accountNo, match, &ServiceContact::accountNo);
  contact.accountName = givenOr(accountName, match, &ServiceContact::accountName);
  contact.billRef = givenOr(billRef, match, &ServiceContact::billRef);
  co_await store(contact);
  co_return contact;
}

Future<ServiceContact> ServiceContactStore::upsert(ServiceContact given) {
  co_await hydrate();
  ServiceContact contact;
  contact.id = given.id.empty() ? newId() : given.id;
  contact.storeId = normalizePhone(given.storeId);
  contact.kind = given.kind;
  contact.updatedAt = clock().now();
  // No held contact is consulted, so a field left empty is saved as empty, unlike in remember.
  contact.customerName = trimWhitespace(given.customerName);
  contact.nationalId = keepAsciiDigits(given.nationalId);
  contact.phone = keepAsciiDigits(given.phone);
  contact.bankName = trimWhitespace(given.bankName);
  contact.accountNo = trimWhitespace(given.accountNo);
  contact.accountName = trimWhitespace(given.accountName);
  contact.billRef = trimWhitespace(given.billRef);
  co_await store(contact);
  co_return contact;
}

Future<void> ServiceContactStore::remove(std::string id, std::optional<std::string> storeId) {
  co_await hydrate();
  auto found = byId(id, storeId);
  // An unknown id, or one held by two shops when no shop is named, ends here with nothing written
  // or announced.
  if (!found) co_return;
  // The shop is compared as well, so another shop's contact with the same id stays.
  std::erase_if(rows(), [&](const ServiceContact& c) { return c.id == found->id && c.storeId == found->storeId; });
  notify();
  co_await persistLocalOnly(found->storeId);
  co_await pushShop(found->storeId);
}

Future<ShopCloudSyncResult> ServiceContactStore::pullFromCloud(std::string storeId) {
  co_await hydrate();
  const std::string shop = normalizePhone(storeId);
  if (shop.empty()) {
    lastPull_ = ShopCloudSyncResult{false, kNoShop, 0};
    notify();
    co_return lastPull_;
  }
  auto result = co_await pullShop(shop);
  // The empty-cloud text is set only if the pull succeeded, counted none and gave no message, and
  // the device holds none either; with three contacts held locally the message stays blank.
  if (result.ok && result.count == 0 && result.message.empty() && forStore(shop).empty()) {
    result.message = kCloudEmpty;
  }
  lastPull_ = result;
  notify();
  co_return lastPull_;
}

}  // namespace tamberlo
