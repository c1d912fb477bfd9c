#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// A shop's product queued for the central catalogue: one row per shop and
// barcode (or name when it has none).
struct CatalogContribution {
  std::string id;
  std::string barcode;
  std::string name;
  std::string category;
  std::string unit = "ชิ้น";
  std::optional<std::string> imageUrl;
  std::string shopId;
  std::string shopName;
  DateTime submittedAt;
  std::string source = "shop_edit";  // "shop_edit", "auto_sync" or "bulk_upload"

  // Absent or null fields take their defaults, an absent or unparsable
  // submittedAt the reading time; a field of another JSON type throws.
  static CatalogContribution fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  bool operator==(const CatalogContribution&) const = default;
};

}  // namespace tamberlo
