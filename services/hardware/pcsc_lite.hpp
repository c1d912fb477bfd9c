#pragma once

#include "services/hardware/pcsc_api.hpp"

namespace tamberlo {

// The smart-card operations on pcsclite. Holds nothing, so one object may
// serve every thread.
class PcscLite : public PcscApi {
 public:
  std::uint32_t establish(Context& context) override;
  std::uint32_t release(Context context) override;
  std::uint32_t list(Context context, char* buffer, std::uint32_t& length) override;
  std::uint32_t connect(Context context, const std::string& reader, Card& card, std::uint32_t& protocol) override;
  std::uint32_t disconnect(Card card) override;
  std::uint32_t transmit(Card card, std::uint32_t protocol, const Bytes& command, Bytes& response) override;
};

}  // namespace tamberlo
