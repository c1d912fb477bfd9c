/*
 * Checks which paths open without a session and how a location text is split into path, query and
 * fragment.
 */
#include "core/router/public_location.hpp"

#include <gtest/gtest.h>

#include "core/router/location.hpp"

namespace tamberlo {
namespace {

// A shop phone is ten digits starting with 0, with at most one slash after it; /p, /m and
// /price-check need a further segment.
TEST(IsPublicLocation, Table) {
  struct Case {
    const char* path;
    bool isPublic;
  };
  for (const Case& c :
       {Case{"/0812345678", true}, Case{"/0812345678/", true}, Case{"/0012345678", true}, Case{"/081234567", false},
        Case{"/08123456789", false}, Case{"/1812345678", false}, Case{"/08123456a8", false},
        Case{"/0812345678//", false}, Case{"/customer-display", true}, Case{"/customer-display/x", false},
        Case{"/share/tax", true}, Case{"/share", false}, Case{"/price-check/x", true}, Case{"/p/x", true},
        Case{"/m/x", true}, Case{"/m", false}, Case{"/login", false}, Case{"/", false}, Case{"", false}}) {
    EXPECT_EQ(isPublicLocation(c.path), c.isPublic) << c.path;
  }
}

TEST(LocationParse, SplitsPathQueryAndFragment) {
  const Location location = Location::parse("/m/0812345678?shop=%E0%B8%81+x&empty&ref=1#top");
  EXPECT_EQ(location.path, "/m/0812345678");
  // The three escaped bytes form one UTF-8 letter, and + reads as a blank.
  EXPECT_EQ(location.queryValue("shop"), "ก x");
  EXPECT_EQ(location.queryValue("empty", "none"), "");
  EXPECT_EQ(location.queryValue("ref"), "1");
  EXPECT_EQ(location.queryValue("missing", "none"), "none");
  // Broken escapes do not fail the parse: %4 lacks its second hex digit and stays as written.
  EXPECT_EQ(Location::parse("/p/%zz?k=%4").queryValue("k"), "%4");
  // The later k replaces the first and the pair with an empty name is dropped, leaving one entry.
  const Location repeated = Location::parse("/x?k=1&k=2&=v");
  EXPECT_EQ(repeated.queryValue("k"), "2");
  EXPECT_EQ(repeated.query.size(), 1u);
}

}  // namespace
}  // namespace tamberlo
