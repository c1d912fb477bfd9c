#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamberlo {

// The longest text a shop's records take for one kind of name or text,
// counted in characters (code points, Thai marks included). Beyond it a
// text is a paste or a file gone wrong, and every screen, slip and cloud
// document that shows it would carry it.
struct TextBound {
  const char* label;  // Thai, as the message names the text
  size_t limit;

  bool holds(std::string_view utf8) const;
  // "ชื่อสินค้ายาวเกิน 200 ตัวอักษร"
  std::string message() const;
};

// The number of characters (code points) of a UTF-8 text.
size_t utf8CharacterCount(std::string_view utf8);

inline constexpr TextBound kProductNameBound{"ชื่อสินค้า", 200};
inline constexpr TextBound kBarcodeBound{"บาร์โค้ด", 64};
inline constexpr TextBound kCategoryNameBound{"หมวดหมู่", 100};
inline constexpr TextBound kUnitBound{"หน่วย", 50};
inline constexpr TextBound kProductSourceBound{"ที่มาของสินค้า", 200};

}  // namespace tamberlo
