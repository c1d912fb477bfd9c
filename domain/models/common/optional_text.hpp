/*
 * Keeps a text behind one owning pointer, where null means absent and an empty text still counts
 * as present. Construction and assignment from the various text types end in the same pointer,
 * emplace and reset being the only ways an existing object changes between the two states apart
 * from a move. Copies are deep, so no two objects share a string.
 */
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tamberlo {

// An optional text that costs one pointer while absent. A sale carries a
// dozen texts that are seldom set (buyer, courier, coupon, cancel reason) and
// a year of sales stays in memory, so std::optional's full string each is too
// dear. Reads and writes as std::optional<std::string> does.
class OptionalText {
 public:
  OptionalText() = default;
  OptionalText(std::nullopt_t) {}
  OptionalText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
  OptionalText(const char* text) : OptionalText(std::string(text)) {}
  OptionalText(const std::optional<std::string>& text) {
    if (text) text_ = std::make_unique<std::string>(*text);
  }
  OptionalText(std::optional<std::string>&& text) {
    if (text) text_ = std::make_unique<std::string>(std::move(*text));
  }
  // The owning pointer cannot be copied, so the copy passes through a std::optional and gets a
  // string of its own.
  OptionalText(const OptionalText& other) : OptionalText(other.toOptional()) {}
  // The move takes the pointer and leaves the source absent, whereas a moved-from std::optional
  // would still hold a value.
  OptionalText(OptionalText&&) noexcept = default;
  OptionalText& operator=(const OptionalText& other) {
    if (this != &other) *this = other.toOptional();
    return *this;
  }
  OptionalText& operator=(OptionalText&&) noexcept = default;
  OptionalText& operator=(std::nullopt_t) {
    reset();
    return *this;
  }
  OptionalText& operator=(std::string text) {
    emplace(std::move(text));
    return *this;
  }
  OptionalText& operator=(const char* text) { return *this = std::string(text); }
  OptionalText& operator=(std::optional<std::string> text) {
    if (text) {
      emplace(std::move(*text));
    } else {
      reset();
    }
    return *this;
  }

  bool has_value() const { return text_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  // Needs a present text: with none this dereferences a null pointer. Test has_value first, or use
  // value(), which throws instead.
  const std::string& operator*() const { return *text_; }
  std::string& operator*() { return *text_; }
  const std::string* operator->() const { return text_.get(); }
  std::string* operator->() { return text_.get(); }
  const std::string& value() const {
    if (!text_) throw std::bad_optional_access();
    return *text_;
  }
  std::string value_or(std::string_view fallback) const { return text_ ? *text_ : std::string(fallback); }

  // A string already held is assigned in place, so references to it stay valid; only an absent
  // text allocates a new one.
  std::string& emplace(std::string text) {
    if (text_) {
      *text_ = std::move(text);
    } else {
      text_ = std::make_unique<std::string>(std::move(text));
    }
    return *text_;
  }
  void reset() { text_.reset(); }

  std::optional<std::string> toOptional() const { return text_ ? std::optional<std::string>(*text_) : std::nullopt; }
  operator std::optional<std::string>() const { return toOptional(); }

  // As std::optional<std::string>'s, so records hash as they did.
  std::size_t hash() const { return text_ ? std::hash<std::string>{}(*text_) + 1 : 0; }

  friend bool operator==(const OptionalText& a, const OptionalText& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a.has_value(); }
  friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  // Compares directly with literals and strings, with no temporary OptionalText. Absent never
  // equals a text, not even "".
  template <class Text>
    requires std::convertible_to<const Text&, std::string_view>
  friend bool operator==(const OptionalText& a, const Text& b) {
    return a.has_value() && std::string_view(*a) == std::string_view(b);
  }

 private:
  std::unique_ptr<std::string> text_;
};

}  // namespace tamberlo
