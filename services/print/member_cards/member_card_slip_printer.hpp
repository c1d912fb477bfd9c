#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "domain/models/members/member.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/print/escpos/slip_sender.hpp"
#include "services/print/member_cards/member_card_image.hpp"

namespace tamberlo {

// The member's loyalty card, printed as a picture on the slip printer.
class MemberCardSlipPrinter {
 public:
  // MemberPointCardAccess::prepare: the member's portal link.
  using PrepareAccess = std::function<Future<std::string>(const Member&)>;

  static constexpr std::chrono::milliseconds kAccessLimit{20000};
  static constexpr std::chrono::milliseconds kPictureLimit{30000};
  static constexpr std::chrono::milliseconds kSendLimit{60000};

  MemberCardSlipPrinter(SlipSender send, PrepareAccess prepare, Scheduler& scheduler, SlipCanvasFactory canvases = {})
      : send_(std::move(send)), prepare_(std::move(prepare)), scheduler_(scheduler), canvases_(std::move(canvases)) {}

  // Completes when the card has been sent; fails with StateError in Thai.
  Future<void> print(const Member& member, const ShopSettings& settings);
  // The job's bytes: the compact card at the paper's width, never a drawer pulse.
  Future<std::vector<std::uint8_t>> build(const Member& member, MemberCardImage::LinkSource link,
                                          const ShopSettings& settings);

 private:
  Future<void> run(Member member, ShopSettings settings);
  Future<std::vector<std::uint8_t>> draw(Member member, MemberCardImage::LinkSource link, ShopSettings settings);

  SlipSender send_;
  PrepareAccess prepare_;
  Scheduler& scheduler_;
  SlipCanvasFactory canvases_;
};

}  // namespace tamberlo
