/*
 * Checks JSON payloads against one shop and stamps copies with that shop's normalised id. The
 * constructor fixes the id; rows() and document() both run the recursive validate() on their input
 * before copying, so a foreign id is rejected instead of being overwritten by the stamp. The
 * caller's JSON is left unchanged.
 */
#include "services/cloud_sync/shop_payload_scope.hpp"

#include "domain/models/common/record_text.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {

namespace {

constexpr const char* kScopeMessage = "ข้อมูลชุดนี้ไม่ตรงกับร้านที่กำลังซิงค์";

[[noreturn]] void reject() { throw FormatError(kScopeMessage); }

}  // namespace

// normalize_ is declared before storeId_, so it is already set when the shop id is run through it;
// swapping the members would break this.
ShopPayloadScope::ShopPayloadScope(std::string_view shopId, Normalizer normalize)
    : normalize_(std::move(normalize)), storeId_(normalize_(shopId)) {
  if (storeId_.empty()) reject();
}

void ShopPayloadScope::validate(const nlohmann::ordered_json& value) const {
  if (value.is_object()) {
    if (const auto it = value.find("storeId"); it != value.end()) {
      if (!it->is_string()) reject();
      const auto& text = it->get_ref<const std::string&>();
      // Both sides are compared in normalised form, so another spelling of the same id passes.
      if (isBlank(text) || normalize_(text) != storeId_) reject();
    }
    for (const auto& [key, child] : value.items()) validate(child);
  } else if (value.is_array()) {
    for (const auto& child : value) validate(child);
  }
}

std::string ShopPayloadScope::rowId(const nlohmann::ordered_json& row) {
  const auto it = row.find("id");
  if (it == row.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::vector<nlohmann::ordered_json> ShopPayloadScope::rows(const std::vector<nlohmann::ordered_json>& rows) const {
  std::vector<nlohmann::ordered_json> scoped;
  scoped.reserve(rows.size());
  for (const auto& row : rows) {
    if (!row.is_object()) reject();
    validate(row);
    const std::string id = rowId(row);
    // Comes after validate(), so even a row that would be dropped can reject the whole batch.
    if (id.empty()) continue;
    nlohmann::ordered_json copy = row;
    copy["storeId"] = storeId_;
    scoped.push_back(std::move(copy));
  }
  return scoped;
}

nlohmann::ordered_json ShopPayloadScope::document(const nlohmann::ordered_json& map, const std::string& schema,
                                                  const std::string& updatedAt) const {
  if (!map.is_object()) reject();
  validate(map);
  nlohmann::ordered_json copy = map;
  // Set last, replacing any of the same name.
  for (const char* key : {"storeId", "schema", "updatedAt"}) copy.erase(key);
  // ordered_json keeps insertion order; without the erase above, an existing key would keep its
  // old place.
  copy["storeId"] = storeId_;
  copy["schema"] = schema;
  copy["updatedAt"] = updatedAt;
  return copy;
}

}  // namespace tamberlo
