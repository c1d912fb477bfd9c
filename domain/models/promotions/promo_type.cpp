/*
 * Maps promotion kinds to text through two constant tables, one with the names used in stored
 * rules and one with Thai labels for display. The name table serves both directions, so a name
 * written by toName is found again by promoTypeFromName.
 */
#include "domain/models/promotions/promo_type.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

using T = PromoType;

// Renaming a string here makes rules already stored under the old text read as percentOff.
constexpr std::pair<T, const char*> kPromoTypeNames[] = {
    {T::percentOff, "percentOff"},       {T::amountOff, "amountOff"},       {T::freeGift, "freeGift"},
    {T::billSpendGift, "billSpendGift"}, {T::timeCategory, "timeCategory"}, {T::bundleSet, "bundleSet"},
    {T::qtyLadderBill, "qtyLadderBill"},
};

constexpr std::pair<T, const char*> kLabels[] = {
    {T::percentOff, "ส่วนลดเปอร์เซ็นต์ (%)"},
    {T::amountOff, "ส่วนลดจำนวนเงิน (บาท)"},
    {T::freeGift, "ของแถม"},
    {T::billSpendGift, "ซื้อครบยอดต่อบิล รับของแถม"},
    {T::timeCategory, "โปรช่วงเวลาตามหมวดสินค้า"},
    {T::bundleSet, "ซื้อเป็นชุดราคาถูกกว่า"},
    {T::qtyLadderBill, "ซื้อครบจำนวน ลดท้ายบิล (ขั้นบันได)"},
};

}  // namespace

const char* toName(PromoType type) { return json::enumName(type, kPromoTypeNames); }

PromoType promoTypeFromName(std::string_view name) { return json::enumFromName(name, kPromoTypeNames, T::percentOff); }

const char* label(PromoType type) { return json::enumName(type, kLabels); }

}  // namespace tamberlo
