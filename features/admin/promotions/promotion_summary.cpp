/*
 * Turns a promotion rule into the texts and glyphs that show it. promotionSummary() picks a
 * sentence by kind and fills it through the number, time and name helpers; gift and category names
 * are looked up in what the caller passes in, and an id that is not found is shown as it is.
 */
#include "features/admin/promotions/promotion_summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "services/catalog/catalog_index.hpp"

namespace tamberlo {
namespace {

struct PromoKindLook {
  MaterialIcon icon;
  const char* description;
};

// The kind's numeric value is the index into the table, so the rows must keep the order of
// PromoType and a new kind needs a row.
const PromoKindLook& lookOf(PromoType type) {
  static const PromoKindLook kLooks[] = {
      {MaterialIcon("local_offer"), "ลด % จากราคาสินค้าที่เลือก"},
      {MaterialIcon("payments"), "ลดเป็นบาท จากราคาสินค้าที่เลือก"},
      {MaterialIcon("card_giftcard"), "ซื้อสินค้าหลัก แล้วแถมสินค้าอีกชิ้น"},
      {MaterialIcon("receipt_long"), "ยอดบิลครบเงื่อนไข แล้วได้ของแถม"},
      {MaterialIcon("alarm"), "ลดเฉพาะช่วงเวลา + หมวดสินค้า"},
      {MaterialIcon("inventory_2"), "ซื้อครบชุดได้ราคาสุดคุ้ม"},
      {MaterialIcon("stacked_bar_chart"), "ยิ่งซื้อเยอะ ลดท้ายบิลยิ่งมาก"},
  };
  return kLooks[static_cast<size_t>(type)];
}

std::string giftName(const Promotion& promotion, const CatalogIndex& products) {
  if (!promotion.giftProductId) return "-";
  const Product* gift = products.byId(*promotion.giftProductId);
  return gift ? gift->name : *promotion.giftProductId;
}

// Only the first category is named, even when the rule has more; a rule with none applies to all
// and says so.
std::string categoryName(const Promotion& promotion, const std::vector<Category>& categories) {
  if (promotion.categoryIds.empty()) return "ทุกหมวด";
  const std::string& first = promotion.categoryIds.front();
  const auto found =
      std::find_if(categories.begin(), categories.end(), [&](const Category& c) { return c.id == first; });
  return found == categories.end() ? first : found->name;
}

}  // namespace

std::string promoWholeText(double value) {
  char text[48];
  // Rounding comes first because "%.0f" alone takes halves to the even number: 4.5 would print "4"
  // instead of "5".
  std::snprintf(text, sizeof text, "%.0f", std::round(value));
  return text;
}

MaterialIcon promoKindIcon(PromoType type) { return lookOf(type).icon; }
const char* promoKindDescription(PromoType type) { return lookOf(type).description; }

std::string formatPromoMinutes(const std::optional<int64_t>& minutes) {
  if (!minutes) return "--:--";
  // 845 gives 14 and 5, so "14:05". Only the hour is capped: 1500 is 25 hours and 0 minutes and
  // prints "23:00". Adding 60 before the second remainder keeps the minutes of a negative value
  // within 0 to 59.
  const int64_t hours = std::clamp<int64_t>(*minutes / 60, 0, 23);
  const int64_t rest = (*minutes % 60 + 60) % 60;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(hours), static_cast<long long>(rest));
  return text;
}

std::string promotionSummary(const Promotion& p, const CatalogIndex& products,
                             const std::vector<Category>& categories) {
  const std::string count = std::to_string(p.productIds.size());
  switch (p.type) {
    case PromoType::percentOff:
      return "ลด " + promoWholeText(p.percentOff) + "% · " + count + " สินค้า";
    case PromoType::amountOff:
      return "ลด " + promoWholeText(p.amountOff) + " บาท/ชิ้น · " + count + " สินค้า";
    case PromoType::freeGift:
      return "ซื้อครบ " + promoWholeText(p.buyQty) + " · ของแถม: " + giftName(p, products);
    case PromoType::billSpendGift:
      return "ยอดบิล ≥ " + promoWholeText(p.minBillAmount) + " · ของแถม: " + giftName(p, products);
    case PromoType::timeCategory:
      return categoryName(p, categories) + " · " + formatPromoMinutes(p.startTimeMinutes) + "–" +
             formatPromoMinutes(p.endTimeMinutes) + " · ลด " + promoWholeText(p.percentOff) + "%";
    case PromoType::bundleSet:
      return "ครบ " + promoWholeText(p.bundleQty) + " · ราคาชุด " + promoWholeText(p.bundlePrice) + " บาท";
    case PromoType::qtyLadderBill:
      return "ขั้นบันได " + std::to_string(p.ladder.size()) + " ระดับ · ลดท้ายบิล";
  }
  // Reached only by a value outside the listed kinds.
  return {};
}

}  // namespace tamberlo
