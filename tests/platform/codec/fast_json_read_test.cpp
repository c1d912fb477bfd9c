#include "platform/codec/fast_json_read.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// The value with the kind of every node, numbers included, so that an
// unsigned 5 and a signed 5 tell apart.
std::string withKinds(const Json& value) {
  std::string out = std::string(value.type_name());
  if (value.is_number_unsigned()) out = "unsigned";
  if (value.is_number_integer() && !value.is_number_unsigned()) out = "integer";
  if (value.is_object() || value.is_array()) {
    out += "{";
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (value.is_object()) out += it.key() + ":";
      out += withKinds(*it) + ",";
    }
    out += "}";
  }
  return out + "=" + value.dump();
}

TEST(FastJsonRead, GivesWhatTheProjectParserGives) {
  const char* texts[] = {
      R"({"id":"s1","total":100,"change":-3,"vat":6.54,"ok":true,"none":null})",
      R"({"a":1,"b":2,"a":3})",  // a repeated key
      R"([0,1.0,1e2,-1.5e-3,9223372036854775807,18446744073709551615,-9223372036854775808])",
      R"([123456789012345678901234567890,1e400])",  // beyond 64 bits, beyond double
      R"({"name":"น้ำดื่ม \u0e01 \"q\" \\ \n","nested":{"lines":[{"x":[]},{}]}})",
      R"(  "text"  )",
      "",
      "{",
      R"({"a":1} trailing)",
      R"({"a":01})",
      "[\"\xff\"]",  // not UTF-8
  };
  for (const char* text : texts) {
    const Json expected = Json::parse(text, nullptr, false);
    const Json got = readJsonFast(text);
    EXPECT_EQ(got.is_discarded(), expected.is_discarded()) << text;
    if (!expected.is_discarded()) EXPECT_EQ(withKinds(got), withKinds(expected)) << text;
  }
  // Only a record's named members are read, judged as nlohmann judges the whole.
  for (const char* text : texts) {
    const Json expected = Json::parse(text, nullptr, false);
    EXPECT_EQ(acceptJsonFast(text), !expected.is_discarded()) << text;
    const Json members = readJsonMembersFast(text, {"a", "none"});
    EXPECT_EQ(members.is_discarded(), expected.is_discarded()) << text;
    if (expected.is_discarded()) continue;
    Json wanted = expected.is_object() ? Json::object() : Json(nullptr);
    for (const char* name : {"a", "none"}) {
      if (expected.is_object() && expected.contains(name)) wanted[name] = expected[name];
    }
    EXPECT_EQ(withKinds(members), withKinds(wanted)) << text;
  }
  // An integer "-0" is the number 0, only its kind is unsigned.
  EXPECT_EQ(readJsonFast("[-0]"), Json::parse("[-0]"));
  EXPECT_EQ(readJsonFast("[-0]").dump(), "[0]");
}

}  // namespace
}  // namespace tamberlo
