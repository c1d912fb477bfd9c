/*
 * Checks that a product patch set whose text passes a mebibyte is read and written just as one
 * plain pass would do it. largeSet builds the input, wholeText spells out the expected text patch
 * by patch, and errorOf turns a failed decode into its message. The tests compare order, duplicate
 * keys, error texts and a failing write.
 */
#include "services/catalog/patches/product_patch_set.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

// Large enough to be read and written in parts.
ProductPatchSet largeSet(size_t count) {
  ProductPatchSet set;
  for (size_t i = 0; i < count; ++i) {
    const std::string id = "p_" + std::to_string(i);
    // The names hold escaped quotes, braces, commas, brackets and a backslash, so a reader that
    // cuts the text at such characters must know when it is inside a string.
    set.assign(id, {{"id", id},
                    {"name", "สินค้า \"" + std::to_string(i) + "\" {,} [\\]"},
                    {"price", 10.25 + double(i % 90)},
                    {"barcodes", {std::to_string(8850000000000LL + i)}},
                    {"tiers", {{{"qty", 6}, {"price", 9.5}}}}});
  }
  return set;
}

std::string wholeText(const ProductPatchSet& set) {
  std::string text = "{";
  for (const auto& [id, patch] : set) {
    if (text.size() > 1) text += ',';
    text += ProductPatch(id).dump() + ":" + patch.dump();
  }
  return text + "}";
}

std::string errorOf(const std::string& text) {
  try {
    ProductPatchSet::decode(text);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "";
}

TEST(ProductPatchSetTest, ALargeSetReadsAndWritesAsOneWholeReadingWould) {
  const ProductPatchSet set = largeSet(20000);
  const std::string text = set.encode();
  ASSERT_GT(text.size(), size_t(1) << 20);
  EXPECT_EQ(text, wholeText(set));

  const ProductPatchSet read = ProductPatchSet::decode("  \n" + text + " \n");
  ASSERT_EQ(read.size(), set.size());
  size_t at = 0;
  for (const auto& [id, patch] : read) {
    EXPECT_EQ(id, "p_" + std::to_string(at++));
    // The count has already moved on here, so the first patch compared in full is p_996, and 20 of
    // the 20,000 are.
    if (at % 997 == 0) EXPECT_EQ(patch, *set.find(id));
  }
  EXPECT_EQ(read.encode(), text);
}

TEST(ProductPatchSetTest, AKeyTwiceKeepsItsFirstPlaceAndLastValue) {
  std::string text = largeSet(20000).encode();
  // The closing brace becomes a comma so that the appended member carries on the same object; the
  // last brace of the appended text closes it again.
  text.back() = ',';
  text += R"("p_3":{"id":"p_3","name":"ใหม่"}})";
  const ProductPatchSet read = ProductPatchSet::decode(text);
  EXPECT_EQ(read.size(), 20000u);
  EXPECT_EQ(read.find("p_3")->at("name"), "ใหม่");
  EXPECT_EQ(std::next(read.begin(), 3)->first, "p_3");
}

TEST(ProductPatchSetTest, ALargeBrokenTextGivesTheErrorOfAWholeReading) {
  const std::string good = largeSet(20000).encode();
  // This is the comma before p_10000, so a member put in here with its own leading comma has valid
  // separators on both sides.
  const size_t middle = good.find(",\"p_10000\":");
  ASSERT_NE(middle, std::string::npos);
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const std::string broken = "FormatException: ข้อมูลสินค้าในเครื่องไม่ถูกต้อง";
  // Sound JSON of the wrong shape, such as a number for a patch or an empty key, gets this
  // message; a syntax error gets the other.
  const std::string incomplete = "FormatException: ข้อมูลสินค้าในเครื่องไม่ครบ";
  const std::vector<Case> cases = {
      {"a trailing comma", good.substr(0, good.size() - 1) + ",}", broken},
      {"two commas in the middle", good.substr(0, middle) + "," + good.substr(middle), broken},
      {"a value that is no object", good.substr(0, middle) + R"(,"p_x":5)" + good.substr(middle), incomplete},
      {"an empty key", good.substr(0, middle) + R"(,"":{})" + good.substr(middle), incomplete},
      {"a broken number", good.substr(0, middle) + R"(,"p_x":{"price":1.2.3})" + good.substr(middle), broken},
      {"no closing brace", good.substr(0, good.size() - 1), broken},
      {"text after the object", good + "x", broken},
      {"an array", "[" + good + "]", broken},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.text), c.error) << c.what;
}

// A text that is not UTF-8 fails the write, on whichever thread meets it,
// as a write in one pass fails.
TEST(ProductPatchSetTest, ALargeSetWithATextThatIsNotUtf8FailsItsWrite) {
  ProductPatchSet set = largeSet(20000);
  // The bytes 0xff and 0xfe never occur in UTF-8, and this patch replaces one three quarters of
  // the way through the set.
  set.assign("p_15000", {{"id", "p_15000"}, {"name", std::string("\xff\xfe")}});
  EXPECT_THROW(set.encode(), nlohmann::json::type_error);
}

}  // namespace
}  // namespace tamberlo
