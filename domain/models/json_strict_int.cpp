/*
 * Reads an optional integer without coercing other types: when find returns nothing the result is
 * empty, while 5.0 or "5" throws JsonTypeError.
 */
#include "domain/models/json_strict_int.hpp"

namespace tamberlo::json {

std::optional<int64_t> optStrictInt(const Json& o, std::string_view key) {
  const Json* v = find(o, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) {
    throw JsonTypeError("type '" + std::string(v->type_name()) + "' is not a subtype of type 'int?' (key \"" +
                        std::string(key) + "\")");
  }
  return v->get<int64_t>();
}

}  // namespace tamberlo::json
