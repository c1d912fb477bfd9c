#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// One entry of the shared central catalogue, looked up by barcode.
struct CentralProduct {
  std::string id;  // the catalogue loaders use the barcode
  std::string name;
  std::string category;  // free text, not a Category id
  std::string unit = "ชิ้น";
  std::string barcode;
  std::optional<std::string> imageUrl;
  std::optional<DateTime> updatedAt;

  static CentralProduct fromJson(const nlohmann::ordered_json& json);
  // All seven keys, nulls included.
  nlohmann::ordered_json toJson() const;

  // updatedAt takes no part.
  bool operator==(const CentralProduct& o) const {
    return id == o.id && name == o.name && category == o.category && unit == o.unit && barcode == o.barcode &&
           imageUrl == o.imageUrl;
  }
  size_t hash() const { return hashOf(id, name, category, unit, barcode, imageUrl); }
};

}  // namespace tamberlo
