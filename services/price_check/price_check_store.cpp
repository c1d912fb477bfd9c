/*
 * Publishes a shop's price catalogue to its cloud document, reads it back as a link and switches
 * it on or off. Both publish overloads wrap the catalogue build in a callback for publishBuilt,
 * which goes on to publishCatalog, writeInTransaction and the transaction body writeOnce.
 * Published and loaded links both end in shorten, which adds a short code when it can and shares
 * the shortCodes_ map between calls. The cloud scope is asked again along the way, since the
 * shop's state may change while a coroutine is suspended.
 */
#include "services/price_check/price_check_store.hpp"

#include <chrono>
#include <memory>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/codec/base64.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

constexpr auto kPriceCheckReadLimit = 20s;
constexpr auto kPriceCheckPublishLimit = 25s;

// The id becomes the last part of the document path, so a character such as '/' must not get
// through; "shop_001", with 8 characters, is just long enough.
bool isPriceCheckDocumentId(const std::string& id) {
  if (id.size() < 8 || id.size() > 40) return false;
  for (char c : id) {
    const bool allowed =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

// Null for a missing key or a value that is not a string, so callers treat both alike. The pointer
// reaches into `data` and lives only as long as that map.
const std::string* priceCheckField(const CloudMap& data, const char* key) {
  auto found = data.find(key);
  return found != data.end() && found->second.type() == CloudValue::Type::String ? &found->second.asString() : nullptr;
}

// 32 secure random bytes, URL-safe Base64 without "=": 43 characters.
std::string freshPriceCheckToken() { return base64UrlEncode(secureRandomBytes(32), false); }

}  // namespace

PriceCheckStore::PriceCheckStore(CloudDocuments& documents, std::function<bool()> cloudAvailable,
                                 LocalShopCloudScope& scope, Scheduler& scheduler, PriceCheckApi& api)
    : documents_(documents),
      cloudAvailable_(std::move(cloudAvailable)),
      scope_(scope),
      scheduler_(scheduler),
      api_(api) {}

DocumentPath PriceCheckStore::documentOf(const std::string& shopId) const {
  if (!isPriceCheckDocumentId(shopId)) throw StateError("รหัสร้านไม่ถูกต้อง");
  if (!cloudAvailable_()) throw StateError("กรุณาเชื่อมต่อคลาวด์แล้วลองใหม่");
  return CollectionPath(kCollection).doc(shopId);
}

// The demo and device-only shops leave before documentOf, so they get none instead of its errors
// for a bad id or an absent cloud.
Future<std::optional<PriceCheckLink>> PriceCheckStore::load(std::string shopId) {
  if (DemoShop::isDemo(shopId)) co_return std::nullopt;
  const bool deviceOnly = co_await scope_.isDeviceOnly(shopId);
  if (deviceOnly) co_return std::nullopt;
  const DocumentPath path = documentOf(shopId);
  Future<DocumentSnapshot> read = documents_.get(path, ReadSource::Server);
  const DocumentSnapshot snapshot = co_await withTimeout(scheduler_, read, kPriceCheckReadLimit, "priceCheck.load");
  if (!snapshot.exists) co_return std::nullopt;
  const PriceCheckLink link = co_await shorten(PriceCheckLink::fromDocument(snapshot.data));
  co_return link;
}

Future<void> PriceCheckStore::setEnabled(std::string shopId, bool enabled) {
  co_await scope_.requireCloud(shopId);
  DemoShop::requireCloudFeature(shopId);
  const DocumentPath path = documentOf(shopId);
  Future<void> update = documents_.update(path, {{"enabled", enabled}, {"updatedAt", CloudValue::serverTimestamp()}});
  co_await withTimeout(scheduler_, update, kPriceCheckReadLimit, "priceCheck.setEnabled");
}

Future<PriceCheckLink> PriceCheckStore::publish(std::vector<Product> products, std::string shopName,
                                                std::string shopId) {
  // shopId is copied into the callback because the same string is moved into publishBuilt below.
  // The products live in the callback, which publishBuilt holds in its coroutine until the build
  // is done.
  std::function<Future<PriceCheckCatalog>()> build = [this, shopId, products = std::move(products)] {
    return priceCheckCatalogOffLoop(scheduler_, shopId, products);
  };
  return publishBuilt(std::move(build), std::move(shopName), std::move(shopId));
}

Future<PriceCheckLink> PriceCheckStore::publish(const CatalogIndex& catalog, std::string shopName, std::string shopId) {
  std::function<Future<PriceCheckCatalog>()> build = [this, shopId, &catalog] {
    return priceCheckCatalogOffLoop(scheduler_, shopId, catalog.products());
  };
  return publishBuilt(std::move(build), std::move(shopName), std::move(shopId));
}

Future<PriceCheckLink> PriceCheckStore::publishBuilt(std::function<Future<PriceCheckCatalog>()> build,
                                                     std::string shopName, std::string shopId) {
  co_await scope_.requireCloud(shopId);
  DemoShop::requireCloudFeature(shopId);
  Future<PriceCheckCatalog> building = build();
  const PriceCheckCatalog catalog = co_await building;
  const PriceCheckLink link = co_await publishCatalog(catalog, std::move(shopName), std::move(shopId));
  co_return link;
}

// Repeats the checks of publishBuilt, as callers may come here directly and the shop's scope may
// have changed during the build.
Future<PriceCheckLink> PriceCheckStore::publishCatalog(PriceCheckCatalog catalog, std::string shopName,
                                                       std::string shopId) {
  co_await scope_.requireCloud(shopId);
  DemoShop::requireCloudFeature(shopId);
  const DocumentPath path = documentOf(shopId);
  const PriceCheckLink written =
      co_await writeInTransaction(path, std::move(catalog), trimWhitespace(shopName), shopId);
  const PriceCheckLink link = co_await shorten(written);
  co_return link;
}

Future<PriceCheckLink> PriceCheckStore::writeInTransaction(DocumentPath path, PriceCheckCatalog catalog,
                                                           std::string shopName, std::string shopId) {
  // The token is drawn here, outside the body, so that a repeated run of the transaction offers
  // the same one.
  PriceCheckWrite write{.path = std::move(path),
                        .catalog = std::move(catalog),
                        .shopName = std::move(shopName),
                        .shopId = std::move(shopId),
                        .freshToken = freshPriceCheckToken(),
                        .result = std::make_shared<PriceCheckLink>()};
  // Shared by all copies of `write`, so what the body stored can be read here after the body
  // itself has been moved away.
  const std::shared_ptr<PriceCheckLink> result = write.result;
  TransactionBody body = [this, write](Transaction& transaction) { return writeOnce(transaction, write); };
  co_await documents_.runTransaction(std::move(body), TransactionOptions{.timeout = kPriceCheckPublishLimit});
  co_return *result;
}

// Takes `write` by value so that each run owns its data across the awaits; the link leaves through
// the shared result.
Future<CloudValue> PriceCheckStore::writeOnce(Transaction& transaction, PriceCheckWrite write) {
  const DocumentSnapshot stored = co_await transaction.get(write.path);
  if (stored.exists) {
    const std::string* sha = priceCheckField(stored.data, "catalogSha256");
    const std::string* name = priceCheckField(stored.data, "shopName");
    // An unchanged catalogue under the same name is not written again.
    if (sha && *sha == write.catalog.catalogSha256 && name && *name == write.shopName) {
      *write.result = PriceCheckLink::fromDocument(stored.data);
      co_return CloudValue();
    }
  }
  // An existing token is kept so that links already handed out go on matching; a missing, empty or
  // non-string one is replaced by the fresh token.
  const std::string* storedToken = stored.exists ? priceCheckField(stored.data, "token") : nullptr;
  const auto storedEnabled = stored.data.find("enabled");
  // A shop switched off stays off when it publishes again; true is used only when no boolean is
  // stored.
  const bool keepEnabled =
      storedEnabled != stored.data.end() && storedEnabled->second.type() == CloudValue::Type::Boolean;
  CloudMap document{
      {"catalogGzipBase64", write.catalog.catalogGzipBase64},
      {"catalogSha256", write.catalog.catalogSha256},
      {"productCount", write.catalog.productCount},
      {"storeId", write.shopId},
      {"shopName", write.shopName},
      {"schema", "price_check_v1"},
      {"token", storedToken != nullptr && !storedToken->empty() ? *storedToken : write.freshToken},
      {"enabled", keepEnabled ? storedEnabled->second.asBool() : true},
      {"updatedAt", CloudValue::serverTimestamp()},
  };
  // Asked again after the read and before the write: a refusal here leaves this run's result and
  // document unset.
  co_await scope_.requireCloud(write.shopId);
  *write.result = PriceCheckLink::fromDocument(document);
  transaction.set(write.path, std::move(document));
  co_return CloudValue();
}

Future<PriceCheckLink> PriceCheckStore::shorten(PriceCheckLink link) {
  co_await scope_.requireCloud(link.storeId);
  if (isPriceCheckShopPhone(link.storeId)) co_return link;
  // The token is part of the key, so a code remembered for one token is not given to a link with
  // another.
  const std::string key = link.storeId + ":" + link.token;
  if (auto known = shortCodes_.find(key); known != shortCodes_.end()) co_return link.withShortCode(known->second);
  // A switched-off link is not looked up at the endpoint, but a code already remembered was still
  // added above.
  if (!link.enabled) co_return link;
  std::optional<std::string> code;
  try {
    PriceCheckQuery query{.storeId = link.storeId, .token = link.token};
    const nlohmann::ordered_json answer = co_await api_.fetch(std::move(query));
    const auto found = answer.find("shortCode");
    if (found != answer.end() && found->is_string() && isPriceCheckShortCode(found->get<std::string>())) {
      code = found->get<std::string>();
    }
  } catch (...) {
    // A link without a short code still works through its legacy address.
  }
  // Nothing is remembered after a failure or an unusable answer, so the next call asks again.
  if (!code) co_return link;
  shortCodes_[key] = *code;
  co_return link.withShortCode(*code);
}

}  // namespace tamberlo
