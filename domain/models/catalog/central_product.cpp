/*
 * Converts a catalogue entry from and to JSON. Only the id must be present; a value of the wrong
 * type throws JsonTypeError, while date text that cannot be parsed leaves updatedAt empty.
 */
#include "domain/models/catalog/central_product.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {

using json::Json;

CentralProduct CentralProduct::fromJson(const Json& json) {
  CentralProduct p;
  p.id = json::requireString(json, "id");
  p.name = json::readString(json, "name");
  p.category = json::readString(json, "category");
  // p.unit still holds the struct's default here, so it serves as the fallback.
  p.unit = json::readString(json, "unit", p.unit);
  p.barcode = json::readString(json, "barcode");
  p.imageUrl = json::optString(json, "imageUrl");
  p.updatedAt = json::optDateTextTolerant(json, "updatedAt");
  return p;
}

Json CentralProduct::toJson() const {
  Json out;
  out["id"] = id;
  out["name"] = name;
  out["category"] = category;
  out["unit"] = unit;
  out["barcode"] = barcode;
  out["imageUrl"] = json::nullable(imageUrl);
  out["updatedAt"] = json::nullable(updatedAt);
  return out;
}

}  // namespace tamberlo
