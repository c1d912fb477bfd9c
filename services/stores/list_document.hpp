#pragma once

#include <string>

namespace tamberlo {

// Where a list store keeps one shop's rows in the cloud: document
// collection/{shop} holding {storeId, updatedAt, listField: rows, schema}.
// `label` names the store's cloud calls in the retry wrapper.
struct ListDocument {
  std::string collection;
  std::string listField;
  std::string label;
  std::string schema;
};

}  // namespace tamberlo
