#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/storage/local_shop_cloud_scope.hpp"
#include "domain/models/catalog/product.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_documents.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/price_check/price_check_api.hpp"
#include "services/price_check/price_check_catalog.hpp"
#include "services/price_check/price_check_link.hpp"

namespace tamberlo {

// The shop's published price check: the document `shopPriceChecks/{shopId}`
// with the catalogue, the shop name, an access token drawn at the first
// publication and kept, and the on/off switch. Short codes the endpoint
// gave are remembered for the run.
class PriceCheckStore {
 public:
  static constexpr const char* kCollection = "shopPriceChecks";

  PriceCheckStore(CloudDocuments& documents, std::function<bool()> cloudAvailable, LocalShopCloudScope& scope,
                  Scheduler& scheduler, PriceCheckApi& api);

  // None for the demo shop, a device-only shop or a shop never published.
  Future<std::optional<PriceCheckLink>> load(std::string shopId);
  // The document must exist already.
  Future<void> setEnabled(std::string shopId, bool enabled);
  Future<PriceCheckLink> publish(std::vector<Product> products, std::string shopName, std::string shopId);
  // As publish, over the live catalogue (which must outlive the call): its
  // rows are taken on the loop after the shop's checks, the encoding runs
  // on a worker, so a large catalogue is never copied whole.
  Future<PriceCheckLink> publish(const CatalogIndex& catalog, std::string shopName, std::string shopId);
  // As publish, with the catalogue already built (off the loop by its caller).
  Future<PriceCheckLink> publishCatalog(PriceCheckCatalog catalog, std::string shopName, std::string shopId);

 private:
  // The shop id unchanged (not normalised): StateError "รหัสร้านไม่ถูกต้อง"
  // unless ^[A-Za-z0-9_-]{8,40}$, "กรุณาเชื่อมต่อคลาวด์แล้วลองใหม่" without a
  // cloud client.
  DocumentPath documentOf(const std::string& shopId) const;
  Future<PriceCheckLink> shorten(PriceCheckLink link);
  // The shop's checks, then the catalogue `build` gives, then the write.
  Future<PriceCheckLink> publishBuilt(std::function<Future<PriceCheckCatalog>()> build, std::string shopName,
                                      std::string shopId);
  struct PriceCheckWrite {
    DocumentPath path;
    PriceCheckCatalog catalog;
    std::string shopName;
    std::string shopId;
    std::string freshToken;
    std::shared_ptr<PriceCheckLink> result;
  };
  // One run of the transaction body: reads, then writes unless unchanged.
  Future<CloudValue> writeOnce(Transaction& transaction, PriceCheckWrite write);
  Future<PriceCheckLink> writeInTransaction(DocumentPath path, PriceCheckCatalog catalog, std::string shopName,
                                            std::string shopId);

  CloudDocuments& documents_;
  std::function<bool()> cloudAvailable_;
  LocalShopCloudScope& scope_;
  Scheduler& scheduler_;
  PriceCheckApi& api_;
  // shop id + ":" + token → short code.
  std::unordered_map<std::string, std::string> shortCodes_;
};

}  // namespace tamberlo
