/*
 * Turns a contribution into JSON and back for the queue's stored list. Both directions use the
 * same ten keys, so a new field must be added to both or it is lost at the next load.
 */
#include "services/catalog/central/catalog_contribution.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {

using json::Json;

CatalogContribution CatalogContribution::fromJson(const Json& json, const Clock& clock) {
  CatalogContribution c;
  c.id = json::readString(json, "id");
  c.barcode = json::readString(json, "barcode");
  c.name = json::readString(json, "name");
  c.category = json::readString(json, "category");
  // The member's initial value is the fallback, so the default is written in the struct alone.
  c.unit = json::readString(json, "unit", c.unit);
  c.imageUrl = json::optString(json, "imageUrl");
  c.shopId = json::readString(json, "shopId");
  c.shopName = json::readString(json, "shopName");
  c.submittedAt = json::optDateTextTolerant(json, "submittedAt").value_or(clock.now());
  c.source = json::readString(json, "source", c.source);
  return c;
}

Json CatalogContribution::toJson() const {
  Json out;
  out["id"] = id;
  out["barcode"] = barcode;
  out["name"] = name;
  out["category"] = category;
  out["unit"] = unit;
  out["imageUrl"] = json::nullable(imageUrl);
  out["shopId"] = shopId;
  out["shopName"] = shopName;
  out["submittedAt"] = json::dateText(submittedAt);
  out["source"] = source;
  return out;
}

}  // namespace tamberlo
