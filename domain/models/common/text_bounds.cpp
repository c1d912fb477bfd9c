#include "domain/models/common/text_bounds.hpp"

namespace tamberlo {

size_t utf8CharacterCount(std::string_view utf8) {
  size_t count = 0;
  for (const char c : utf8) {
    // Every byte but a continuation byte starts a character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool TextBound::holds(std::string_view utf8) const {
  // A text of no more bytes than the limit has no more characters either.
  return utf8.size() <= limit || utf8CharacterCount(utf8) <= limit;
}

std::string TextBound::message() const { return std::string(label) + "ยาวเกิน " + std::to_string(limit) + " ตัวอักษร"; }

}  // namespace tamberlo
