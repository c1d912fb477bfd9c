/*
 * Turns the stored JSON text of a sale into a Sale, using simdjson's parsed tree instead of an
 * nlohmann value. readSaleText parses the text and passes the root to saleOfDocument, which builds
 * the sale and its lines, payments and return record through DocumentFields and the small doc
 * readers. Those readers take a pointer to a value, null standing for a missing key, and throw on
 * a refusal; readSaleText turns that into an empty result. Text that simdjson can't parse goes
 * through Sale::fromJson instead. Elements and string views point into the parser's memory, so
 * whatever ends up in the Sale must be copied out before the next parse on that thread.
 */
#include "domain/models/sale/sale_document.hpp"

#include <simdjson.h>

#include <array>
#include <bitset>
#include <cmath>

#include "domain/models/common/json_error.hpp"
#include "domain/models/common/json_read.hpp"
#include "platform/codec/fast_json_read.hpp"

// The rules are Sale::fromJson's (and those of the records it reads): a
// missing or null key gives the default, a present value of the wrong type or
// a missing required key refuses the sale. The decoder tests hold the two
// readers to the same answers.
namespace tamberlo {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Carries no detail, because readSaleText catches every exception alike and reports only that
// there is no sale.
struct SaleDocumentRefused {};

// Being noreturn, it can end a switch branch or guard a dereference without a return value after
// it.
[[noreturn]] void refuseDocument() { throw SaleDocumentRefused{}; }

// The values of a record's keys, found in one pass over its object. Stored
// records keep their writer's key order, so each key is first tried against
// the one after the last found. A repeated key keeps its last value, as the
// project's JSON reader does; a null value counts as missing.
template <size_t N>
class DocumentFields {
 public:
  // Walks the record once and stores each known value at its key's index. With the sale's keys, a
  // record of id, storeId, total matches 0 and 1 directly; total is then tried against index 2,
  // fails, is searched for and found at 8, and the next guess is 9.
  DocumentFields(const element& record, const std::array<std::string_view, N>& keys) {
    simdjson::dom::object object;
    if (record.get_object().get(object) != simdjson::SUCCESS) refuseDocument();
    size_t next = 0;
    for (const auto field : object) {
      // The bound is tested first because next equals N once the last key has been found, and
      // keys[N] would be past the end.
      const size_t at = next < N && keys[next] == field.key ? next : indexOf(keys, field.key);
      // An unknown key leaves next alone, so one extra key in the record doesn't spoil the guess
      // for the key after it.
      if (at == N) continue;
      values_[at] = field.value;
      // Assigned, not just switched on: in {"change":5,"change":null} the later null clears the
      // flag and the key reads as missing.
      found_[at] = !field.value.is_null();
      next = at + 1;
    }
  }
  // The pointer leads into this object's own array, so it must not outlive the DocumentFields it
  // came from.
  const element* operator[](size_t field) const { return found_[field] ? &values_[field] : nullptr; }

