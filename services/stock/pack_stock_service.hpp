#pragma once

#include <string>
#include <utility>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

class CatalogProviders;
class ShopProductPatchStore;
class StockLedger;

// A listed link: both products with their ledger stock in `stock`.
struct PackLinkRow {
  Product pack;
  Product piece;
};

// "#,##0.###" with en_US symbols.
std::string packQty(double value);

// What a link, an unlink or a break is to write: the products to store as
// patches (a break's carry a stock adjustment) and the stock levels they
// set. Nothing to write, with a notice: the change was refused.
struct PackStockChange {
  std::vector<Product> written;
  std::vector<std::pair<std::string, double>> levels;
  bool stockAdjustment = false;
  std::string notice;  // empty: none
};

// Pack links and pack breaks of the shop's products: the device stores the
// changed products first, and only the ones it stored enter the catalogue
// and the stock ledger, with one move of the catalogue revision. A refused
// write leaves memory as it was.
class PackStockService {
 public:
  PackStockService(CatalogProviders& catalog, StockLedger& ledger, ShopProductPatchStore& patches)
      : catalog_(catalog), ledger_(ledger), patches_(patches) {}

  // Each answers the notice to show (empty: none): the change's own, or the
  // device's reason for refusing it. Never fails. Without a shop the change
  // is held in memory only.

  // Links `pack` to `piece`; refused for one product on both sides.
  Future<std::string> link(std::string storeId, Product pack, Product piece, double qty, std::string unit,
                           DateTime now) const;
  Future<std::string> unlink(std::string storeId, Product pack, DateTime now) const;
  // Breaks `packs` of the row's pack product into pieces; refused when the
  // pack stock is short. Nothing happens for `packs` not above 0.
  Future<std::string> breakPacks(std::string storeId, PackLinkRow row, double packs, DateTime now) const;

 private:
  Future<std::string> apply(std::string storeId, PackStockChange change) const;

  CatalogProviders& catalog_;
  StockLedger& ledger_;
  ShopProductPatchStore& patches_;
};

}  // namespace tamberlo
