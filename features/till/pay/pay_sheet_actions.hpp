/*
 * Bundles the callbacks that the pay sheet gives its panel and sidebar, so these can start payment
 * steps without knowing the sheet's class. The sheet fills the members in actions().
 */
#pragma once

#include <functional>
#include <string>

#include "domain/models/payments/payment_channel.hpp"

namespace tamberlo {

// The pay sheet's handlers, as its controls call them.
struct PaySheetActions {
  std::function<void()> close;
  // Takes the key as text; hardware key events reach the sheet by its key filter instead.
  std::function<void(const std::string&)> key;
  std::function<void()> backspace;
  std::function<void()> clear;
  std::function<void()> exact;
  std::function<void(double)> quick;
  std::function<void()> confirm;
  std::function<void(const PaymentChannel&)> selectChannel;
  std::function<void()> sendPromptPayQr;
  std::function<void()> sendTransferQr;
  std::function<void()> openSettings;
  // Receives the wanted state, not a request to toggle.
  std::function<void(bool)> setPrintQr;
  std::function<void(int)> removeTender;
  std::function<void()> pickMember;
  std::function<void()> clearMember;
  std::function<void()> printMemberCard;
  std::function<void()> showMemberJoinQr;
  std::function<void()> editDiscount;
  std::function<void()> clearDiscount;
  std::function<void()> editCoupon;
  std::function<void()> openOrderDetails;
};

}  // namespace tamberlo
