/*
 * Names the tag fields, keeps a field's rectangle within the tag, and holds the list of boxes by
 * field. Numbers read from JSON pass through bounded before they leave fromJson, while boxes built
 * or edited in code stay as given until a caller bounds them. Box lookup is a linear scan over a
 * short list.
 */
#include "domain/models/price_tags/price_tag_field_box.hpp"

#include <algorithm>
#include <cmath>

#include "domain/models/common/record_json.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// These names are also keys in saved forms, so renaming one leaves existing data for that field
// unmatched.
constexpr std::pair<PriceTagField, const char*> kFieldNames[] = {
    {PriceTagField::shopName, "shopName"},
    {PriceTagField::category, "category"},
    {PriceTagField::productName, "productName"},
    {PriceTagField::price, "price"},
    {PriceTagField::unit, "unit"},
    {PriceTagField::barcode, "barcode"},
};

double numberOr(const Json& o, const char* key, double fallback) {
  auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : fallback;
}

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

const char* toName(PriceTagField field) { return json::enumName(field, kFieldNames); }

std::optional<PriceTagField> priceTagFieldFromName(std::string_view name) {
  for (const auto& [field, text] : kFieldNames) {
    if (name == text) return field;
  }
  return std::nullopt;
}

PriceTagFieldBox PriceTagFieldBox::fromJson(const Json& j) {
  const PriceTagFieldBox d;
  if (!j.is_object()) return d;
  return PriceTagFieldBox{numberOr(j, "x", d.x), numberOr(j, "y", d.y), numberOr(j, "width", d.width),
                          numberOr(j, "height", d.height)}
      .bounded();
}

Json PriceTagFieldBox::toJson() const {
  Json out = Json::object();
  json::putFinite(out, "x", x);
  json::putFinite(out, "y", y);
  json::putFinite(out, "width", width);
  json::putFinite(out, "height", height);
  return out;
}

// Size is settled before position because the room left for x and y depends on it: x .9 with width
// .3 becomes x .7. Width and height are at most 1, so the upper limit for x and y never drops
// below 0, as std::clamp requires. Non-finite numbers are replaced first, since clamp would let
// NaN through.
PriceTagFieldBox PriceTagFieldBox::bounded() const {
  const PriceTagFieldBox d;
  const double w = std::clamp(finiteOr(width, d.width), .04, 1.0);
  const double h = std::clamp(finiteOr(height, d.height), .04, 1.0);
  return PriceTagFieldBox{std::clamp(finiteOr(x, d.x), 0.0, 1 - w), std::clamp(finiteOr(y, d.y), 0.0, 1 - h), w, h};
}

// The pointer refers into entries, so a set that appends a box may invalidate it.
const PriceTagFieldBox* PriceTagBoxes::find(PriceTagField field) const {
  for (const auto& [f, box] : entries) {
    if (f == field) return &box;
  }
  return nullptr;
}

void PriceTagBoxes::set(PriceTagField field, const PriceTagFieldBox& box) {
  for (auto& [f, b] : entries) {
    if (f == field) {
      b = box;
      return;
    }
  }
  entries.emplace_back(field, box);
}

}  // namespace tamberlo
