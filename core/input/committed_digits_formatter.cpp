/*
 * Filters an edit in steps: a composing value passes through untouched, other text is reduced to
 * its digits, and a result over the limit is either rejected in favour of the old value or cut.
 * The offsets are recomputed along with the text so that they still point into it.
 */
#include "core/input/committed_digits_formatter.hpp"
#include "platform/codec/ascii_digit.hpp"

#include <algorithm>

namespace tamberlo {

namespace {

// An offset moved left by the characters removed before it.
int shifted(int offset, const std::string& text) {
  if (offset < 0) return offset;
  const auto end = text.begin() + std::min<size_t>(offset, text.size());
  // The new offset is the number of digits before the old one: in "12a34" offset 3 becomes 2.
  return static_cast<int>(std::count_if(text.begin(), end, isAsciiDigit));
}

TextEditingValue digitsOnly(const TextEditingValue& value) {
  TextEditingValue out;
  std::copy_if(value.text.begin(), value.text.end(), std::back_inserter(out.text), isAsciiDigit);
  out.selectionBase = shifted(value.selectionBase, value.text);
  out.selectionExtent = shifted(value.selectionExtent, value.text);
  out.composingStart = shifted(value.composingStart, value.text);
  out.composingEnd = shifted(value.composingEnd, value.text);
  return out;
}

int characterCount(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and aren't counted, so a three-byte Thai
  // letter is one character.
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The value cut to maxLength digits, selection and composing range clamped.
TextEditingValue truncated(const TextEditingValue& value, int maxLength) {
  TextEditingValue out = value;
  out.text.resize(maxLength);
  const int length = maxLength;
  // Base becomes the smaller end and extent the larger, both at most length: a caret at 6 in
  // "123456" cut to 4 lands at 4.
  out.selectionBase = std::min(std::min(value.selectionBase, value.selectionExtent), length);
  out.selectionExtent = std::min(std::max(value.selectionBase, value.selectionExtent), length);
  if (value.isComposing() && length > value.composingStart) {
    out.composingEnd = std::min(value.composingEnd, length);
  } else {
    out.composingStart = out.composingEnd = -1;
  }
  return out;
}

}  // namespace

TextEditingValue CommittedDigitsFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                            const TextEditingValue& newValue) const {
  if (newValue.isComposing()) return newValue;
  TextEditingValue filtered = digitsOnly(newValue);
  // A maxLength_ of zero or less means no limit.
  if (maxLength_ <= 0 || characterCount(filtered.text) <= maxLength_) return filtered;
  // A full field that is typed into keeps what it had.
  if (characterCount(oldValue.text) == maxLength_ && oldValue.selectionCollapsed()) return oldValue;
  return truncated(filtered, maxLength_);
}

}  // namespace tamberlo
