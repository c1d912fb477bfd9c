#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/models/sale/cart_state.hpp"
#include "features/till/pay/pay_sheet_entry.hpp"
#include "features/till/pay/pay_sheet_view.hpp"

namespace tamberlo {

// One bill's payment as the pay sheet keeps it; the sheet and its flows
// (confirmation, QR, member, keys) share it by reference.
struct PaySheetState {
  std::string channelId = "cash";
  PaySheetEntry entry;
  std::optional<std::string> message;
  bool done = false;
  // The bill as it was confirmed: the summary shows it while the sale is
  // stored and its success shows, since the till empties the cart once the
  // sale is stored.
  std::shared_ptr<const CartState> settledCart;
  double settledTotal = 0;
  std::optional<double> change;
  bool busy = false;
  bool printingCard = false;
  std::optional<std::string> receiptNo;
  std::vector<PayTenderLine> tenders;
  std::set<std::string> imageQrChannelIds;
  std::map<std::string, std::string> merchantQrPayloads;
  bool printQrOnSlip = false;
  bool couponChecking = false;
  // Off while the member picker or the sign-up QR takes the keys.
  bool keysAttached = true;
  // Lets awaited steps tell that the page is gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace tamberlo
