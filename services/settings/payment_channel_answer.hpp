#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/payments/payment_channel.hpp"
#include "platform/codec/bytes.hpp"

namespace tamberlo {

// A channel editor's answer, to be applied to the payments page's list.
struct PaymentChannelAnswerRequest {
  // The list as the card shows it.
  std::vector<PaymentChannel> channels;
  // The channel the editor opened; none for a new one.
  std::optional<PaymentChannel> original;
  // Saved; false when the editor removed the channel.
  bool save = false;
  PaymentChannel edited;
  std::optional<Bytes> picture;
  // The shop the editor was opened for.
  std::string storeId;
  // The shop owner is signed in: a new channel may change what only the
  // owner sets.
  bool owner = false;
  // Takes the accepted list, before the device write that follows it.
  std::function<void(std::vector<PaymentChannel>)> handOn;
};

// What the card tells once the answer is applied; empty for nothing.
struct PaymentChannelAnswerResult {
  std::string notice;
};

}  // namespace tamberlo
