#pragma once

#include <string>

#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

// A value as bytes that sort, compared as unsigned bytes (shorter first on a
// common prefix), exactly as compareCloudValues orders the values; values a
// query sees as equal (3 and 3.0) get the same bytes. The first byte names
// the value's kind, so a range filter's kind is a range of keys. Kept in the
// embedded database's field index.
std::string valueOrderKey(const CloudValue& value);

// The first byte of every key of the value's kind.
char valueKindByte(const CloudValue& value);

}  // namespace tamberlo
