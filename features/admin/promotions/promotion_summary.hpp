#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/category.hpp"
#include "domain/models/promotions/promo_type.hpp"
#include "domain/models/promotions/promotion.hpp"
#include "ui/icons/material_icons.hpp"

namespace tamberlo {

class CatalogIndex;

// How the promotions page shows each kind: the glyph of its badge and the
// type picker's line about it (the label is the kind's own).
MaterialIcon promoKindIcon(PromoType type);
const char* promoKindDescription(PromoType type);
inline constexpr PromoType kPromoKinds[] = {PromoType::percentOff,    PromoType::amountOff,    PromoType::freeGift,
                                            PromoType::billSpendGift, PromoType::timeCategory, PromoType::bundleSet,
                                            PromoType::qtyLadderBill};

// The nearest whole number, halves away from zero: 12.5 gives "13".
std::string promoWholeText(double value);
// A minute of the day as "14:05", hours and minutes clamped; "--:--" for none.
std::string formatPromoMinutes(const std::optional<int64_t>& minutes);
// The rule card's one-line description of a rule.
std::string promotionSummary(const Promotion& promotion, const CatalogIndex& products,
                             const std::vector<Category>& categories);

}  // namespace tamberlo
