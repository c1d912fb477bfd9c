/*
 * Parks carts with their totals fixed and gives them back to the shop they belong to. heldBillOf()
 * makes the bill, add() stores it, take() removes it, and recalledCart() marks its totals for
 * working out again. All shops share one list, and sameShop() decides which bills forStore() and
 * take() hand over.
 */
#include "features/hub/held_bills.hpp"

#include <algorithm>

#include "core/demo_shop.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

HeldBill heldBillOf(const CartState& cart, const HeldCartTotals& totals, std::string storeId, DateTime heldAt,
                    std::string id) {
  CartState frozen = cart.copyWith({.coalescedSubtotal = totals.subtotal,
                                    .coalescedDiscount = totals.discount,
                                    .coalescedTotal = totals.total,
                                    .vatAmount = totals.vat,
                                    .totalsDirty = false});
  return HeldBill{.id = std::move(id), .storeId = std::move(storeId), .heldAt = heldAt, .cart = std::move(frozen)};
}

CartState recalledCart(const HeldBill& bill) { return bill.cart.copyWith({.totalsDirty = true}); }

bool HeldBillsNotifier::sameShop(std::string_view a, std::string_view b) {
  const std::string codeA = normalizePhone(a);
  const std::string codeB = normalizePhone(b);
  // Ids without digits (the legacy demo id) are compared as written.
  if (codeA.empty() || codeB.empty()) return a == b;
  return codeA == codeB;
}

std::vector<HeldBill> HeldBillsNotifier::forStore(std::string_view storeId) const {
  std::vector<HeldBill> mine;
  // Without this, sameShop() would match an empty id to bills whose own id is empty.
  if (storeId.empty()) return mine;
  for (const HeldBill& bill : all()) {
    if (sameShop(bill.storeId, storeId)) mine.push_back(bill);
  }
  return mine;
}

std::vector<HeldBill> HeldBillsNotifier::add(HeldBill bill) {
  // The list is built anew with the bill in front, then both stored and returned.
  std::vector<HeldBill> next{std::move(bill)};
  next.insert(next.end(), all().begin(), all().end());
  bills_.set(next);
  return next;
}

std::optional<HeldBill> HeldBillsNotifier::take(std::string_view storeId, const std::string& id) {
  auto found = std::find_if(all().begin(), all().end(), [&](const HeldBill& b) { return b.id == id; });
  if (found == all().end() || storeId.empty() || !sameShop(found->storeId, storeId)) return std::nullopt;
  // Copied before set() replaces the list that found points into.
  HeldBill taken = *found;
  std::vector<HeldBill> rest;
  for (const HeldBill& bill : all()) {
    if (bill.id != id) rest.push_back(bill);
  }
  bills_.set(std::move(rest));
  return taken;
}

std::vector<HeldBill> HeldBillsNotifier::clearExpiredDemo(const std::string& currentDemoStoreId) {
  std::vector<HeldBill> kept;
  for (const HeldBill& bill : all()) {
    // Demo ids are compared exactly here, not through sameShop(); bills of other shops stay
    // whatever the current id is.
    if (!DemoShop::isDemo(bill.storeId) || bill.storeId == currentDemoStoreId) kept.push_back(bill);
  }
  bills_.set(kept);
  return kept;
}

}  // namespace tamberlo
