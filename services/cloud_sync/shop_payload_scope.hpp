#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tamberlo {

// Proves that a payload belongs to the shop being synced: a blank or foreign
// `storeId` anywhere in it, at any depth, rejects the whole payload with a
// FormatError. Lives for one call.
class ShopPayloadScope {
 public:
  using Normalizer = std::function<std::string(std::string_view)>;

  // Fails when the shop id normalises to nothing.
  ShopPayloadScope(std::string_view shopId, Normalizer normalize);

  const std::string& storeId() const { return storeId_; }

  void validate(const nlohmann::ordered_json& value) const;
  // Validated copies of the rows that have an id, each with this shop's
  // `storeId`; a row without id is dropped. Every row must be an object.
  std::vector<nlohmann::ordered_json> rows(const std::vector<nlohmann::ordered_json>& rows) const;
  // A validated copy with `storeId`, `schema` and `updatedAt` set last.
  nlohmann::ordered_json document(const nlohmann::ordered_json& map, const std::string& schema,
                                  const std::string& updatedAt) const;

  // The id of a row as text: absent is empty, any other value its JSON text.
  static std::string rowId(const nlohmann::ordered_json& row);

 private:
  Normalizer normalize_;
  std::string storeId_;
};

}  // namespace tamberlo
