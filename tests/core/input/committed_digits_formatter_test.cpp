/*
 * Feeds old and new field values to a digits-only formatter and checks the text and cursor it
 * returns. Text still being composed by an input method passes through untouched; committed text
 * is stripped to digits, cut to the maximum, and the cursor moves to match. A full field refuses
 * further typing unless a selection is there to be replaced.
 */
#include "core/input/committed_digits_formatter.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// The cursor counts UTF-8 bytes, not characters. Equal base and extent mean nothing is selected.
TextEditingValue typed(std::string text, int cursor) {
  return {.text = std::move(text), .selectionBase = cursor, .selectionExtent = cursor};
}

const CommittedDigitsFormatter kTaxId{13};

TEST(CommittedDigitsFormatter, ComposingValueStaysUntouched) {
  // Two digits and two three-byte letters make 8 bytes, so the composing range 2 to 8 covers just
  // the Thai letters.
  TextEditingValue composing = typed("12กข", 8);
  composing.composingStart = 2;
  composing.composingEnd = 8;
  EXPECT_EQ(kTaxId.formatEditUpdate(typed("12", 2), composing), composing);
}

TEST(CommittedDigitsFormatter, CommittedTextKeepsOnlyDigitsAndMovesCursor) {
  // "1ก2" with the cursor after "ก" (byte 4): one digit before it remains.
  const TextEditingValue out = kTaxId.formatEditUpdate(typed("1", 1), typed("1ก2", 4));
  EXPECT_EQ(out.text, "12");
  EXPECT_EQ(out.selectionBase, 1);
  EXPECT_EQ(out.selectionExtent, 1);
  EXPECT_FALSE(out.isComposing());
}

TEST(CommittedDigitsFormatter, PastedTaxIdWithDashesKeepsItsThirteenDigits) {
  // The 17 characters hold 4 dashes, which leaves exactly 13 digits. Dashes must go before the
  // cut, or the last digits would be lost.
  const TextEditingValue out = kTaxId.formatEditUpdate(typed("", 0), typed("1-2345-67890-12-3", 17));
  EXPECT_EQ(out.text, "1234567890123");
  EXPECT_EQ(out.selectionBase, 13);
}

TEST(CommittedDigitsFormatter, LongerInputIsCutToMaximum) {
  const TextEditingValue out = kTaxId.formatEditUpdate(typed("12", 2), typed("123456789012345", 15));
  EXPECT_EQ(out.text, "1234567890123");
  EXPECT_EQ(out.selectionBase, 13);
  EXPECT_EQ(out.selectionExtent, 13);
}

TEST(CommittedDigitsFormatter, FullFieldKeepsItsValueWhenTypedInto) {
  const TextEditingValue full = typed("1234567890123", 13);
  // With no selection the old value comes back whole, cursor included.
  EXPECT_EQ(kTaxId.formatEditUpdate(full, typed("12345678901234", 14)), full);
}

TEST(CommittedDigitsFormatter, FullFieldWithSelectionIsReplacedAndCut) {
  // All 13 digits are selected, so the typed text replaces them instead of being refused; its 14
  // digits are then cut to 13.
  TextEditingValue selected{.text = "1234567890123", .selectionBase = 0, .selectionExtent = 13};
  const TextEditingValue out = kTaxId.formatEditUpdate(selected, typed("99999999999999", 14));
  EXPECT_EQ(out.text, "9999999999999");
}

}  // namespace
}  // namespace tamberlo
