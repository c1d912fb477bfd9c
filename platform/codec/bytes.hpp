#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamberlo {

// Raw bytes, as the codecs and digests produce them.
using Bytes = std::vector<uint8_t>;

// A read-only look at bytes from either Bytes or text, so that callers can
// hash or encode a std::string without copying it.
class ByteView {
 public:
  ByteView(const Bytes& bytes) : data_(bytes.data()), size_(bytes.size()) {}
  ByteView(std::string_view text) : data_(reinterpret_cast<const uint8_t*>(text.data())), size_(text.size()) {}
  ByteView(const std::string& text) : ByteView(std::string_view(text)) {}
  ByteView(const char* text) : ByteView(std::string_view(text)) {}

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  const uint8_t* begin() const { return data_; }
  const uint8_t* end() const { return data_ + size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string textOf(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace tamberlo
