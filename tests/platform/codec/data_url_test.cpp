/*
 * Checks that data URLs are split into a media type and decoded bytes, that malformed ones throw
 * FormatError, and that what base64DataUrl writes can be read back.
 */
#include "platform/codec/data_url.hpp"

#include <gtest/gtest.h>

#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

TEST(DataUrl, ReadsBase64AndPercentEncodedContent) {
  struct Case {
    const char* text;
    const char* mediaType;
    const char* content;
  };
  // The media type comes out in lower case and without parameters, and an absent one becomes
  // text/plain. Percent signs are decoded before Base64: "Zm9vYg%3D%3D" becomes "Zm9vYg==", then
  // "foob".
  const Case cases[] = {
      {"data:image/png;base64,Zm9vYmFy", "image/png", "foobar"},
      {"data:IMAGE/PNG;BASE64,Zm9vYmFy", "image/png", "foobar"},
      {"data:image/png,%89PNG%0D%0A", "image/png", "\x89PNG\r\n"},
      {"data:image/webp;name=a.webp;base64,Zm9v", "image/webp", "foo"},
      {"data:image/jpeg;base64,Zm9vYg%3D%3D", "image/jpeg", "foob"},
      {"data:,hello%20world", "text/plain", "hello world"},
      {"data:;charset=utf-8,x", "text/plain", "x"},
  };
  for (const Case& c : cases) {
    const DataUrl parsed = parseDataUrl(c.text);
    EXPECT_EQ(parsed.mediaType, c.mediaType) << c.text;
    EXPECT_EQ(textOf(parsed.content), c.content) << c.text;
  }
}

TEST(DataUrl, RefusesWhatIsNoDataUrl) {
  // Among the reasons for refusal are a missing comma, an escape cut short (%8) or not hexadecimal
  // (%zz), and a media type without a subtype.
  const char* bad[] = {"",
                       "https://example.com/a.png",
                       "data:image/png;base64",
                       "data:image/png;base64,Zm9v!",
                       "data:image/png,%8",
                       "data:image/png,%zz",
                       "data:image,abc",
                       "data:image/p ng,abc"};
  for (const char* text : bad) EXPECT_THROW(parseDataUrl(text), FormatError) << text;
}

TEST(DataUrl, WritesTheBase64Form) {
  EXPECT_EQ(base64DataUrl("image/png", bytesOf("foobar")), "data:image/png;base64,Zm9vYmFy");
  // Bytes that are not text, a 0 among them, must survive the round trip.
  const std::string written = base64DataUrl("image/jpeg", Bytes{0xff, 0xd8, 0x00});
  EXPECT_EQ(parseDataUrl(written).content, (Bytes{0xff, 0xd8, 0x00}));
}

}  // namespace
}  // namespace tamberlo
