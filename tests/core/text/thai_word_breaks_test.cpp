#include "core/text/thai_word_breaks.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(ThaiWordBreaks, DictionaryWordsAsUtf16Offsets) {
  struct Case {
    std::u16string text;
    std::vector<size_t> breaks;
  };
  const Case cases[] = {
      {u"คืนเงิน", {3}},
      {u"void/คืนเงิน", {5, 8}},
      // A character outside the BMP is two units: offsets stay UTF-16.
      {u"\U0001F600คืนเงิน", {2, 5}},
      // Only places a Thai character touches: the rest is the layout's.
      {u"EDC POS ได้", {8}},
      {u"void refund", {}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thaiWordBreaks(c.text), c.breaks) << c.text.size();
  }
}

}  // namespace
}  // namespace tamberlo
