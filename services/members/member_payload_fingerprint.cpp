/*
 * Turns a member payload into a text that is equal for payloads with the same content, whatever
 * the order of their keys or lists.
 */
#include "services/members/member_payload_fingerprint.hpp"

#include <algorithm>
#include <map>

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Maps by key, arrays as the sorted texts of their elements.
Json canonical(const Json& value) {
  if (value.is_object()) {
    // ordered_json keeps keys as inserted, so the map is what puts them in one order.
    std::map<std::string, const Json*> sorted;
    for (const auto& [key, element] : value.items()) sorted.emplace(key, &element);
    Json out = Json::object();
    for (const auto& [key, element] : sorted) out[key] = canonical(*element);
    return out;
  }
  if (value.is_array()) {
    std::vector<std::string> texts;
    texts.reserve(value.size());
    // Elements are compared as text, so [2,10] and [10,2] both become ["10","2"]; repeated
    // elements are kept.
    for (const Json& element : value) texts.push_back(canonical(element).dump());
    std::sort(texts.begin(), texts.end());
    return Json(texts);
  }
  return value;
}

Json fieldOr(const Json& payload, const char* key, Json fallback) {
  if (!payload.is_object()) return fallback;
  auto found = payload.find(key);
  return found == payload.end() ? fallback : *found;
}

}  // namespace

// Only these five fields count, so a difference in `memberIds` alone goes unseen. A missing field
// equals an empty one, but a null one does not.
std::string memberPayloadFingerprint(const Json& payload) {
  Json fields;
  fields["members"] = fieldOr(payload, "members", Json::array());
  fields["pointsHistory"] = fieldOr(payload, "pointsHistory", Json::array());
  fields["creditHistory"] = fieldOr(payload, "creditHistory", Json::array());
  fields["deletedMemberIds"] = fieldOr(payload, "deletedMemberIds", Json::array());
  fields["memberAliases"] = fieldOr(payload, "memberAliases", Json::object());
  return canonical(fields).dump();
}

}  // namespace tamberlo
