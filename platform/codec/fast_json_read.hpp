#pragma once

#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

namespace simdjson::dom {
class element;
}  // namespace simdjson::dom

namespace tamberlo {

// Reads JSON text into the project's JSON value several times faster than
// nlohmann's own parser, with the same result: the same value and number
// kinds (only an integer "-0" reads as an unsigned 0), a repeated key keeping
// its first place and its last value, and a discarded value for text that is
// not JSON. For bulk reads of stored
// records; safe on any thread.
nlohmann::ordered_json readJsonFast(std::string_view text);
// The same for one value of a document simdjson has parsed.
nlohmann::ordered_json jsonOfElement(simdjson::dom::element value);
// Whether the text is JSON, as nlohmann's accept says, without building it.
bool acceptJsonFast(std::string_view text);
// Only the named members of a JSON object text, each with its last value,
// so that a large record is judged by a field or two without building it
// whole: an empty object when none is there, null for JSON that is not an
// object, and a discarded value for text that is not JSON.
nlohmann::ordered_json readJsonMembersFast(std::string_view text, std::initializer_list<std::string_view> names);

}  // namespace tamberlo
