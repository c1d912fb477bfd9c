#pragma once

#include <string>

#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

// The JSON text a document's fields are kept as in the embedded store. Plain
// JSON serves maps, texts, booleans, integers and doubles (3.0 stays a
// double); arrays, timestamps, bytes and non-finite doubles are written as
// tagged arrays, ["a", [...]], ["t", µs], ["b", "hex"], ["d", "nan"], so that
// every value reads back as the kind it was.
std::string encodeDocument(const CloudMap& data);
// Throws std::invalid_argument for text this codec did not write.
CloudMap decodeDocument(const std::string& text);

}  // namespace tamberlo
