/*
 * Checks how a purchase tax entry is written, read and copied. Most tests start from one sample
 * entry, change it through copyWith or directly, and pass it through toJson and fromJson. The
 * reader takes no clock, so dates have no fallback to the current time: a bad invoiceDate fails
 * the read, while a missing createdAt stays unset.
 */
#include "domain/models/accounting/purchase_tax_entry.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

PurchaseTaxEntry entry() {
  return PurchaseTaxEntry{
      "pt1", "s", DateTime::local(2024, 5, 1), "บริษัท ก", "0105555000001", "IV-01", "00000", "สินค้า", 1000, 70, 15.5,
      false, "",  DateTime::utc(2024, 5, 2, 4)};
}

TEST(PurchaseTaxEntry, WritesItsOwnKeyOrderAndReadsBack) {
  const Json json = entry().toJson();
  // Key order differs from field order: invoiceDate comes after the amounts and isCreditNote last.
  // Whole amounts keep a decimal, and only the UTC time ends in Z.
  EXPECT_EQ(json.dump(),
            R"({"id":"pt1","storeId":"s","supplierName":"บริษัท ก","supplierTaxId":"0105555000001",)"
            R"("invoiceNo":"IV-01","branchCode":"00000","description":"สินค้า","note":"","amountExVat":1000.0,)"
            R"("vatAmount":70.0,"amountNonVat":15.5,"invoiceDate":"2024-05-01T00:00:00.000",)"
            R"("createdAt":"2024-05-02T04:00:00.000Z","isCreditNote":false})");
  EXPECT_EQ(PurchaseTaxEntry::fromJson(json), entry());
}

TEST(PurchaseTaxEntry, InvoiceDateIsRequiredAndStrict) {
  // Absent, null, day-first text and a number are all refused, so an entry cannot silently land in
  // the wrong tax period.
  for (const Json& bad : {Json::object(), Json{{"invoiceDate", nullptr}}, Json{{"invoiceDate", "01/05/2024"}},
                          Json{{"invoiceDate", 20240501}}}) {
    EXPECT_THROW(PurchaseTaxEntry::fromJson(bad), JsonTypeError) << bad.dump();
  }
  // A date without a time is accepted and read as local midnight.
  EXPECT_EQ(PurchaseTaxEntry::fromJson({{"invoiceDate", "2024-05-01"}}).invoiceDate, DateTime::local(2024, 5, 1));
}

TEST(PurchaseTaxEntry, CreatedAtIsOptional) {
  // Null, empty and unparseable text all read as unset; a number still throws.
  for (const Json& stored : {Json(nullptr), Json(""), Json("later")}) {
    EXPECT_FALSE(PurchaseTaxEntry::fromJson({{"invoiceDate", "2024-05-01"}, {"createdAt", stored}}).createdAt)
        << stored.dump();
  }
  EXPECT_THROW(PurchaseTaxEntry::fromJson({{"invoiceDate", "2024-05-01"}, {"createdAt", 5}}), JsonTypeError);

  auto none = entry();
  none.createdAt.reset();
  // An unset createdAt is written as an explicit null, so the key stays present.
  const Json json = none.toJson();
  ASSERT_TRUE(json.contains("createdAt"));
  EXPECT_TRUE(json["createdAt"].is_null());
  EXPECT_FALSE(PurchaseTaxEntry::fromJson(json).createdAt);
}

TEST(PurchaseTaxEntry, DefaultsAndTypes) {
  // A non-boolean here reads as false instead of throwing, unlike text given for an amount.
  const auto e = PurchaseTaxEntry::fromJson({{"invoiceDate", "2024-05-01"}, {"isCreditNote", "true"}});
  EXPECT_FALSE(e.isCreditNote);
  EXPECT_EQ(e.amountExVat, 0);
  EXPECT_EQ(e.supplierName, "");
  EXPECT_TRUE(PurchaseTaxEntry::fromJson({{"invoiceDate", "2024-05-01"}, {"isCreditNote", true}}).isCreditNote);
  for (const Json& bad : {Json{{"invoiceDate", "2024-05-01"}, {"vatAmount", "7"}},
                          Json{{"invoiceDate", "2024-05-01"}, {"invoiceNo", 12}}}) {
    EXPECT_THROW(PurchaseTaxEntry::fromJson(bad), JsonTypeError) << bad.dump();
  }
}

TEST(PurchaseTaxEntry, CopyKeepsIdentityAndRecordingTime) {
  // Members left out of the argument keep their old value, so only three fields change.
  const auto edited =
      entry().copyWith({.invoiceDate = DateTime::local(2024, 6, 1), .vatAmount = 7, .isCreditNote = true});
  EXPECT_EQ(edited.id, "pt1");
  EXPECT_EQ(edited.storeId, "s");
  EXPECT_EQ(edited.createdAt, entry().createdAt);
  EXPECT_EQ(edited.vatAmount, 7);
  EXPECT_TRUE(edited.isCreditNote);
  EXPECT_NE(edited, entry());
}

TEST(PurchaseTaxEntry, NonFiniteAmountsAreWrittenAsMissing) {
  // JSON has no infinity. The key is dropped, and reading the result gives the default 0.
  const auto e = entry().copyWith({.amountExVat = INFINITY});
  const Json json = e.toJson();
  EXPECT_FALSE(json.contains("amountExVat"));
  EXPECT_EQ(PurchaseTaxEntry::fromJson(json).amountExVat, 0);
}

}  // namespace
}  // namespace tamberlo
