#include "domain/models/common/json_strict_int.hpp"

namespace tamberlo::json {

std::optional<int64_t> optStrictInt(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v) return std::nullopt;
  // An unsigned above the 64-bit range would wrap: it does not fit the type.
  const auto whole = v->is_number_integer() ? wholeInt64(*v) : std::nullopt;
  if (!whole) {
    throw JsonTypeError("type '" + std::string(v->type_name()) + "' is not a subtype of type 'int?' (key \"" +
                        std::string(key) + "\")");
  }
  return whole;
}

}  // namespace tamberlo::json
