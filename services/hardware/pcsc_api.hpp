#pragma once

#include <cstdint>
#include <string>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// The six smart-card service operations the reader needs. Each answers the
// PC/SC result code, 0 for success.
class PcscApi {
 public:
  using Context = std::intptr_t;
  using Card = std::intptr_t;

  virtual ~PcscApi() = default;

  virtual std::uint32_t establish(Context& context) = 0;
  virtual std::uint32_t release(Context context) = 0;
  // The reader names as a multi-string; a null `buffer` asks for the length.
  virtual std::uint32_t list(Context context, char* buffer, std::uint32_t& length) = 0;
  // Shared, T=0 or T=1; `protocol` is the one the card took.
  virtual std::uint32_t connect(Context context, const std::string& reader, Card& card, std::uint32_t& protocol) = 0;
  // Resets the card.
  virtual std::uint32_t disconnect(Card card) = 0;
  // `response` is the card's answer: data, then the two status bytes.
  virtual std::uint32_t transmit(Card card, std::uint32_t protocol, const Bytes& command, Bytes& response) = 0;
};

}  // namespace tamberlo