 private:
  static size_t indexOf(const std::array<std::string_view, N>& keys, std::string_view key) {
    for (size_t i = 0; i < N; ++i) {
      if (keys[i] == key) return i;
    }
    return N;
  }
  // Slots that were not found hold default elements that refer to no document; found_ keeps them
  // from being handed out.
  std::array<element, N> values_{};
  std::bitset<N> found_;
};

// The view lies in the parser's buffer, so the text is copied into a string of its own. A number
// or a list is refused, not converted.
std::optional<std::string> docOptString(const element* v) {
  if (!v) return std::nullopt;
  std::string_view text;
  if (v->get_string().get(text) != simdjson::SUCCESS) refuseDocument();
  return std::string(text);
}
// The fallback stands in only for a missing value; an empty string that is present is kept as it
// is.
std::string docReadString(const element* v, std::string fallback = "") {
  auto text = docOptString(v);
  return text ? std::move(*text) : std::move(fallback);
}
// docOptString is empty only for a null pointer, so after the check the dereference always has a
// value. The other require readers rely on the same rule.
std::string docRequireString(const element* v) {
  if (!v) refuseDocument();
  return *docOptString(v);
}

// JSON doesn't separate 5 from 5.0, so all three number types of simdjson are accepted. The
// unchecked value_unsafe is allowed because the type was tested just before. Integers above 2^53
// may be rounded.
std::optional<double> docOptDouble(const element* v) {
  if (!v) return std::nullopt;
  switch (v->type()) {
    case element_type::INT64:
      return static_cast<double>(v->get_int64().value_unsafe());
    case element_type::UINT64:
      return static_cast<double>(v->get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return v->get_double().value_unsafe();
    default:
      refuseDocument();
  }
}
double docReadDouble(const element* v) { return docOptDouble(v).value_or(0.0); }
double docRequireDouble(const element* v) {
  if (!v) refuseDocument();
  return *docOptDouble(v);
}

// Any number; a fraction is dropped, a number beyond 64 bits refuses the
// sale as json::optInt does.
std::optional<int64_t> docOptInt(const element* v) {
  if (!v) return std::nullopt;
  // Stays empty when wholeInt64 can't give a 64-bit value.
  std::optional<int64_t> whole;
  switch (v->type()) {
    case element_type::INT64:
      return v->get_int64().value_unsafe();
    case element_type::UINT64:
      whole = json::wholeInt64(v->get_uint64().value_unsafe());
      break;
    case element_type::DOUBLE:
      whole = json::wholeInt64(v->get_double().value_unsafe());
      break;
    default:
      refuseDocument();
  }
  // Returning the empty value here would make an unusable number look like a missing key, so it
  // refuses instead.
  if (!whole) refuseDocument();
  return whole;
}
int64_t docRequireInt(const element* v) {
  if (!v) refuseDocument();
  return *docOptInt(v);
}

// Takes only true and false; 1 or "true" refuses. None stays distinct from false, which the QR
// print choices need, as none there leaves the decision to the shop setting.
std::optional<bool> docOptBool(const element* v) {
  if (!v) return std::nullopt;
  bool flag = false;
  if (v->get_bool().get(flag) != simdjson::SUCCESS) refuseDocument();
  return flag;
}
bool docReadBool(const element* v) { return docOptBool(v).value_or(false); }

// None when missing; anything but a list refuses.
std::optional<simdjson::dom::array> docOptArray(const element* v) {
  if (!v) return std::nullopt;
  simdjson::dom::array items;
  if (v->get_array().get(items) != simdjson::SUCCESS) refuseDocument();
  return items;
}
simdjson::dom::array docRequireArray(const element* v) {
  if (!v) refuseDocument();
  return *docOptArray(v);
}

// Every element must be a string. A null element refuses too, since it arrives as a present value
// and not as a null pointer: ["a", null] refuses the sale here, while docReadTextElements returns
// just "a".
std::vector<std::string> docReadStringList(const element* v) {
  std::vector<std::string> out;
  if (const auto items = docOptArray(v)) {
    for (const element item : *items) out.push_back(docRequireString(&item));
  }
  return out;
}
// Elements of other types are dropped.
std::vector<std::string> docReadTextElements(const element* v) {
  std::vector<std::string> out;
  if (const auto items = docOptArray(v)) {
    for (const element item : *items) {
      std::string_view text;
      if (item.get_string().get(text) == simdjson::SUCCESS) out.emplace_back(text);
    }
  }
  return out;
}

// Every value a number; a repeated key keeps its last value.
std::map<std::string, double> docReadDoubleMap(const element* v) {
  std::map<std::string, double> out;
  if (!v) return out;
  simdjson::dom::object object;
  if (v->get_object().get(object) != simdjson::SUCCESS) refuseDocument();
  // Gathers the last value of each key before checking types, so {"a":"x","a":2} gives a = 2;
  // checking on the way would refuse it for a value that doesn't count. A null that remains
  // refuses, unlike a null under a record's own key.
  std::map<std::string_view, element> last;
  for (const auto field : object) last[field.key] = field.value;
  for (const auto& [key, value] : last) out.emplace(key, docRequireDouble(&value));
  return out;
}

// Text that doesn't parse throws from DateTime::parse and so costs the whole sale.
DateTime docRequireDateParsed(const element* v) { return DateTime::parse(docRequireString(v)); }
// Text that is no date gives none and the sale is still read, but a value that isn't a string
// refuses it.
std::optional<DateTime> docOptDateTextTolerant(const element* v) {
  auto text = docOptString(v);
  if (!text) return std::nullopt;
  return DateTime::tryParse(*text);
}

// A missing list gives an empty vector; a throw from read for one item abandons the whole list,
// and with it the sale.
template <class T, class F>
std::vector<T> docReadRecords(const std::optional<simdjson::dom::array>& items, F read) {
  std::vector<T> out;
  if (!items) return out;
  out.reserve(items->size());  // kept for long: no spare room
  for (const element item : *items) out.push_back(read(item));
  return out;
}

// --- records ------------------------------------------------------------------

enum CartLineDocumentField : size_t {
  // Each enumerator is the index of its key in kCartLineDocumentKeys, so the two lists must change
  // together and in the same order.
  kLineId,
  kLineProductId,
  kLineName,
  kLineUnitPrice,
  kLineQty,
  kLineUnit,
  kLineBarcode,
  kLineCategoryId,
  kLineByWeight,
  kLineDiscount,
  kLineListPrice,
  kLineVatExempt,
  kLineServiceVatAmount,
  kLineUnitCost,
  kLineCostBasisUnitPrice,
  kLineImageUrl,
  kLinePackOfId,
  kLinePackQty,
  // Must stay last: it sizes the key array and the storage of DocumentFields.
  kLineFieldCount,
};
// A key list longer than the count doesn't compile, but a shorter or reordered one does, and would
// then read values into the wrong fields.
constexpr std::array<std::string_view, kLineFieldCount> kCartLineDocumentKeys = {
    "lineId",           "productId",  "name",
    "unitPrice",        "qty",        "unit",
    "barcode",          "categoryId", "byWeight",
    "discount",         "listPrice",  "vatExempt",
    "serviceVatAmount", "unitCost",   "costBasisUnitPrice",
    "imageUrl",         "packOfId",   "packQty",
};

// The first five fields are required. Missing amounts such as discount read as 0, while listPrice,
// serviceVatAmount and costBasisUnitPrice stay none, so "not recorded" can be told from zero.
CartLine cartLineOfDocument(const element& record) {
  const DocumentFields f(record, kCartLineDocumentKeys);
  return {
      .lineId = docRequireString(f[kLineId]),
      .productId = docRequireString(f[kLineProductId]),
      .name = docRequireString(f[kLineName]),
      .unitPrice = docRequireDouble(f[kLineUnitPrice]),
      .qty = docRequireDouble(f[kLineQty]),
      .unit = docReadString(f[kLineUnit], kDefaultUnit),
      .barcode = docOptString(f[kLineBarcode]),
      .categoryId = docOptString(f[kLineCategoryId]),
      .byWeight = docReadBool(f[kLineByWeight]),
      .discount = docReadDouble(f[kLineDiscount]),
      .listPrice = docOptDouble(f[kLineListPrice]),
      .vatExempt = docReadBool(f[kLineVatExempt]),
      .serviceVatAmount = docOptDouble(f[kLineServiceVatAmount]),
      .unitCost = docReadDouble(f[kLineUnitCost]),
      .costBasisUnitPrice = docOptDouble(f[kLineCostBasisUnitPrice]),
      .imageUrl = docOptString(f[kLineImageUrl]),
      .packOfId = docOptString(f[kLinePackOfId]),
      .packQty = docReadDouble(f[kLinePackQty]),
  };
}

enum PaymentDocumentField : size_t { kPaymentMethod, kPaymentAmount, kPaymentLabel, kPaymentEdc, kPaymentFieldCount };
constexpr std::array<std::string_view, kPaymentFieldCount> kPaymentDocumentKeys = {"method", "amount", "label", "edc"};

// A payment without a method counts as cash, but one without an amount refuses the whole sale.
PaymentSplit paymentOfDocument(const element& record) {
  const DocumentFields f(record, kPaymentDocumentKeys);
  // Kept as JSON only when it is an object; any other type is dropped without refusing, unlike a
  // label of the wrong type.
  const element* edc = f[kPaymentEdc];
  return {
      .method = paymentMethodFromName(docReadString(f[kPaymentMethod], "cash")),
      .amount = docRequireDouble(f[kPaymentAmount]),
      .label = docOptString(f[kPaymentLabel]),
      .edc = edc && edc->is_object() ? std::optional(jsonOfElement(*edc)) : std::nullopt,
  };
}

// Indexes into kReturnDocumentKeys, in the same order. The order of SaleReturnInfo's members
// differs, with sourceDate after requestHash, and the initializer below has to follow the members.
enum ReturnDocumentField : size_t {
  kReturnSourceSaleId,
  kReturnSourceReceiptNo,
  kReturnSourceDate,
  kReturnReason,
  kReturnRequestHash,
  kReturnOriginalNetCents,
  kReturnPreviousCreditNetCents,
  kReturnCreditNetCents,
  kReturnTaxDocument,
  kReturnIssuerName,
  kReturnIssuerAddress,
  kReturnIssuerTaxId,
  kReturnIssuerBranch,
  kReturnCaseId,
  kReturnPaymentReference,
  kReturnRestockLineIds,
  kReturnFieldCount,
};
constexpr std::array<std::string_view, kReturnFieldCount> kReturnDocumentKeys = {
    "sourceSaleId",
    "sourceReceiptNo",
    "sourceDate",
    "reason",
    "requestHash",
    "originalNetCents",
    "previousCreditNetCents",
    "creditNetCents",
    "taxDocument",
    "issuerName",
    "issuerAddress",
    "issuerTaxId",
    "issuerBranch",
    "caseId",
    "paymentReference",
    "restockLineIds",
};

// Only an object is read; anything else is no return.
std::shared_ptr<const SaleReturnInfo> returnInfoOfDocument(const element* record) {
  // Leniency ends here: once the value is an object, a missing required key refuses the sale
  // rather than just dropping the return.
  if (!record || !record->is_object()) return nullptr;
  const DocumentFields f(*record, kReturnDocumentKeys);
  const element* taxDocument = f[kReturnTaxDocument];
  bool issuedAsTaxDocument = false;
  // Read by hand because docReadBool would refuse the sale for a value such as 1 or "true", which
  // here just means false.
  if (taxDocument && taxDocument->get_bool().get(issuedAsTaxDocument) != simdjson::SUCCESS) {
    issuedAsTaxDocument = false;  // only the boolean true counts
  }
  // Each read makes a new instance, and Sale's equality compares instances, so two sales read from
  // the same return text are not equal. Copies of one sale share it and stay equal.
  return std::make_shared<const SaleReturnInfo>(SaleReturnInfo{
      .sourceSaleId = docRequireString(f[kReturnSourceSaleId]),
      .sourceReceiptNo = docRequireString(f[kReturnSourceReceiptNo]),
      .reason = docRequireString(f[kReturnReason]),
      .requestHash = docRequireString(f[kReturnRequestHash]),
      .sourceDate = docRequireDateParsed(f[kReturnSourceDate]),
      .originalNetCents = docRequireInt(f[kReturnOriginalNetCents]),
      .previousCreditNetCents = docRequireInt(f[kReturnPreviousCreditNetCents]),
      .creditNetCents = docRequireInt(f[kReturnCreditNetCents]),
      .taxDocument = issuedAsTaxDocument,
      .issuerName = docRequireString(f[kReturnIssuerName]),
      .issuerAddress = docRequireString(f[kReturnIssuerAddress]),
      .issuerTaxId = docRequireString(f[kReturnIssuerTaxId]),
      .issuerBranch = docRequireString(f[kReturnIssuerBranch]),
      .caseId = docReadString(f[kReturnCaseId]),
      .paymentReference = docReadString(f[kReturnPaymentReference]),
      .restockLineIds = docReadStringList(f[kReturnRestockLineIds]),
  });
}

// In the order Sale::toJson writes them.
enum SaleDocumentField : size_t {
  // The order serves speed as well as pairing with the keys: a sale in the writer's order is
  // matched by the first guess, while any other order gives the same result through searches.
  kSaleId,
  kSaleStoreId,
  kSaleSoldBy,
  kSaleCreatedAt,
  kSaleLines,
  kSaleSubtotal,
  kSaleDiscount,
  kSaleVatAmount,
  kSaleTotal,
  kSalePayments,
  kSaleChange,
  kSaleReceiptNo,
  kSaleMemberId,
  kSaleMemberPhone,
  kSaleMemberName,
  kSaleMemberPointsEarned,
  kSaleMemberPointsBalance,
  kSaleStatus,
  kSaleCancelReason,
  kSaleCancelledAt,
  kSaleBuyerName,
  kSaleBuyerTaxId,
  kSaleBuyerAddress,
  kSaleBuyerPhone,
  kSaleCloudSynced,
  kSaleStockApplied,
  kSaleReceiptPrinted,
  kSalePrintPromptPayQr,
  kSalePrintTransferQr,
  kSaleMerchantReceiptQrs,
  kSaleReceiptImageQrChannelIds,
  kSaleCourierId,
  kSaleCourierName,
  kSaleDeliveryCommission,
  kSaleIssuedCouponCode,
  kSaleIssuedCouponDiscount,
  kSaleIssuedCouponExpiresAt,
  kSaleIssuedCouponRedeemMin,
  kSaleRedeemedCouponCode,
  kSaleReturnInfo,
  kSaleReturnedQuantities,
  kSaleRefundDocumentIds,
  kSaleFieldCount,
};
// A new sale field needs its key here, its enumerator at the same position and its line in
// saleOfDocument.
constexpr std::array<std::string_view, kSaleFieldCount> kSaleDocumentKeys = {
    "id",
    "storeId",
    "soldBy",
    "createdAt",
    "lines",
    "subtotal",
    "discount",
    "vatAmount",
    "total",
    "payments",
    "change",
    "receiptNo",
    "memberId",
    "memberPhone",
    "memberName",
    "memberPointsEarned",
    "memberPointsBalance",
    "status",
    "cancelReason",
    "cancelledAt",
    "buyerName",
    "buyerTaxId",
    "buyerAddress",
    "buyerPhone",
    "cloudSynced",
    "stockApplied",
    "receiptPrinted",
    "printPromptPayQr",
    "printTransferQr",
    "merchantReceiptQrs",
    "receiptImageQrChannelIds",
    "courierId",
    "courierName",
    "deliveryCommission",
    "issuedCouponCode",
    "issuedCouponDiscount",
    "issuedCouponExpiresAt",
    "issuedCouponRedeemMin",
    "redeemedCouponCode",
    "returnInfo",
    "returnedQuantities",
    "refundDocumentIds",
};

// Required are id, storeId, soldBy, createdAt, lines, subtotal and total; an empty lines list is
// accepted. The initializers must follow the order in which Sale declares its members.
Sale saleOfDocument(const element& record) {
  const DocumentFields f(record, kSaleDocumentKeys);
  std::string id = docRequireString(f[kSaleId]);
  // Takes its copy of id as the fallback before id is moved into the sale below; after the move
  // there would be no id left to copy.
  std::string receiptNo = docReadString(f[kSaleReceiptNo], id);
  return {
      .id = std::move(id),
      .receiptNo = std::move(receiptNo),
      .storeId = docRequireString(f[kSaleStoreId]),
      .soldBy = docRequireString(f[kSaleSoldBy]),
      .createdAt = docRequireDateParsed(f[kSaleCreatedAt]),
      .lines = docReadRecords<CartLine>(docRequireArray(f[kSaleLines]), cartLineOfDocument),
      .subtotal = docRequireDouble(f[kSaleSubtotal]),
      .discount = docReadDouble(f[kSaleDiscount]),
      .vatAmount = docReadDouble(f[kSaleVatAmount]),
      .total = docRequireDouble(f[kSaleTotal]),
      .payments = docReadRecords<PaymentSplit>(docOptArray(f[kSalePayments]), paymentOfDocument),
      .change = docReadDouble(f[kSaleChange]),
      .memberId = docOptString(f[kSaleMemberId]),
      .memberPhone = docOptString(f[kSaleMemberPhone]),
      .memberName = docOptString(f[kSaleMemberName]),
      .memberPointsEarned = docOptInt(f[kSaleMemberPointsEarned]),
      .memberPointsBalance = docOptInt(f[kSaleMemberPointsBalance]),
      .status = saleStatusFromName(docReadString(f[kSaleStatus], "active")),
      .cancelReason = docOptString(f[kSaleCancelReason]),
      .cancelledAt = docOptDateTextTolerant(f[kSaleCancelledAt]),
      .buyerName = docOptString(f[kSaleBuyerName]),
      .buyerTaxId = docOptString(f[kSaleBuyerTaxId]),
      .buyerAddress = docOptString(f[kSaleBuyerAddress]),
      .buyerPhone = docOptString(f[kSaleBuyerPhone]),
      .cloudSynced = docReadBool(f[kSaleCloudSynced]),
      .stockApplied = docReadBool(f[kSaleStockApplied]),
      .receiptPrinted = docReadBool(f[kSaleReceiptPrinted]),
      .printPromptPayQr = docOptBool(f[kSalePrintPromptPayQr]),
      .printTransferQr = docOptBool(f[kSalePrintTransferQr]),
      .merchantReceiptQrs = docReadStringList(f[kSaleMerchantReceiptQrs]),
      .receiptImageQrChannelIds = docReadTextElements(f[kSaleReceiptImageQrChannelIds]),
      .courierId = docOptString(f[kSaleCourierId]),
      .courierName = docOptString(f[kSaleCourierName]),
      .deliveryCommission = docOptDouble(f[kSaleDeliveryCommission]),
      .issuedCouponCode = docOptString(f[kSaleIssuedCouponCode]),
      .issuedCouponDiscount = docOptDouble(f[kSaleIssuedCouponDiscount]),
      .issuedCouponExpiresAt = docOptDateTextTolerant(f[kSaleIssuedCouponExpiresAt]),
      .issuedCouponRedeemMin = docOptDouble(f[kSaleIssuedCouponRedeemMin]),
      .redeemedCouponCode = docOptString(f[kSaleRedeemedCouponCode]),
      .returnInfo = returnInfoOfDocument(f[kSaleReturnInfo]),
      .returnedQuantities = docReadDoubleMap(f[kSaleReturnedQuantities]),
      .refundDocumentIds = docReadStringList(f[kSaleRefundDocumentIds]),
  };
}

// The slower path, through an nlohmann value and Sale::fromJson, whose exceptions for missing
// keys, wrong types and bad dates all become none.
std::optional<Sale> saleOfJsonValue(std::string_view text) {
  const nlohmann::ordered_json json = readJsonFast(text);
  if (!json.is_object()) return std::nullopt;
  try {
    return Sale::fromJson(json);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<Sale> readSaleText(std::string_view text) {
  // One parser per thread, so its buffers are reused from sale to sale and need no lock. Each
  // parse overwrites the previous document, so nothing called while a sale is being built may call
  // readSaleText again.
  thread_local simdjson::dom::parser parser;
  element root;
  // What simdjson refuses (numbers beyond 64 bits among others) goes the
  // long way, which has the last word.
  if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) return saleOfJsonValue(text);
  // Valid JSON that is a list or a bare value is no sale, and the slower path isn't tried for it.
  if (!root.is_object()) return std::nullopt;
  try {
    // A refusal from here is final and isn't retried through Sale::fromJson, so a rule changed in
    // one reader has to be changed in the other.
    return saleOfDocument(root);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tamberlo
