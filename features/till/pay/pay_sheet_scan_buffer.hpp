#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tamberlo {

// Characters a keyboard-wedge scanner types on the pay sheet. A gap of more
// than a second starts a new code; a code counts only when its end key
// comes within a second of its last character.
class PaySheetScanBuffer {
 public:
  static constexpr std::chrono::milliseconds kGap{1000};
  static constexpr size_t kMaxChars = 64;

  // The code ended at `now`: its text, and whether it is fresh.
  struct Taken {
    std::string text;
    bool fresh = false;
  };

  void note(const std::string& character, std::chrono::milliseconds now);
  Taken take(std::chrono::milliseconds now);
  void clear();
  bool empty() const { return text_.empty(); }
  // Drops the last character (UTF-8 aware).
  void backspace();

 private:
  std::string text_;
  size_t chars_ = 0;
  std::optional<std::chrono::milliseconds> lastAt_;
};

}  // namespace tamberlo
