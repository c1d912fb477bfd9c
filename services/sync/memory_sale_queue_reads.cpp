// The views of the sale history that screens, uploads and stock read.
#include <algorithm>

#include "core/demo_shop.hpp"
#include "platform/async/off_loop.hpp"
#include "services/auth/shop_phone.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

// An empty answer covers both a blank store and a bill that is not held, so callers treat the two
// alike. While sales_ stays unchanged, a returned key can be looked up and dereferenced without
// another test.
std::optional<SaleKey> MemorySaleQueue::resolveKey(std::string_view saleId, std::string_view storeId) const {
  // Sales kept under an unscoped key are never reached by id.
  if (normalizePhone(storeId).empty()) return std::nullopt;
  SaleKey key = SaleKey::of(storeId, saleId);
  if (!sales_.contains(key)) return std::nullopt;
  return key;
}

// Both tests must hold, so a sale of an ordinary shop never expires, whatever its age.
bool MemorySaleQueue::expiredDemoSale(const Sale& sale) const {
  return DemoShop::isDemo(sale.storeId) && !DemoShop::isCurrentDay(sale.storeId, clock_.now());
}

std::vector<SaleRow> MemorySaleQueue::receipts() const {
  std::vector<SaleRow> visible;
  for (const auto& [key, sale] : sales_) {
    if (!hidden(*sale)) visible.push_back(sale);
  }
  return visible;
}

Future<std::shared_ptr<std::vector<SaleRow>>> MemorySaleQueue::receiptsInSlices() {
  // A copy let go (changed meanwhile, or by its taker) is freed off the loop.
  std::shared_ptr<std::vector<SaleRow>> visible = freedOffLoop(scheduler_, std::vector<SaleRow>{});
  visible->reserve(sales_.size());
  // The iterator below stays held while the loop runs other work, and the version tells whether
  // sales_ changed in that time. A null answer therefore means the caller has to start again,
  // while an empty history gives an empty list without waiting.
  const uint64_t version = sales_.version();
  auto next = sales_.begin();
  while (next != sales_.end()) {
    for (size_t taken = 0; taken < kReceiptsPerTurn && next != sales_.end(); ++taken, ++next) {
      if (!hidden(*next->second)) visible->push_back(next->second);
    }
    co_await nextLoopTurn(scheduler_);
    if (sales_.version() != version) co_return nullptr;  // the place held may be gone
  }
  co_return visible;
}

std::vector<SaleRow> MemorySaleQueue::all() const {
  std::vector<SaleRow> sorted = receipts();
  // Newest first; the stable sort leaves bills with equal times in the order receipts() gave them.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SaleRow& a, const SaleRow& b) { return a->createdAt.isAfter(b->createdAt); });
  return sorted;
}

std::vector<SaleRow> MemorySaleQueue::forStore(std::string_view storeId) const {
  const std::string code = normalizePhone(storeId);
  // Without this return, a blank code would match every sale whose own store id normalizes to
  // nothing.
  if (code.empty()) return {};
  std::vector<SaleRow> shop;
  for (const SaleRow& sale : all()) {
    if (normalizePhone(sale->storeId) == code) shop.push_back(sale);
  }
  return shop;
}

SaleRow MemorySaleQueue::get(std::string_view saleId, std::string_view storeId) const {
  const std::optional<SaleKey> key = resolveKey(saleId, storeId);
  if (!key) return nullptr;
  // resolveKey has just found the key, so the lookup cannot miss. A hidden bill is answered with
  // null, just like an absent one.
  const SaleRow sale = *sales_.find(*key);
  return hidden(*sale) ? nullptr : sale;
}

Future<std::vector<SaleRow>> MemorySaleQueue::pending() const {
  std::vector<SaleRow> unsent;
  for (const auto& [key, sale] : sales_) {
    if (!sale->cloudSynced && !hidden(*sale) && !DemoShop::isDemo(sale->storeId) &&
        !normalizePhone(sale->storeId).empty()) {
      unsent.push_back(sale);
    }
  }
  return Future<std::vector<SaleRow>>::value(std::move(unsent));
}

int MemorySaleQueue::pendingCount() const {
  int count = 0;
  for (const auto& [key, sale] : sales_) {
    if (!sale->cloudSynced && !DemoShop::isDemo(sale->storeId) && !normalizePhone(sale->storeId).empty()) ++count;
  }
  return count;
}

std::vector<SaleRow> MemorySaleQueue::needingStockApplied() const {
  std::vector<SaleRow> waiting;
  for (const auto& [key, sale] : sales_) {
    // A sale leaves this list once its stockApplied mark is set, which is what stops its stock
    // from being taken again.
    if (!sale->stockApplied && sale->status != SaleStatus::voided && sale->soldBy != "demo" &&
        !expiredDemoSale(*sale) && !normalizePhone(sale->storeId).empty()) {
      waiting.push_back(sale);
    }
  }
  return waiting;
}

}  // namespace tamberlo
