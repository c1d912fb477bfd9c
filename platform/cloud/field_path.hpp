#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

// A field inside a document; dots name fields of nested maps ("totals.cash").
class FieldPath {
 public:
  // Throws CloudException invalid-argument for an empty name or segment.
  FieldPath(std::string_view dotted);
  FieldPath(const char* dotted) : FieldPath(std::string_view(dotted)) {}
  FieldPath(const std::string& dotted) : FieldPath(std::string_view(dotted)) {}

  const std::vector<std::string>& segments() const { return segments_; }
  std::string toString() const;

  bool operator==(const FieldPath&) const = default;

 private:
  std::vector<std::string> segments_;
};

// The value at `path`, or nullptr when a segment is missing or a step is not
// a map.
const CloudValue* lookupField(const CloudMap& data, const FieldPath& path);

}  // namespace tamberlo
