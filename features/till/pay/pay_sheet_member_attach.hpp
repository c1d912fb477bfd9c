#pragma once

#include "platform/async/future.hpp"

namespace tamberlo {

class PaySheet;

// The bill's member on the pay sheet: picking, removing, the sign-up QR and
// the card print. The picker and the QR take the keys while they show.
class PaySheetMemberAttach {
 public:
  explicit PaySheetMemberAttach(PaySheet& sheet) : sheet_(sheet) {}

  Future<void> pickMember();
  void clearMember();
  Future<void> showMemberJoinQr();
  Future<void> printSelectedMemberCard();

 private:
  PaySheet& sheet_;
};

}  // namespace tamberlo
