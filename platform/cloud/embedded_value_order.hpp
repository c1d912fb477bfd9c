#pragma once

#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

// The order in which queries sort and compare values: null, booleans,
// numbers (integers and doubles by value, NaN first), timestamps, strings
// (UTF-8 bytes), bytes, arrays, maps. Answers <0, 0 or >0.
int compareCloudValues(const CloudValue& a, const CloudValue& b);

// Whether two values sort within the same kind (both numbers, both strings,
// …); a range filter matches only values of its bound's kind.
bool sameOrderKind(const CloudValue& a, const CloudValue& b);

}  // namespace tamberlo
