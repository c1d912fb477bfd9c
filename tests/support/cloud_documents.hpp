#pragma once
// Reading and seeding documents of the embedded cloud as JSON in tests.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_value_json.hpp"
#include "platform/cloud/embedded_cloud_store.hpp"

namespace tamberlo::testing {

// The stored data of a cloud document as JSON; null when it does not exist.
inline nlohmann::ordered_json cloudDocument(const EmbeddedCloudStore& cloud, const std::string& path) {
  const StoredDocument stored = cloud.read(DocumentPath(path));
  return stored.exists ? cloudMapToJson(stored.data) : nlohmann::ordered_json();
}

// Writes a cloud document as another device would, past every check.
inline void putCloudDocument(EmbeddedCloudStore& cloud, const std::string& path, const nlohmann::ordered_json& data) {
  cloud.commit({WriteOperation::set(DocumentPath(path), cloudMapFromJson(data), {})});
}

}  // namespace tamberlo::testing
