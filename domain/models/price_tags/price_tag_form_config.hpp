#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/price_tags/price_tag_field_box.hpp"

namespace tamberlo {

enum class PriceTagLayoutStyle { standard, priceFocus, compact, hotSale };
enum class PriceTagAlign { left, center, right };
enum class PriceTagRotation { degree0, degree90, degree180, degree270 };

const char* toName(PriceTagLayoutStyle style);
const char* toName(PriceTagAlign align);

// 0, 90, 180 or 270.
int degrees(PriceTagRotation rotation);
// Width and height trade places for a quarter turn.
bool swapsAxes(PriceTagRotation rotation);

// What a price tag shows, in which order, and how it is laid out. No value
// equality.
struct PriceTagFormConfig {
  struct Patch {
    std::optional<bool> freeLayout;
    std::optional<PriceTagBoxes> fieldBoxes;
    std::optional<PriceTagLayoutStyle> layout;
    std::optional<PriceTagAlign> align;
    std::optional<PriceTagRotation> rotation;
    std::optional<std::vector<PriceTagField>> fieldOrder;
    std::optional<bool> showShopName;
    std::optional<bool> showProductName;
    std::optional<bool> showPrice;
    std::optional<bool> showUnit;
    std::optional<bool> showBarcode;
    std::optional<bool> showBarcodeText;
    std::optional<bool> showCategory;
    std::optional<bool> showOriginalPrice;
    std::optional<bool> showBorder;
    std::optional<bool> showBahtSign;
  };

  static std::vector<PriceTagField> defaultFieldOrder();

  // Fields placed by their boxes instead of the layout style.
  bool freeLayout = false;
  // Stored free-layout boxes; a field without one uses its default box.
  PriceTagBoxes fieldBoxes;
  PriceTagLayoutStyle layout = PriceTagLayoutStyle::standard;
  PriceTagAlign align = PriceTagAlign::left;
  PriceTagRotation rotation = PriceTagRotation::degree0;
  // Top-to-bottom order; may lack or repeat fields.
  std::vector<PriceTagField> fieldOrder = defaultFieldOrder();
  bool showShopName = true;
  bool showProductName = true;
  bool showPrice = true;
  bool showUnit = true;
  bool showBarcode = true;
  bool showBarcodeText = true;
  bool showCategory = false;
  // The price before a promotion, struck through.
  bool showOriginalPrice = true;
  bool showBorder = false;
  bool showBahtSign = true;

  // Null gives the default form.
  static PriceTagFormConfig fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  PriceTagFormConfig copyWith(const Patch& patch) const;

  PriceTagFormConfig withVisibility(PriceTagField field, bool visible) const;
  bool isVisible(PriceTagField field) const;
  // Every field once: the stored order without repeats, then the missing ones.
  std::vector<PriceTagField> resolvedFieldOrder() const;
};

}  // namespace tamberlo
