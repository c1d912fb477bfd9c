/*
 * Stores a new product through a callback and, once that succeeds, hands it to the same in-memory
 * step the editor's save uses. The callbacks for storing, logging and contributing are each
 * optional. The catalogue and ledger are references and must outlive the pending write.
 */
#include "services/catalog/quick_add_product_service.hpp"

#include "core/error_text.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {
namespace {

constexpr const char* kQuickAddLocalFailure = "บันทึกข้อมูลในเครื่องไม่สำเร็จ";

// Takes the parts by value: the sheet may be closed before the write answers.
Future<ProductSaveResult> addQuickProduct(QuickAddProductService::Parts parts, std::string storeId, Product product) {
  std::exception_ptr refusal;
  try {
    // An unset callback counts as a write that succeeded.
    if (parts.storePatch) co_await parts.storePatch(storeId, product);
  } catch (...) {
    refusal = std::current_exception();
  }
  if (refusal) {
    // An error without text falls back to the fixed message, so a refusal always carries a reason.
    std::string message = errorText(refusal);
    co_return ProductSaveResult{.outcome = ProductSaveResult::Outcome::refused,
                                .message = message.empty() ? kQuickAddLocalFailure : std::move(message)};
  }
  // No category is passed, so the shop's category list stays as it is.
  holdStoredProduct(parts.catalog, parts.ledger, product);
  if (parts.logNewProduct) parts.logNewProduct(product);
  if (parts.contributeToCentral) parts.contributeToCentral(product);
  // The product is moved only here, after the last step that reads it.
  co_return ProductSaveResult{.outcome = ProductSaveResult::Outcome::saved, .record = std::move(product)};
}

}  // namespace

Future<ProductSaveResult> QuickAddProductService::add(std::string storeId, Product product) const {
  return addQuickProduct(parts_, std::move(storeId), std::move(product));
}

}  // namespace tamberlo
