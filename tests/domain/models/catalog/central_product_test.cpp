/*
 * Checks the JSON form of a central catalogue product, where id is the one key a read cannot do
 * without. Products are built in memory or parsed from literal text, and no clock is involved, so
 * an unusable date becomes unset. Equality ignores updatedAt, which is therefore compared
 * separately.
 */
#include "domain/models/catalog/central_product.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

TEST(CentralProduct, RoundTripsAllSevenKeys) {
  const CentralProduct p{.id = "885",
                         .name = "น้ำ",
                         .category = "เครื่องดื่ม",
                         .unit = "ขวด",
                         .barcode = "885",
                         .imageUrl = "img/885.jpg",
                         .updatedAt = DateTime::utc(2026, 1, 2)};
  EXPECT_EQ(p.toJson().dump(), R"({"id":"885","name":"น้ำ","category":"เครื่องดื่ม","unit":"ขวด","barcode":"885",)"
                               R"("imageUrl":"img/885.jpg","updatedAt":"2026-01-02T00:00:00.000Z"})");
  const auto back = CentralProduct::fromJson(p.toJson());
  EXPECT_EQ(back, p);
  EXPECT_EQ(back.updatedAt, p.updatedAt);
  // With only an id set, texts are written empty, the unit gets its default, and imageUrl and
  // updatedAt become null instead of disappearing.
  const CentralProduct bare{.id = "1"};
  EXPECT_EQ(bare.toJson().dump(),
            R"({"id":"1","name":"","category":"","unit":"ชิ้น","barcode":"","imageUrl":null,"updatedAt":null})");
}

TEST(CentralProduct, DefaultsAndTolerantDate) {
  // Month 13 is not rolled over into the next year; the date simply reads as unset.
  const auto p = CentralProduct::fromJson(Json::parse(R"({"id":"1","updatedAt":"2026-13-01"})"));
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.unit, "ชิ้น");
  EXPECT_EQ(p.updatedAt, std::nullopt);
  // A blank unit is kept as it is; the default applies only when the key is absent.
  EXPECT_EQ(CentralProduct::fromJson(Json::parse(R"({"id":"1","unit":" "})")).unit, " ");
}

TEST(CentralProduct, EqualityIgnoresUpdatedAt) {
  const CentralProduct a{.id = "1", .updatedAt = DateTime::utc(2026, 1, 1)};
  EXPECT_EQ(a, (CentralProduct{.id = "1"}));
  // The outer parentheses are needed because the preprocessor would split the macro's arguments at
  // the comma inside the braces.
  EXPECT_NE(a, (CentralProduct{.id = "1", .imageUrl = "x"}));
}

TEST(CentralProduct, WrongTypeOrMissingIdFailsTheRead) {
  // An absent, null or numeric id fails the whole read. updatedAt tolerates bad text but not a
  // number.
  for (const char* text : {"{}", R"({"id":null})", R"({"id":5})", R"({"id":"1","name":3})",
                           R"({"id":"1","updatedAt":5})", R"({"id":"1","imageUrl":false})"}) {
    EXPECT_THROW(CentralProduct::fromJson(Json::parse(text)), JsonTypeError) << text;
  }
}

}  // namespace
}  // namespace tamberlo
