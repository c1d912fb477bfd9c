/*
 * Holds accounting shares in memory by token and keeps them in step with the device's preferences
 * and the cloud. The operations that read or change shares wait for hydrate first, so loaded
 * records do not overwrite newer ones. A change is put in memory, announced with notify and
 * written by persistShares, which looks its tokens up in memory and so must come after put. The
 * cloudPublished flag ties the device to the cloud: it turns true after a successful write, and
 * syncNow publishes the shares that lack it.
 */
#include "services/tax/accounting_share_store.hpp"

#include <algorithm>
#include <set>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "domain/models/common/build_settings.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/reports/sales_csv.hpp"
#include "services/shop_rules/shop_phone.hpp"
#include "services/tax/accounting_share_cloud_layout.hpp"
#include "services/tax/purchase_tax_csv.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Layout = AccountingShareCloudLayout;

// More part documents than this is not a share this system wrote.
constexpr size_t kMostShareParts = 1000;

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx): four Thai letters take
// 12 bytes but count as 4.
size_t codePointCount(const std::string& text) {
  return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Tokens go into document paths: only the form this system makes passes.
bool isShareToken(const std::string& token) {
  // A UUID's 36 characters less its four hyphens leave 32. Slashes and other path characters do
  // not pass.
  return token.size() == 32 && std::all_of(token.begin(), token.end(),
                                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool within(const DateTime& at, const DateTime& from, const DateTime& to) {
  // Written as two negations so that a moment equal to either end counts as inside.
  return !at.isBefore(from) && !at.isAfter(to);
}

bool sameMoment(const std::optional<DateTime>& a, const DateTime& b) { return a && a->isAtSameMomentAs(b); }

std::string newShareToken() {
  std::string token = newUuidV4();
  std::erase(token, '-');
  return token;
}

std::string shareKey(const AccountingShare& share) {
  // load finds these keys by their prefix and takes store and token from the record, so the key is
  // not split again.
  return std::string(pref_keys::kAccountingSharePrefix) + share.storeId + "_" + share.token;
}

// A share's cloud documents, as the cloud takes them.
struct ShareCloudDocuments {
  std::vector<CloudMap> parts;
  CloudMap share;
};

struct StoredShares {
  std::vector<AccountingShare> current;
  // None when the former list does not read: it is then left as it is.
  std::optional<std::vector<AccountingShare>> former;
};

// One share that does not read costs only itself: the next write would
// otherwise lose the others.
void addStoredShare(std::vector<AccountingShare>& out, const Json& element, const Clock& clock) {
  // Text that did not parse arrives as a discarded value, which is not an object, and is skipped
  // here as well.
  if (!element.is_object()) return;
  try {
    auto share = AccountingShare::fromJson(element, clock);
    // The token is the key in memory and in storage, so a record without one cannot be kept.
    if (!share.token.empty()) out.push_back(std::move(share));
  } catch (const std::exception&) {
  }
}

std::optional<std::vector<AccountingShare>> formerShares(const std::string& stored, const Clock& clock) {
  const auto list = Json::parse(stored, nullptr, false);
  // None and an empty list differ: an empty array lets the former key be removed, while unreadable
  // text keeps it in place.
  if (!list.is_array()) return std::nullopt;
  std::vector<AccountingShare> out;
  for (const auto& element : list) addStoredShare(out, element, clock);
  return out;
}

}  // namespace

// The preferences, fence, scheduler, clock, logger and the cloud's members are held by reference
// and must outlive the store.
AccountingShareStore::AccountingShareStore(Preferences& preferences, AccountDeletionLocalFence& fence,
                                           Scheduler& scheduler, const Clock& clock, Logger& logger,
                                           AccountingShareCloud cloud, uint32_t iterations)
    : preferences_(preferences),
      fence_(fence),
      scheduler_(scheduler),
      clock_(clock),
      logger_(logger),
      cloud_(std::move(cloud)),
      iterations_(iterations) {}

AccountingShareStore::~AccountingShareStore() { *alive_ = false; }

void AccountingShareStore::notify() {
  changes_.update([](uint64_t n) { return n + 1; });
}

Subscription AccountingShareStore::listen(std::function<void()> listener) {
  return changes_.listen([listener = std::move(listener)](uint64_t) { listener(); });
}

std::string AccountingShareStore::publicUrl(const std::string& token) {
  return buildSettings().webBackOfficeOrigin + "/share/tax/" + token;
}

void AccountingShareStore::put(SharedShare share) {
  // A share put again under its token keeps its first place in the order; only the record is
  // replaced.
  if (!shares_.contains(share->token)) order_.push_back(share->token);
  // Replaces the pointer and not the record behind it, so background work that holds the earlier
  // version goes on reading it unchanged.
  shares_[share->token] = std::move(share);
}

std::optional<AccountingShare> AccountingShareStore::byToken(const std::string& token) const {
  auto it = shares_.find(token);
  if (it == shares_.end()) return std::nullopt;
  // Hands out a copy: a change to it reaches the store only through put.
  return *it->second;
}

std::vector<AccountingShare> AccountingShareStore::forStore(const std::string& storeId) const {
  const std::string shop = normalizePhone(storeId);
  std::vector<AccountingShare> out;
  for (const auto& token : order_) {
    const auto& share = *shares_.at(token);
    if (normalizePhone(share.storeId) == shop) out.push_back(share);
  }
  // The comparison is turned round to put the newest first; shares created at the same moment keep
  // their insertion order.
  std::stable_sort(out.begin(), out.end(), [](const AccountingShare& a, const AccountingShare& b) {
    return b.createdAt.isBefore(a.createdAt);
  });
  return out;
}

Future<void> AccountingShareStore::hydrate() {
  // The future is kept, so the stored list is read once, and a load that failed is not repeated
  // either.
  if (!hydration_) hydration_ = load();
  return *hydration_;
}

Future<void> AccountingShareStore::load() {
  try {
    std::vector<std::shared_ptr<const std::string>> stored;
    for (const std::string& key : preferences_.keysWithPrefix(pref_keys::kAccountingSharePrefix)) {
      if (auto text = preferences_.getSharedString(key)) stored.push_back(std::move(text));
    }
    const auto former = preferences_.getSharedString(pref_keys::kAccountingShares);
    // A busy shop's shares run to megabytes: read off the loop.
    const Clock& clock = clock_;
    auto read = co_await runInBackground(scheduler_, [stored = std::move(stored), former, &clock] {
      auto out = std::make_shared<StoredShares>();
      // Parsing without exceptions lets one broken entry be skipped instead of ending the whole
      // read.
      for (const auto& text : stored) addStoredShare(out->current, Json::parse(*text, nullptr, false), clock);
      if (former) out->former = formerShares(*former, clock);
      return out;
    });
    for (auto& share : read->current) put(std::make_shared<const AccountingShare>(std::move(share)));
    if (read->former) {
      std::vector<std::string> moved;
      // A share's own key is newer than the former list.
      for (auto& share : *read->former) {
        // A token listed twice in the former list is also caught here: the first one is put, the
        // second finds it present.
        if (shares_.contains(share.token)) continue;
        moved.push_back(share.token);
        put(std::make_shared<const AccountingShare>(std::move(share)));
      }
      co_await moveFormerShares(std::move(moved));
    }
  } catch (...) {
    logger_.debug("accounting share hydrate failed: " + errorText(std::current_exception()));
  }
  // Set after a failure too, so callers go on with whatever was loaded.
  hydrated_ = true;
  notify();
}

// The former list goes once every share in it has its own key.
Future<void> AccountingShareStore::moveFormerShares(std::vector<std::string> tokens) {
  const bool stored = co_await persistShares(std::move(tokens));
  // If the write was refused the former list stays, and the next load takes its shares from there
  // again.
  if (stored) preferences_.remove(pref_keys::kAccountingShares);
}

Future<bool> AccountingShareStore::persistShares(std::vector<std::string> tokens) {
  std::vector<SharedShare> shares;
  shares.reserve(tokens.size());
  // Each token must already be in memory, or at throws. Taking the pointers now fixes the versions
  // to be written, even if a share is replaced while the encoding runs.
  for (const auto& token : tokens) shares.push_back(shares_.at(token));
  // Nothing to write counts as success, which lets moveFormerShares drop a former list that holds
  // no new shares.
  if (shares.empty()) co_return true;
  // Sealed texts run to megabytes: encoded off the loop, stored by a commit
  // that does not hold it.
  auto entries = co_await runInBackground(scheduler_, [shares = std::move(shares)] {
    auto out = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    for (const auto& share : shares) out->emplace_back(shareKey(*share), share->toJson().dump());
    return out;
  });
  CommitStrings commit = [&preferences = preferences_,
                          &scheduler = scheduler_](std::vector<std::pair<std::string, std::string>> batch) {
    return preferences.commitStrings(scheduler, std::move(batch), {});
  };
  try {
    co_await deletionGuardedCommitStrings(fence_, std::move(commit), std::move(*entries),
                                          "accounting share not stored");
  } catch (const StateError& e) {
    logger_.debug(std::string("accounting share local write failed: ") + e.what());
    co_return false;
  }
  co_return true;
}

Future<AccountingShare> AccountingShareStore::create(AccountingShareRequest request) {
  co_await cloud_.scope.requireCloud(request.storeId);
  DemoShop::requireExternalConnection(request.storeId);
  co_await hydrate();
  // Measured on the trimmed text because deriveKey trims too: "  ab  " counts as 2 and is refused.
  if (codePointCount(trimWhitespace(request.password)) < 4) throw StateError(kPasswordTooShort);
  // An expiry equal to the send time is refused as well.
  if (!request.expiresAt.isAfter(request.sendAt)) throw StateError(kExpiryNotAfterSend);
  const std::string shop = normalizePhone(request.storeId);
  const DateTime from = request.periodFrom;
  const DateTime to = request.periodTo;
  const auto& supplement = request.supplementOf;
  std::set<std::string> sentIds;
  if (supplement) {
    // The earlier share's storeId is compared as it stands, so it must already be in normalized
    // form, as the shares made here are.
    if (supplement->storeId != shop || !sameMoment(supplement->periodFrom, from) ||
        !sameMoment(supplement->periodTo, to)) {
      throw StateError(kWrongSupplement);
    }
    // Sealed texts cannot be read back: what was sent is known by id.
    for (const auto& earlier : forStore(shop)) sentIds.insert(earlier.purchaseIds.begin(), earlier.purchaseIds.end());
  }
  std::vector<PurchaseTaxEntry> purchases;
  for (const auto& entry : request.purchases) {
    // For an ordinary share sentIds is empty, so only the period filters its entries.
    if (within(entry.invoiceDate, from, to) && !sentIds.contains(entry.id)) purchases.push_back(entry);
  }
  if (supplement && purchases.empty()) throw StateError(kNothingNew);

  AccountingShare share;
  share.token = newShareToken();
  share.storeId = shop;
  share.shopName = trimWhitespace(request.shopName);
  share.taxId = trimWhitespace(request.taxId);
  share.createdAt = clock_.now();
  share.sendAt = request.sendAt;
  share.expiresAt = request.expiresAt;
  share.periodFrom = from;
  share.periodTo = to;
  // A supplement adds purchase documents only, whatever the request says about sales.
  share.includeSalesTax = supplement ? false : request.includeSalesTax;
  share.includePurchaseTax = request.includePurchaseTax;
  if (share.includePurchaseTax) {
    // These ids are what a later supplement checks to leave out entries already sent; the sealed
    // text cannot tell it.
    for (const auto& entry : purchases) share.purchaseIds.push_back(entry.id);
  }
  // Supplements point to the first share and form no chain: if B supplements A, a share made from
  // B also names A.
  if (supplement) share.supplementOf = supplement->supplementOf.value_or(supplement->token);
  const std::string note = trimWhitespace(request.note);
  share.note =
      supplement ? "เอกสารภาษีซื้อเพิ่มเติมของรอบเดิม · " + std::to_string(purchases.size()) + " รายการ\n" + note : note;
  // The files and their sealing take far longer than a turn of the loop, and
  // so does picking a month of a busy shop's sales.
  const SharedShare sealed = co_await runInBackground(
      scheduler_, [share, shop, from, to, all = std::move(request.sales), purchases = std::move(purchases),
                   password = request.password, iterations = iterations_]() mutable {
        AccountingShareTexts texts;
        // A kind of data that is not included leaves its text empty, and the empty text is sealed
        // all the same.
        if (share.includeSalesTax) {
          std::vector<SaleRow> sales;
          for (const auto& sale : all) {
            if (normalizePhone(sale->storeId) == shop && sale->status != SaleStatus::voided &&
                within(sale->createdAt, from, to)) {
              sales.push_back(sale);
            }
          }
          texts.salesReceiptsCsv = SalesCsv::exportReceipts(sales);
          texts.salesLinesCsv = SalesCsv::exportLines(sales);
        }
        if (share.includePurchaseTax) texts.purchaseTaxCsv = PurchaseTaxCsv::exportEntries(purchases);
        AccountingShareSeal::seal(share, texts, password, iterations);
        return std::make_shared<const AccountingShare>(std::move(share));
      });
  // In memory and on the device before the cloud is tried, so a failed publish still leaves a
  // share that a later sync can send.
  put(sealed);
  notify();
  co_await persistShares({sealed->token});
  const bool published = co_await publishCloud(sealed);
  // Stored shares are immutable and may be in use elsewhere, so the flag is set on a copy that
  // then replaces the first version.
  auto done = std::make_shared<AccountingShare>(*sealed);
  done->cloudPublished = published;
  put(done);
  // The second write records the outcome; a flag left false makes syncNow publish the share again.
  co_await persistShares({done->token});
  notify();
  co_return *done;
}

Future<void> AccountingShareStore::revoke(std::string token) {
  co_await hydrate();
  auto found = byToken(token);
  if (!found) co_return;
  // Must be counted while the texts are still there: once they are emptied the answer would be 0
  // and the old parts would stay in the cloud.
  const size_t staleParts = Layout::partsNeeded(*found);
  AccountingShare share = *found;
  share.revokedAt = clock_.now();
  // Cleared before the first write, so if the app stops before the cloud is reached, the next sync
  // still publishes the revocation.
  share.cloudPublished = false;
  // A revoked share keeps no data, here or in the cloud.
  share.salesReceiptsCsv = {};
  share.salesLinesCsv = {};
  share.purchaseTaxCsv = {};
  put(share);
  notify();
  co_await persistShares({share.token});
  // The emptied share needs no parts of its own, so with three stale parts, numbers 0 to 2 are all
  // removed.
  const bool published = co_await publishCloud(shares_.at(share.token), staleParts);
  share.cloudPublished = published;
  put(share);
  if (!published) lastError_ = kRevokeNotPublished;
  co_await persistShares({share.token});
  notify();
}

Future<bool> AccountingShareStore::publishCloud(SharedShare share, size_t staleParts) {
  // Demo shops and devices without a cloud client give false without a log entry, since nothing
  // was tried.
  if (DemoShop::isDemo(share->storeId) || !cloud_.appExists()) co_return false;
  try {
    co_await writeCloud(share, staleParts);
    co_return true;
  } catch (...) {
    logger_.debug("accounting share cloud publish failed: " + errorText(std::current_exception()));
  }
  co_return false;
}

Future<void> AccountingShareStore::writeCloud(SharedShare share, size_t staleParts) {
  // Parts of hundreds of kilobytes each: laid out and converted off the loop.
  const auto written = co_await runInBackground(scheduler_, [share] {
    // The documents carry cloudPublished true even though the share in memory is not flagged until
    // the write has succeeded.
    const Layout layout = Layout::of(*share);
    auto out = std::make_shared<ShareCloudDocuments>();
    for (const auto& part : layout.parts) out->parts.push_back(cloudMapFromJson(part));
    out->share = cloudMapFromJson(layout.share);
    return std::shared_ptr<const ShareCloudDocuments>(std::move(out));
  });
  auto& documents = cloud_.documents;
  const CloudRetryOptions options{.label = "accountingShare.publish", .storeId = share->storeId};
  // Parts first: a reader never finds the share without its texts.
  for (size_t i = 0; i < written->parts.size(); ++i) {
    const DocumentPath path(Layout::partPath(share->token, i));
    // The call holds the path and the documents by value, so they stay alive through repeated
    // attempts.
    co_await cloud_.retry.call([&documents, path, written, i] { return documents.set(path, written->parts[i]); },
                               options);
  }
  const DocumentPath path(Layout::sharePath(share->token));
  co_await cloud_.retry.call([&documents, path, written] { return documents.set(path, written->share); }, options);
  // Starts after the parts just written: with 2 new and 5 stale, numbers 2, 3 and 4 go. This comes
  // last, when the share document no longer counts them.
  for (size_t i = written->parts.size(); i < staleParts; ++i) {
    const DocumentPath stale(Layout::partPath(share->token, i));
    co_await cloud_.retry.call([&documents, stale] { return documents.remove(stale); }, options);
  }
}

Future<Json> AccountingShareStore::readParts(Json shareDocument) {
  const size_t count = Layout::partCount(shareDocument);
  // Checked before the first read, so a wrong count cannot start a long run of requests; 1000
  // still passes.
  if (count > kMostShareParts) throw StateError("share has too many parts");
  const std::string token = shareDocument.value("token", "");
  auto& documents = cloud_.documents;
  std::vector<Json> parts;
  for (size_t i = 0; i < count; ++i) {
    const DocumentPath path(Layout::partPath(token, i));
    const DocumentSnapshot part = co_await cloud_.retry.call(
        [&documents, path] { return documents.get(path, ReadSource::Server); }, {.label = "accountingShare.fetch"});
    parts.push_back(part.exists ? cloudMapToJson(part.data) : Json());
  }
  co_return Layout::assemble(std::move(shareDocument), parts);
}

Future<void> AccountingShareStore::syncStore(std::string storeId) {
  if (DemoShop::isDemo(storeId)) co_return;
  if (co_await cloud_.scope.isDeviceOnly(storeId)) co_return;
  co_await hydrate();
  // Tested after the waits, with no further wait before the flag is set: two calls held up by the
  // same hydration cannot both go on.
  if (syncing_ || !cloud_.appExists() || storeId.empty()) co_return;
  syncing_ = true;
  lastError_.reset();
  notify();
  co_await syncNow(storeId);
  // Reached after a failed sync as well, because syncNow turns its errors into lastError_.
  syncing_ = false;
  notify();
}

Future<void> AccountingShareStore::syncNow(std::string storeId) {
  try {
    auto& documents = cloud_.documents;
    const Query query =
        Query(CollectionPath(Layout::kCollection)).where(FieldPath("storeId"), FilterOp::Equal, storeId);
    const QuerySnapshot listed =
        co_await cloud_.retry.call([&documents, query] { return documents.query(query, ReadSource::Server); },
                                   {.label = "accountingShare.list", .storeId = storeId});
    // For revocations still to be published: how many parts the cloud's version has. The local
    // texts are already emptied and cannot tell.
    std::map<std::string, size_t> staleParts;
    std::vector<std::string> changed;
    for (const auto& doc : listed.docs) {
      Json json = cloudMapToJson(doc.data);
      const auto cloudShare = AccountingShare::fromJson(json, clock_);
      const auto local = byToken(cloudShare.token);
      if (cloudShare.token.empty()) continue;
      if (local && local->revokedAt && !cloudShare.revokedAt) {
        // A revocation that has not reached the cloud is not undone.
        staleParts[local->token] = Layout::partCount(json);
        continue;
      }
      AccountingShare taken = cloudShare;
      if (Layout::partCount(json) > 0) {
        // Texts never change once sealed: a local copy of this sealing
        // saves reading its parts again.
        if (local && local->passwordSalt == cloudShare.passwordSalt && !local->salesReceiptsCsv.empty()) {
          taken.salesReceiptsCsv = local->salesReceiptsCsv;
          taken.salesLinesCsv = local->salesLinesCsv;
          taken.purchaseTaxCsv = local->purchaseTaxCsv;
        } else {
          taken = AccountingShare::fromJson(co_await readParts(json), clock_);
        }
      }
      // Flagged as published because it came from the cloud; the loop below then passes it over.
      put(taken.copyWith(true));
      changed.push_back(taken.token);
    }
    // forStore returns copies, so the puts inside this loop do not disturb it.
    for (const auto& share : forStore(storeId)) {
      if (share.cloudPublished) continue;
      auto stale = staleParts.find(share.token);
      const size_t oldParts = stale == staleParts.end() ? 0 : stale->second;
      const bool published = co_await publishCloud(shares_.at(share.token), oldParts);
      // One failed publish ends the round, and lastSyncAt_ keeps its earlier value.
      if (!published) throw StateError(kPublishFailed);
      put(share.copyWith(true));
      changed.push_back(share.token);
    }
    co_await persistShares(std::move(changed));
    lastSyncAt_ = clock_.now();
  } catch (...) {
    lastError_ = kSyncFailed;
    logger_.debug("accounting share sync failed: " + errorText(std::current_exception()));
  }
}

Future<std::optional<AccountingShare>> AccountingShareStore::fetchForViewer(std::string token) {
  co_await hydrate();
  // Without a cloud client only the device's own copy can answer. With one, the cloud decides, and
  // a missing document or an error gives none even if a local copy exists.
  if (!cloud_.appExists()) co_return byToken(token);
  if (!isShareToken(token)) co_return std::nullopt;
  try {
    auto& documents = cloud_.documents;
    const DocumentPath path(Layout::sharePath(token));
    const DocumentSnapshot snapshot = co_await cloud_.retry.call(
        [&documents, path] { return documents.get(path, ReadSource::Server); }, {.label = "accountingShare.fetch"});
    if (!snapshot.exists || snapshot.data.empty()) co_return std::nullopt;
    Json json = cloudMapToJson(snapshot.data);
    // The parts must be joined before the record is built, since the share document alone has
    // empty texts.
    if (Layout::partCount(json) > 0) json = co_await readParts(std::move(json));
    auto share = AccountingShare::fromJson(json, clock_);
    // The token asked for is what the texts are opened with, so texts sealed for another share
    // will not open under it.
    share.token = token;
    // Kept in memory only; this method writes nothing to the device.
    put(share);
    notify();
    co_return share;
  } catch (...) {
    logger_.debug("accounting share cloud fetch failed: " + errorText(std::current_exception()));
  }
  co_return std::nullopt;
}

Future<void> AccountingShareStore::importSharePack(AccountingShare share) {
  co_await hydrate();
  // Checked before put, because the token becomes part of a storage key and of cloud paths. A pack
  // with a known token replaces that share.
  if (!isShareToken(share.token)) throw StateError(kBadPack);
  put(share);
  notify();
  co_await persistShares({share.token});
}

Future<std::optional<AccountingShareTexts>> AccountingShareStore::unlock(AccountingShare share, std::string password) {
  // Share and password are moved into the work, so it does not depend on the caller's objects
  // while it runs.
  return runInBackground(scheduler_, [share = std::move(share), password = std::move(password)] {
    return AccountingShareSeal::open(share, password);
  });
}

bool AccountingShareStore::verifyPassword(const AccountingShare& share, const std::string& password) {
  // Opens all three texts and discards them, so it costs as much as a full unlock.
  return AccountingShareSeal::open(share, password).has_value();
}

}  // namespace tamberlo
