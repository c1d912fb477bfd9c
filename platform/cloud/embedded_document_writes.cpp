/*
 * Works out what a write makes of a document's data and measures the result against the size
 * limit. Nothing here touches the database: the caller passes the current data in, gets a new map
 * back and checks its size before storing it. Server-time sentinels are replaced while the new
 * data is built, so one commit's writes all carry the time the caller passed.
 */
#include "platform/cloud/embedded_document_writes.hpp"

#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/field_path.hpp"

namespace tamberlo {
namespace {

CloudValue resolved(const CloudValue& value, const DateTime& serverTime) {
  switch (value.type()) {
    case CloudValue::Type::ServerTimestamp:
      return serverTime;
    case CloudValue::Type::Map: {
      CloudMap map;
      for (const auto& [key, v] : value.asMap()) map.emplace(key, resolved(v, serverTime));
      return map;
    }
    case CloudValue::Type::Array: {
      CloudArray array;
      for (const auto& v : value.asArray()) array.push_back(resolved(v, serverTime));
      return array;
    }
    default:
      return value;
  }
}

CloudMap resolvedMap(const CloudMap& map, const DateTime& serverTime) {
  return resolved(CloudValue(map), serverTime).asMap();
}

// Where both sides hold a map the two merge key by key; otherwise the new value is taken whole.
// Merging {a: {y: 2}} into {a: {x: 1}} gives {a: {x: 1, y: 2}}, and an empty map merged into a map
// changes nothing.
void mergeInto(CloudMap& target, const CloudMap& data, const DateTime& serverTime) {
  for (const auto& [key, value] : data) {
    auto it = target.find(key);
    if (value.type() == CloudValue::Type::Map && it != target.end() && it->second.type() == CloudValue::Type::Map) {
      CloudMap nested = it->second.asMap();
      mergeInto(nested, value.asMap(), serverTime);
      it->second = std::move(nested);
    } else {
      target.insert_or_assign(key, resolved(value, serverTime));
    }
  }
}

// Needs at least one segment. Each level is copied, changed by the call below it and put back. A
// missing or non-map value on the way gives way to a new map, so setting a.b to 1 on {a: 5} yields
// {a: {b: 1}}.
void setAtPath(CloudMap& target, const std::vector<std::string>& segments, size_t index, CloudValue value) {
  const std::string& name = segments[index];
  if (index + 1 == segments.size()) {
    target.insert_or_assign(name, std::move(value));
    return;
  }
  auto it = target.find(name);
  CloudMap nested =
      (it != target.end() && it->second.type() == CloudValue::Type::Map) ? it->second.asMap() : CloudMap{};
  setAtPath(nested, segments, index + 1, std::move(value));
  target.insert_or_assign(name, std::move(nested));
}

size_t textSize(const std::string& text) { return text.size() + 1; }

size_t valueSize(const CloudValue& value);

size_t mapSize(const CloudMap& map) {
  size_t total = 0;
  for (const auto& [key, v] : map) total += textSize(key) + valueSize(v);
  return total;
}

// Arrays and maps add nothing for themselves, so an empty one counts 0; its field name still
// counts in mapSize.
size_t valueSize(const CloudValue& value) {
  using Type = CloudValue::Type;
  switch (value.type()) {
    case Type::Null:
    case Type::Boolean:
      return 1;
    case Type::Integer:
    case Type::Double:
    case Type::Timestamp:
    case Type::ServerTimestamp:
      return 8;
    case Type::String:
      return textSize(value.asString());
    case Type::Bytes:
      return value.asBytes().bytes.size();
    case Type::Map:
      return mapSize(value.asMap());
    case Type::Array: {
      size_t total = 0;
      for (const auto& v : value.asArray()) total += valueSize(v);
      return total;
    }
  }
  return 0;
}

}  // namespace

CloudMap appliedSet(const CloudMap* existing, const CloudMap& data, bool merge, const DateTime& serverTime) {
  if (!merge || !existing) return resolvedMap(data, serverTime);
  CloudMap merged = *existing;
  mergeInto(merged, data, serverTime);
  return merged;
}

CloudMap appliedUpdate(const CloudMap& existing, const CloudMap& fields, const DateTime& serverTime) {
  CloudMap updated = existing;
  for (const auto& [path, value] : fields) {
    setAtPath(updated, FieldPath(path).segments(), 0, resolved(value, serverTime));
  }
  return updated;
}

// For shops/a holding {n: 1}: 16 + 6 + 2 for the name, 2 + 8 for the field and 32 on top make 66.
size_t documentSize(const DocumentPath& path, const CloudMap& data) {
  size_t name = 16;
  for (const auto& segment : path.segments()) name += textSize(segment);
  return name + mapSize(data) + 32;
}

void checkDocumentSize(const DocumentPath& path, const CloudMap& data) {
  const size_t size = documentSize(path, data);
  // A document of exactly the limit still passes.
  if (size <= kMaxDocumentBytes) return;
  throw CloudException(cloud_code::kInvalidArgument, "document " + path.path() + " is " + std::to_string(size) +
                                                         " bytes, which exceeds the maximum size of " +
                                                         std::to_string(kMaxDocumentBytes) + " bytes");
}

}  // namespace tamberlo
