#pragma once

#include <memory>
#include <string>
#include <utility>

namespace tamberlo {

// An immutable text that its copies share. A display snapshot carries the
// shop's logo as hundreds of kilobytes of Base64 and is copied on every push,
// and a sealed accounting share carries megabytes that the loop copies with
// the share, so such a text is kept once.
class ImmutableText {
 public:
  ImmutableText() = default;
  ImmutableText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
  ImmutableText(const char* text) : ImmutableText(std::string(text)) {}

  const std::string& str() const { return text_ ? *text_ : none(); }
  operator const std::string&() const { return str(); }
  bool empty() const { return str().empty(); }
  size_t size() const { return str().size(); }

  friend bool operator==(const ImmutableText& a, const ImmutableText& b) {
    return a.text_ == b.text_ || a.str() == b.str();
  }
  friend bool operator==(const ImmutableText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const ImmutableText& a, const char* b) { return a.str() == b; }

 private:
  static const std::string& none() {
    static const std::string empty;
    return empty;
  }
  std::shared_ptr<const std::string> text_;
};

}  // namespace tamberlo
