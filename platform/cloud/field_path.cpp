/*
 * Splits a dotted name into segments once, at construction, so that lookups can step through
 * nested maps without parsing it again.
 */
#include "platform/cloud/field_path.hpp"

#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {

FieldPath::FieldPath(std::string_view dotted) {
  size_t start = 0;
  while (true) {
    const size_t dot = dotted.find('.', start);
    const auto segment = dotted.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // The loop ends only after the piece behind the last dot, so "", ".a", "a..b" and "a." each
    // produce an empty segment and throw.
    if (segment.empty()) {
      throw CloudException(cloud_code::kInvalidArgument, "invalid field path \"" + std::string(dotted) + "\"");
    }
    segments_.emplace_back(segment);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
}

std::string FieldPath::toString() const {
  std::string out;
  for (const auto& segment : segments_) {
    if (!out.empty()) out += '.';
    out += segment;
  }
  return out;
}

const CloudValue* lookupField(const CloudMap& data, const FieldPath& path) {
  const CloudMap* level = &data;
  const CloudValue* found = nullptr;
  for (const auto& segment : path.segments()) {
    // The previous value was not a map, yet a segment remains. The result of a successful lookup
    // points into `data` and lives no longer than that entry.
    if (!level) return nullptr;
    auto it = level->find(segment);
    if (it == level->end()) return nullptr;
    found = &it->second;
    level = found->type() == CloudValue::Type::Map ? &found->asMap() : nullptr;
  }
  return found;
}

}  // namespace tamberlo
