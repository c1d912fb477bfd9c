/*
 * Reads, writes and edits the form that says what a price tag shows. Reading is lenient: unusable
 * boxes, rotations and order entries are dropped or replaced, so a damaged form still loads. Edits
 * return a new config and leave the original alone. The stored field order may be incomplete or
 * repetitive, and resolvedFieldOrder repairs it on use, not on load.
 */
#include "domain/models/price_tags/price_tag_form_config.hpp"

#include <algorithm>

#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::pair<PriceTagLayoutStyle, const char*> kLayoutNames[] = {
    {PriceTagLayoutStyle::standard, "standard"},
    {PriceTagLayoutStyle::priceFocus, "priceFocus"},
    {PriceTagLayoutStyle::compact, "compact"},
    {PriceTagLayoutStyle::hotSale, "hotSale"},
};

constexpr std::pair<PriceTagAlign, const char*> kAlignNames[] = {
    {PriceTagAlign::left, "left"},
    {PriceTagAlign::center, "center"},
    {PriceTagAlign::right, "right"},
};

constexpr PriceTagRotation kRotations[] = {PriceTagRotation::degree0, PriceTagRotation::degree90,
                                           PriceTagRotation::degree180, PriceTagRotation::degree270};

// The six field flags, by field.
using ShowFlag = bool PriceTagFormConfig::*;
// Both isVisible and withVisibility go through this mapping, so reading and changing a field
// always touch the same flag. A new field needs a case here, or it would share the shop name's
// flag through the final return. Flags such as showBorder and showBarcodeText belong to no field
// and are set directly or through copyWith.
ShowFlag visibilityFlag(PriceTagField field) {
  switch (field) {
    case PriceTagField::shopName:
      return &PriceTagFormConfig::showShopName;
    case PriceTagField::category:
      return &PriceTagFormConfig::showCategory;
    case PriceTagField::productName:
      return &PriceTagFormConfig::showProductName;
    case PriceTagField::price:
      return &PriceTagFormConfig::showPrice;
    case PriceTagField::unit:
      return &PriceTagFormConfig::showUnit;
    case PriceTagField::barcode:
      return &PriceTagFormConfig::showBarcode;
  }
  return &PriceTagFormConfig::showShopName;
}

// Walks the known fields instead of the stored keys, so unknown names are ignored and boxes come
// out in declaration order whatever order they were saved in.
PriceTagBoxes readBoxes(const Json& j) {
  PriceTagBoxes boxes;
  const Json* v = json::find(j, "fieldBoxes");
  if (!v || !v->is_object()) return boxes;
  for (PriceTagField field : kPriceTagFields) {
    auto it = v->find(toName(field));
    // A non-object entry is skipped and leaves the field without a stored box, but an empty object
    // counts as one and yields the default rectangle at 0, 0 sized .3 by .15.
    if (it != v->end() && it->is_object()) boxes.set(field, PriceTagFieldBox::fromJson(*it));
  }
  return boxes;
}

PriceTagRotation readRotation(const Json& j) {
  const Json* v = json::find(j, "rotation");
  if (!v || !v->is_number()) return PriceTagRotation::degree0;
  const double value = v->get<double>();
  // Only an exact match counts: 90 and 90.0 both give degree90, while 45, -90 and 450 all fall
  // back to degree0.
  for (PriceTagRotation r : kRotations) {
    if (degrees(r) == value) return r;
  }
  return PriceTagRotation::degree0;
}

// Unknown names and non-strings are skipped and repeats are kept, so ["price", "foo", "price"]
// reads as price twice. If nothing usable remains, the default order is taken, which means a saved
// empty list does not come back empty.
std::vector<PriceTagField> readFieldOrder(const Json& j) {
  std::vector<PriceTagField> order;
  const Json* v = json::find(j, "fieldOrder");
  if (v && v->is_array()) {
    for (const auto& element : *v) {
      if (!element.is_string()) continue;
      if (auto field = priceTagFieldFromName(element.get<std::string>())) order.push_back(*field);
    }
  }
  return order.empty() ? PriceTagFormConfig::defaultFieldOrder() : order;
}

}  // namespace

const char* toName(PriceTagLayoutStyle style) { return json::enumName(style, kLayoutNames); }
const char* toName(PriceTagAlign align) { return json::enumName(align, kAlignNames); }

// Relies on the enumerators being declared in quarter-turn steps from zero: degree270 has value 3,
// giving 270. Reordering them would change both the saved number and its reading.
int degrees(PriceTagRotation rotation) { return static_cast<int>(rotation) * 90; }
bool swapsAxes(PriceTagRotation rotation) {
  return rotation == PriceTagRotation::degree90 || rotation == PriceTagRotation::degree270;
}

std::vector<PriceTagField> PriceTagFormConfig::defaultFieldOrder() {
  return std::vector<PriceTagField>(std::begin(kPriceTagFields), std::end(kPriceTagFields));
}

