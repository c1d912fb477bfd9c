#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/print/escpos/slip_sender.hpp"

namespace tamberlo {

// One slip for one change of a member's points.
class MemberPointsSlipPrinter {
 public:
  static constexpr std::chrono::milliseconds kBuildLimit{30000};
  static constexpr std::chrono::milliseconds kSendLimit{60000};

  MemberPointsSlipPrinter(SlipSender send, Scheduler& scheduler, SlipCanvasFactory canvases = {})
      : send_(std::move(send)), scheduler_(scheduler), canvases_(std::move(canvases)) {}

  // True once the slip has been sent; fails with StateError in Thai.
  Future<bool> print(const MemberPointsEvent& event, const Member& member, const ShopSettings& settings);
  // The job's bytes; throws StateError for an event of another member.
  std::vector<std::uint8_t> build(const MemberPointsEvent& event, const Member& member,
                                  const ShopSettings& settings) const;

 private:
  Future<bool> send(std::vector<std::uint8_t> bytes, PrinterDeviceConfig device);

  SlipSender send_;
  Scheduler& scheduler_;
  SlipCanvasFactory canvases_;
};

}  // namespace tamberlo
