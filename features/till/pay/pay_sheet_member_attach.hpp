#pragma once

#include "platform/async/future.hpp"

namespace tamberlo {

class PaySheetHost;
struct PaySheetServices;
struct PaySheetState;

// The bill's member on the pay sheet: picking, removing, the sign-up QR and
// the card print. The picker and the QR take the keys while they show.
class PaySheetMemberAttach {
 public:
  PaySheetMemberAttach(PaySheetHost& sheet, PaySheetState& state, PaySheetServices& services)
      : sheet_(sheet), state_(state), services_(services) {}

  Future<void> pickMember();
  void clearMember();
  Future<void> showMemberJoinQr();
  Future<void> printSelectedMemberCard();

 private:
  PaySheetHost& sheet_;
  PaySheetState& state_;
  PaySheetServices& services_;
};

}  // namespace tamberlo
