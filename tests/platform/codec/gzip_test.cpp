#include "platform/codec/gzip.hpp"

#include <gtest/gtest.h>

#include "platform/crypto/secure_random.hpp"

namespace tamberlo {
namespace {

TEST(Gzip, RoundTripsSmallEmptyAndLargeData) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "รายการขาย " + std::to_string(i) + "\n";
  const Bytes inputs[] = {Bytes{}, bytesOf("a"), bytesOf(text), secureRandomBytes(300 * 1024)};
  for (const Bytes& input : inputs) {
    Bytes packed = gzipCompress(input);
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1f);  // gzip magic, not a bare zlib stream
    EXPECT_EQ(packed[1], 0x8b);
    EXPECT_EQ(gzipDecompress(packed), input);
  }
  EXPECT_LT(gzipCompress(text).size(), text.size() / 4);
}

TEST(Gzip, ReadsWhatGzipToolWrites) {
  // printf 'hello tamberlo\n' | gzip -n -9
  const Bytes fromTool = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb, 0x48,
                          0xcd, 0xc9, 0xc9, 0x57, 0x28, 0x49, 0xcc, 0x4d, 0x4a, 0x2d, 0xca, 0xc9,
                          0xe7, 0x02, 0x00, 0x55, 0xc5, 0xb0, 0xaa, 0x0f, 0x00, 0x00, 0x00};
  EXPECT_EQ(textOf(gzipDecompress(fromTool)), "hello tamberlo\n");
}

TEST(Gzip, BadDataIsAnError) {
  Bytes good = gzipCompress(bytesOf("some text that is long enough to matter"));
  Bytes truncated(good.begin(), good.end() - 6);
  Bytes badCrc = good;
  badCrc[badCrc.size() - 6] ^= 0xff;
  const Bytes cases[] = {Bytes{}, bytesOf("not gzip at all"), truncated, badCrc,
                         Bytes(good.begin(), good.begin() + 10)};
  for (const Bytes& bad : cases) EXPECT_THROW(gzipDecompress(bad), GzipError);
}

}  // namespace
}  // namespace tamberlo
