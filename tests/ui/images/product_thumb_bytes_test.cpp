/*
 * Checks how data URLs become bytes and how the results are kept in a cache limited both by
 * entries and by total bytes. The cache is static state shared by all callers, so the fixture
 * empties it around each test. The limit tests fill it exactly, add one more and look at which
 * entries remain.
 */
#include "ui/images/product_thumb_bytes.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

QString dataUrl(const QByteArray& bytes) { return "data:image/jpeg;base64," + QString::fromLatin1(bytes.toBase64()); }

class ProductThumbBytesTest : public ::testing::Test {
 protected:
  void SetUp() override { ProductThumbBytes::clear(); }
  void TearDown() override { ProductThumbBytes::clear(); }
};

TEST_F(ProductThumbBytesTest, OnlyWellFormedDataUrlsDecode) {
  EXPECT_FALSE(ProductThumbBytes::bytesForDataUrl("https://example.com/a.jpg"));
  EXPECT_FALSE(ProductThumbBytes::bytesForDataUrl(""));
  EXPECT_FALSE(ProductThumbBytes::bytesForDataUrl("data:image/png;base64"));
  EXPECT_FALSE(ProductThumbBytes::bytesForDataUrl("data:image/png;base64,@@@not base64@@@"));
  EXPECT_EQ(ProductThumbBytes::bytesForDataUrl(dataUrl("abc")), QByteArray("abc"));
  EXPECT_EQ(ProductThumbBytes::bytesForDataUrl("data:text/plain,a%20b"), QByteArray("a b"));
  // Only the two URLs that decoded are stored; the four failures above leave no entry.
  EXPECT_EQ(ProductThumbBytes::cachedCount(), 2u);
}

TEST_F(ProductThumbBytesTest, LeastRecentlyUsedGoesFirst) {
  const QString first = dataUrl("thumb-0");
  ProductThumbBytes::bytesForDataUrl(first);
  // With the first URL this makes 256 different entries, which is exactly the limit, so nothing
  // has been pushed out yet.
  for (int i = 1; i < 256; ++i) ProductThumbBytes::bytesForDataUrl(dataUrl("thumb-" + QByteArray::number(i)));
  EXPECT_EQ(ProductThumbBytes::cachedCount(), 256u);
  // Using the first again makes the second the least recent.
  EXPECT_EQ(ProductThumbBytes::bytesForDataUrl(first), QByteArray("thumb-0"));
  ProductThumbBytes::bytesForDataUrl(dataUrl("thumb-256"));
  EXPECT_EQ(ProductThumbBytes::cachedCount(), 256u);
  EXPECT_TRUE(ProductThumbBytes::isCached(first));
  EXPECT_FALSE(ProductThumbBytes::isCached(dataUrl("thumb-1")));
  EXPECT_TRUE(ProductThumbBytes::isCached(dataUrl("thumb-2")));
}

TEST_F(ProductThumbBytesTest, ByteLimitIsSixteenMebibytes) {
  ProductThumbBytes::bytesForDataUrl(dataUrl("small"));
  const QString exact = dataUrl(QByteArray(ProductThumbBytes::kMaxBytes, 'x'));
  EXPECT_EQ(ProductThumbBytes::bytesForDataUrl(exact)->size(), ProductThumbBytes::kMaxBytes);
  EXPECT_TRUE(ProductThumbBytes::isCached(exact));
  // The exact-size entry uses the whole byte budget, so even the 5 bytes of "small" have to go.
  EXPECT_FALSE(ProductThumbBytes::isCached(dataUrl("small")));
  EXPECT_EQ(ProductThumbBytes::cachedBytes(), ProductThumbBytes::kMaxBytes);

  const QString over = dataUrl(QByteArray(ProductThumbBytes::kMaxBytes + 1, 'y'));
  // One byte over the limit is still decoded and returned, but it is not stored and does not push
  // out what is there.
  EXPECT_EQ(ProductThumbBytes::bytesForDataUrl(over)->size(), ProductThumbBytes::kMaxBytes + 1);
  EXPECT_FALSE(ProductThumbBytes::isCached(over));
  EXPECT_TRUE(ProductThumbBytes::isCached(exact));
}

}  // namespace
}  // namespace tamberlo
