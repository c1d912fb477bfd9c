/*
 * Checks how stored document text is decoded when it did not come from the encoder. Plain JSON
 * values stand for themselves, while an array opens with a tag naming the kind of its payload, as
 * in ["t",1000000] for a timestamp in microseconds.
 */
#include "platform/cloud/embedded_document_codec.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tamberlo {
namespace {

// Every kind reading back as itself is checked through the store
// (EmbeddedDocumentsTest.ValuesKeepTheirKindInTheStore).
TEST(EmbeddedDocumentCodec, TextsFromElsewhereReadAsTheJsonSays) {
  struct Case {
    const char* name;
    std::string text;
    CloudMap expected;
  };
  // The timestamp payload of 1000000 microseconds is one second after the epoch, in UTC.
  const std::vector<Case> cases = {
      {"a repeated key keeps its last value", R"({"a":1,"b":2,"a":3})", {{"a", 3}, {"b", 2}}},
      {"an integer past 64 bits reads as a double",
       R"({"n":123456789012345678901234})",
       {{"n", CloudValue(123456789012345678901234.0)}}},
      {"a timestamp beside plain fields",
       R"({"at":["t",1000000],"x":"y"})",
       {{"at", CloudValue(DateTime::fromMicrosecondsSinceEpoch(1000000, true))}, {"x", "y"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeDocument(c.text), c.expected) << c.name;
}

TEST(EmbeddedDocumentCodec, TextTheCodecDidNotWriteIsRefused) {
  // Covers text that is not JSON, a top level that is not an object, an unknown tag, an array
  // without a tag, and payloads that do not suit their tag, such as "soon" for a timestamp.
  for (const std::string text : {"not json", "[1,2]", R"({"a":["x",1]})", R"({"a":["a"]})", R"({"a":[1,[]]})",
                                 R"({"b":["b","zz"]})", R"({"d":["d","big"]})", R"({"t":["t","soon"]})"}) {
    EXPECT_THROW(decodeDocument(text), std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace tamberlo
