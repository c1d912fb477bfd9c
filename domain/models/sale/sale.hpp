#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/common/optional_text.hpp"
#include "domain/models/payments/payment_split.hpp"
#include "domain/models/sale/cart_line.hpp"
#include "domain/models/sale/sale_return_info.hpp"
#include "domain/models/sale/sale_status.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// One bill as the shop keeps it: a completed sale, a voided sale or a return
// (credit note, with negative amounts). Its JSON text is the system's main
// record format; the same content always writes the same text.
struct Sale {
  std::string id;
  std::string receiptNo;  // read as the id when missing
  std::string storeId;
  std::string soldBy;  // the staff member's name, or id when the name is blank
  DateTime createdAt;
  std::vector<CartLine> lines;
  double subtotal = 0;  // before the bill's discount
  double discount = 0;  // bill discount including promotions
  double vatAmount = 0;
  double total = 0;  // amount due
  std::vector<PaymentSplit> payments;
  double change = 0;
  OptionalText memberId;
  OptionalText memberPhone;
  OptionalText memberName;
  std::optional<int64_t> memberPointsEarned;
  std::optional<int64_t> memberPointsBalance;  // after this sale
  SaleStatus status = SaleStatus::active;
  OptionalText cancelReason;
  std::optional<DateTime> cancelledAt;
  OptionalText buyerName;  // tax-invoice buyer
  OptionalText buyerTaxId;
  OptionalText buyerAddress;
  OptionalText buyerPhone;
  bool cloudSynced = false;
  bool stockApplied = false;
  bool receiptPrinted = false;
  std::optional<bool> printPromptPayQr;  // none: the shop setting decides
  std::optional<bool> printTransferQr;
  std::vector<std::string> merchantReceiptQrs;        // payment QR payloads to print
  std::vector<std::string> receiptImageQrChannelIds;  // channels whose transfer QR is printed
  OptionalText courierId;
  OptionalText courierName;
  std::optional<double> deliveryCommission;
  OptionalText issuedCouponCode;
  std::optional<double> issuedCouponDiscount;
  std::optional<DateTime> issuedCouponExpiresAt;
  std::optional<double> issuedCouponRedeemMin;
  OptionalText redeemedCouponCode;
  // Present on a return sale. Shared, never changed: equality compares the
  // instance, not its content.
  std::shared_ptr<const SaleReturnInfo> returnInfo;
  std::map<std::string, double> returnedQuantities;  // on a source sale, by lineId
  std::vector<std::string> refundDocumentIds;        // return sales issued against it

  // A missing required key or a value of the wrong type throws
  // JsonTypeError; a createdAt that does not parse throws FormatError.
  static Sale fromJson(const nlohmann::ordered_json& json);
  // The 27 fixed keys, then the optional ones only when set.
  nlohmann::ordered_json toJson() const;

  // A given member replaces its field; nothing but the member can be set to
  // none. clearMember drops the five member fields; a memberId other than
  // the sale's drops the points fields.
  struct Patch {
    std::optional<std::vector<CartLine>> lines;
    std::optional<double> subtotal;
    std::optional<double> discount;
    std::optional<double> vatAmount;
    std::optional<double> total;
    std::optional<std::vector<PaymentSplit>> payments;
    std::optional<double> change;
    std::optional<std::string> memberId;
    std::optional<std::string> memberPhone;
    std::optional<std::string> memberName;
    bool clearMember = false;
    std::optional<SaleStatus> status;
    std::optional<std::string> cancelReason;
    std::optional<DateTime> cancelledAt;
    std::optional<std::string> buyerName;
    std::optional<std::string> buyerTaxId;
    std::optional<std::string> buyerAddress;
    std::optional<std::string> buyerPhone;
    std::optional<bool> cloudSynced;
    std::optional<bool> stockApplied;
    std::optional<bool> receiptPrinted;
    std::optional<std::map<std::string, double>> returnedQuantities;
    std::optional<std::vector<std::string>> refundDocumentIds;
  };
  Sale copyWith(const Patch& patch) const;

  // Line amounts of the counter-service lines, fee lines included.
  double shopServiceTotal() const;
  bool hasShopService() const;
  // Takings without counter services, never below 0 when there are any.
  double retailTotal() const;
  // The sale as it counts for tax: counter-service money and VAT-exempt fees
  // left out, payments scaled to the new total.
  Sale forTaxFiling() const;
  // Whether a line's cost counts in profit figures.
  bool reversesCost(const CartLine& line) const;
  bool hasReturns() const { return !refundDocumentIds.empty(); }
  bool hasIssuedCoupon() const;
  bool canEditBill() const;

  // Over id, receiptNo, storeId, total, status, memberId, cloudSynced,
  // createdAt, returnInfo (by instance), returnedQuantities and
  // refundDocumentIds.
  bool operator==(const Sale& other) const;
  size_t hash() const;
};

}  // namespace tamberlo
