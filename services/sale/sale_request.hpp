#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/payments/payment_split.hpp"
#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "services/payments/edc_charge_result.hpp"

namespace tamberlo {

// What the pay sheet passes to a sale besides its tenders; stored on the sale.
struct CompleteSaleOptions {
  std::vector<std::string> merchantReceiptQrs;
  std::optional<bool> printTransferQr;
  std::vector<std::string> receiptImageQrChannelIds;
};

// What the money taken must cover, in whole satang: the amount due rounded
// once to the satang, the taken amount read exactly, so an exact entry
// always covers and change is never negative.
struct TillSaleCover {
  int64_t dueSatang = 0;
  int64_t takenSatang = 0;  // committed tenders plus the entry
};

// A member's store credit paid on the bill: debited by the sale once it is
// stored, whether or not the asking sheet is still shown.
struct TillCreditDebit {
  std::string memberId;
  int64_t amount = 0;  // satang
  std::string reason;  // the member's history line
  std::string body;    // the shop's notification
};

// The tenders as the pay sheet settled them from its entry.
struct TillTenders {
  // Why the entry cannot pay (a member's store credit, a split that does not add up).
  std::optional<std::string> refusal;
  std::vector<PaymentSplit> payments;
  double change = 0;
  std::optional<bool> printPromptPayQr;
  CompleteSaleOptions options;
  std::optional<TillCreditDebit> creditDebit;
};

// A bill paid on a card terminal: charged once every other check has passed.
struct TillCardCharge {
  std::optional<EdcProvider> provider;  // none: the channel names no known terminal
  std::string channelName;
  double due = 0;
  double entered = 0;
  std::function<Future<EdcChargeResult>(EdcProvider provider)> charge;
  // Tells a Beam Bolt+ terminal the bill it paid is stored.
  std::function<Future<void>(std::string receiptNo)> recordOnTerminal;
};

// One confirmation of the pay sheet.
struct TillSaleRequest {
  // What the money taken must cover; none when the payments are already settled.
  std::optional<TillSaleCover> cover;
  // Read once the Bolt+ check has passed.
  std::function<TillTenders()> settle;
  std::optional<TillCardCharge> card;
  // Just before the sale is stored, past every refusal: may show the
  // customer a transfer QR and amend the receipt's options.
  std::function<Future<TillTenders>(TillTenders settled)> beforeStore;
  // False once the asking sheet is gone: nothing more is charged or stored.
  std::function<bool()> stillAsked;
};

// The one answer of a confirmation: a stored sale, a refusal to show, or
// neither when the sheet went away first.
struct TillSaleAnswer {
  std::optional<Sale> sale;
  std::optional<std::string> refusal;
  double change = 0;
  // A card's approval line, or what the terminal was not told.
  std::optional<std::string> note;
  // The card terminal's refusal asks for the payment settings.
  bool asksForSettings = false;

  static TillSaleAnswer refused(std::string reason) { return {.refusal = std::move(reason)}; }
};

}  // namespace tamberlo
