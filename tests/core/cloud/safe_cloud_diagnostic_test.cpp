/*
 * Checks the text cleaner for cloud errors by table: links, bearer and dotted tokens, API keys and
 * UUID-shaped ids become fixed marks while the words around them survive, and long text is cut
 * with an ellipsis.
 */
#include "core/cloud/safe_cloud_diagnostic.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(SafeCloudDiagnostic, MasksSecretsAndAddresses) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"failed at https://fs.example/v1/doc?key=1 (retry)", "failed at [URL] (retry)"},
      {"[see http://x.example/a]", "[see [URL]]"},
      {"header BEARER abc.def-123 rejected", "header [TOKEN] rejected"},
      {"token eyJhbGciOi.eyJzdWIiOi.sig_n-1 expired", "token [TOKEN] expired"},
      {"key AIzaSyA-1_b2 invalid", "key [API KEY] invalid"},
      {"sale 123e4567-E89B-12d3-a456-426614174000 lost", "sale [ID] lost"},
      {"[cloud/unavailable] backend down", "[cloud/unavailable] backend down"},
      {"two ids 123e4567-e89b-12d3-a456-426614174000 at https://h.example/p", "two ids [ID] at [URL]"},
  };
  // The input is printed on a mismatch, since the cases share one assertion.
  for (const Case& c : cases) EXPECT_EQ(safeCloudDiagnostic(c.in), c.out) << c.in;
}

TEST(SafeCloudDiagnostic, CutsLongTextTo500Characters) {
  // The ellipsis comes on top of the 500 characters and appears only when something was cut;
  // exactly 500 pass unchanged.
  EXPECT_EQ(safeCloudDiagnostic(std::string(600, 'a')), std::string(500, 'a') + "…");
  EXPECT_EQ(safeCloudDiagnostic(std::string(500, 'a')), std::string(500, 'a'));
  // Thai characters count as one each, never cut in the middle.
  std::string thai;
  // This letter takes three bytes in UTF-8, so 501 of them are 1503 bytes. Counting bytes would
  // cut after 166 letters and leave a broken one.
  for (int i = 0; i < 501; ++i) thai += "ก";
  std::string expected;
  for (int i = 0; i < 500; ++i) expected += "ก";
  EXPECT_EQ(safeCloudDiagnostic(thai), expected + "…");
}

}  // namespace
}  // namespace tamberlo