PriceTagFormConfig PriceTagFormConfig::fromJson(const Json& j) {
  PriceTagFormConfig c;
  // The fallbacks below repeat the member initialisers. Change them together, or a null form and
  // an object with missing keys would load differently.
  if (j.is_null()) return c;
  c.freeLayout = json::trueOnly(j, "freeLayout");
  c.fieldBoxes = readBoxes(j);
  c.layout = json::enumStrict(j, "layout", kLayoutNames, PriceTagLayoutStyle::standard);
  c.align = json::enumStrict(j, "align", kAlignNames, PriceTagAlign::left);
  c.rotation = readRotation(j);
  c.fieldOrder = readFieldOrder(j);
  c.showShopName = json::readBool(j, "showShopName", true);
  c.showProductName = json::readBool(j, "showProductName", true);
  c.showPrice = json::readBool(j, "showPrice", true);
  c.showUnit = json::readBool(j, "showUnit", true);
  c.showBarcode = json::readBool(j, "showBarcode", true);
  c.showBarcodeText = json::readBool(j, "showBarcodeText", true);
  c.showCategory = json::readBool(j, "showCategory", false);
  c.showOriginalPrice = json::readBool(j, "showOriginalPrice", true);
  c.showBorder = json::readBool(j, "showBorder", false);
  c.showBahtSign = json::readBool(j, "showBahtSign", true);
  return c;
}

Json PriceTagFormConfig::toJson() const {
  Json boxes = Json::object();
  // Boxes are bounded on the way out, as code may have placed unbounded ones in fieldBoxes; a
  // width of 0 is saved as .04.
  for (const auto& [field, box] : fieldBoxes.entries) boxes[toName(field)] = box.bounded().toJson();
  Json order = Json::array();
  for (PriceTagField field : fieldOrder) order.push_back(toName(field));

  Json out = Json::object();
  out["freeLayout"] = freeLayout;
  out["fieldBoxes"] = std::move(boxes);
  out["layout"] = toName(layout);
  out["align"] = toName(align);
  out["rotation"] = degrees(rotation);
  out["fieldOrder"] = std::move(order);
  out["showShopName"] = showShopName;
  out["showProductName"] = showProductName;
  out["showPrice"] = showPrice;
  out["showUnit"] = showUnit;
  out["showBarcode"] = showBarcode;
  out["showBarcodeText"] = showBarcodeText;
  out["showCategory"] = showCategory;
  out["showOriginalPrice"] = showOriginalPrice;
  out["showBorder"] = showBorder;
  out["showBahtSign"] = showBahtSign;
  return out;
}

// A value present in the patch wins even when it is empty, so an empty PriceTagBoxes clears the
// stored boxes, while an unset optional keeps the current value. The result starts from defaults,
// not from this config, so a new member needs its own line here or each copy would reset it.
PriceTagFormConfig PriceTagFormConfig::copyWith(const Patch& p) const {
  PriceTagFormConfig c;
  c.freeLayout = p.freeLayout.value_or(freeLayout);
  c.fieldBoxes = p.fieldBoxes.value_or(fieldBoxes);
  c.layout = p.layout.value_or(layout);
  c.align = p.align.value_or(align);
  c.rotation = p.rotation.value_or(rotation);
  c.fieldOrder = p.fieldOrder.value_or(fieldOrder);
  c.showShopName = p.showShopName.value_or(showShopName);
  c.showProductName = p.showProductName.value_or(showProductName);
  c.showPrice = p.showPrice.value_or(showPrice);
  c.showUnit = p.showUnit.value_or(showUnit);
  c.showBarcode = p.showBarcode.value_or(showBarcode);
  c.showBarcodeText = p.showBarcodeText.value_or(showBarcodeText);
  c.showCategory = p.showCategory.value_or(showCategory);
  c.showOriginalPrice = p.showOriginalPrice.value_or(showOriginalPrice);
  c.showBorder = p.showBorder.value_or(showBorder);
  c.showBahtSign = p.showBahtSign.value_or(showBahtSign);
  return c;
}

PriceTagFormConfig PriceTagFormConfig::withVisibility(PriceTagField field, bool visible) const {
  PriceTagFormConfig c = *this;
  c.*visibilityFlag(field) = visible;
  return c;
}

bool PriceTagFormConfig::isVisible(PriceTagField field) const { return this->*visibilityFlag(field); }

// The first mention of a field fixes its place, and later repeats are ignored. A stored order of
// price, price, unit gives price, unit, shopName, category, productName, barcode.
std::vector<PriceTagField> PriceTagFormConfig::resolvedFieldOrder() const {
  std::vector<PriceTagField> out;
  auto add = [&](PriceTagField f) {
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  for (PriceTagField f : fieldOrder) add(f);
  for (PriceTagField f : kPriceTagFields) add(f);
  return out;
}

}  // namespace tamberlo
