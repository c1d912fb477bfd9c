#include "core/text/thai_word_breaks.hpp"

#include <thai/thwbrk.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace tamberlo {
namespace {

// One dictionary for the process, loaded on first use and kept: loading it
// costs more than breaking many texts. A breaker is not shared between
// threads at once, so calls take turns.
struct ThaiWordBreaker {
  std::mutex turn;
  ThBrk* dictionary = th_brk_new(nullptr);
};

ThaiWordBreaker& thaiWordBreaker() {
  static ThaiWordBreaker* breaker = new ThaiWordBreaker;
  return *breaker;
}

bool isLeadSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isTrailSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The text in code points, with the UTF-16 offset of each.
struct ThaiCodePoints {
  std::wstring points;
  std::vector<size_t> offsets;
};

ThaiCodePoints thaiCodePointsOf(std::u16string_view text) {
  ThaiCodePoints out;
  out.points.reserve(text.size());
  out.offsets.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    out.offsets.push_back(at);
    const char16_t c = text[at];
    if (isLeadSurrogate(c) && at + 1 < text.size() && isTrailSurrogate(text[at + 1])) {
      out.points.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00)));
      at += 2;
    } else {
      out.points.push_back(static_cast<wchar_t>(c));
      ++at;
    }
  }
  return out;
}

}  // namespace

bool isThaiCharacter(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }

std::vector<size_t> thaiWordBreaks(std::u16string_view text) {
  if (std::none_of(text.begin(), text.end(), [](char16_t c) { return isThaiCharacter(c); })) return {};
  const ThaiCodePoints code = thaiCodePointsOf(text);
  std::vector<int> found(code.points.size() + 1);
  int count = 0;
  {
    ThaiWordBreaker& breaker = thaiWordBreaker();
    const std::lock_guard<std::mutex> lock(breaker.turn);
    if (!breaker.dictionary) return {};
    count = th_brk_wc_find_breaks(breaker.dictionary, code.points.c_str(), found.data(), found.size());
  }
  std::vector<size_t> breaks;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(found[i]);
    if (at == 0 || at >= code.points.size()) continue;
    if (isThaiCharacter(code.points[at - 1]) || isThaiCharacter(code.points[at])) breaks.push_back(code.offsets[at]);
  }
  return breaks;
}

}  // namespace tamberlo
