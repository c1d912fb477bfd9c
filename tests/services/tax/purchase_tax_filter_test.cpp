/*
 * Covers the two look-ups over purchase tax entries: the filtered and sorted list, and the
 * supplier suggestions for a tax id being typed. The list goes by the invoice day as stored,
 * without converting it to shop time, and ignores the time of day when sorting. The suggestions
 * compare digits only and keep the newest entry for each pair of tax id and branch.
 */
#include "services/tax/purchase_tax_filter.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// Without a createdAt the entry counts as older than those that have one. The other fields are
// shared defaults that searches can match, so a test has to overwrite those that should not.
PurchaseTaxEntry taxEntry(std::string id, DateTime invoiceDate, std::optional<DateTime> createdAt = std::nullopt) {
  PurchaseTaxEntry entry;
  entry.id = std::move(id);
  entry.storeId = "0891234567";
  entry.invoiceDate = invoiceDate;
  entry.createdAt = createdAt;
  entry.supplierName = "abc Co";
  entry.supplierTaxId = "0105551234567";
  entry.branchCode = "00000";
  entry.invoiceNo = "INV-77";
  return entry;
}

std::vector<std::string> idsOf(const std::vector<PurchaseTaxEntry>& entries) {
  std::vector<std::string> ids;
  for (const auto& entry : entries) ids.push_back(entry.id);
  return ids;
}

TEST(PurchaseTaxFilterTest, ThePeriodTakesTheStoredDayWithBothEndsIncluded) {
  const ReportPeriod march({2026, 3, 1}, {2026, 3, 31});
  const std::vector<PurchaseTaxEntry> entries = {
      taxEntry("before", DateTime::utc(2026, 2, 28, 23, 59)),
      taxEntry("first", DateTime::utc(2026, 3, 1, 0, 0)),
      // 20:00 UTC is already 1 April in shop time: the day as stored counts.
      taxEntry("last", DateTime::utc(2026, 3, 31, 20, 0)),
      taxEntry("after", DateTime::utc(2026, 4, 1, 0, 0)),
  };
  EXPECT_EQ(idsOf(filterPurchaseTaxEntries(entries, march, "", PurchaseTaxSort::invoiceDate)),
            (std::vector<std::string>{"first", "last"}));
  EXPECT_EQ(filterPurchaseTaxEntries(entries, ReportPeriod::allTime(), "", PurchaseTaxSort::invoiceDate).size(), 4u);
}

TEST(PurchaseTaxFilterTest, TheSearchIsTrimmedLowerCasedAndTriesEachField) {
  PurchaseTaxEntry described = taxEntry("described", DateTime::utc(2026, 3, 2));
  described.supplierName = "ร้านผัก";
  described.description = "Fresh VEG";
  described.supplierTaxId = "";
  described.invoiceNo = "";
  // Copies the entry above and blanks its description, so that only the branch code can match
  // "00042". Both keep the supplier name and are found by it; with the same day and no creation
  // time, the id decides, and "branch" comes before "described".
  PurchaseTaxEntry branch = described;
  branch.id = "branch";
  branch.description = "";
  branch.branchCode = "00042";
  const std::vector<PurchaseTaxEntry> entries = {taxEntry("abc", DateTime::utc(2026, 3, 1)), described, branch};
  struct Case {
    const char* search;
    std::vector<std::string> ids;
  };
  for (const Case& c :
       {Case{"  ABC ", {"abc"}}, Case{"inv-77", {"abc"}}, Case{"0105551", {"abc"}}, Case{"fresh veg", {"described"}},
        Case{"00042", {"branch"}}, Case{"ผัก", {"branch", "described"}}, Case{"nothing", {}}}) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(idsOf(filterPurchaseTaxEntries(entries, ReportPeriod::allTime(), c.search, PurchaseTaxSort::invoiceDate)),
              c.ids);
  }
}

TEST(PurchaseTaxFilterTest, SortsByDayThenEntryOrderWithNoCreationTimeFirst) {
  const std::vector<PurchaseTaxEntry> entries = {
      taxEntry("late-day", DateTime::utc(2026, 3, 5, 1), DateTime::utc(2026, 3, 1)),
      taxEntry("b", DateTime::utc(2026, 3, 2, 9), DateTime::utc(2026, 3, 3)),
      taxEntry("a", DateTime::utc(2026, 3, 2, 18), DateTime::utc(2026, 3, 3)),
      taxEntry("none", DateTime::utc(2026, 3, 2, 20)),
      taxEntry("earlier", DateTime::utc(2026, 3, 2, 1), DateTime::utc(2026, 3, 4)),
  };
  // Four entries share 2 March. "none" leads without a creation time, "a" and "b" tie on 3 March
  // and go by id, and "earlier" is last because it was created on 4 March, although its invoice
  // time is the earliest of that day.
  EXPECT_EQ(idsOf(filterPurchaseTaxEntries(entries, ReportPeriod::allTime(), "", PurchaseTaxSort::invoiceDate)),
            (std::vector<std::string>{"none", "a", "b", "earlier", "late-day"}));
  // Now the creation time alone leads, so "late-day", created on 1 March, moves up from last place
  // to second.
  EXPECT_EQ(idsOf(filterPurchaseTaxEntries(entries, ReportPeriod::allTime(), "", PurchaseTaxSort::entryOrder)),
            (std::vector<std::string>{"none", "late-day", "a", "b", "earlier"}));
}

TEST(PurchaseTaxFilterTest, TheSupplierLookUpNeedsThreeDigitsAndGivesTheNewestOfEachTaxIdAndBranch) {
  std::vector<PurchaseTaxEntry> entries;
  for (int i = 0; i < 8; ++i) {
    // Each entry is created a day after the one before, e0 on 1 March up to e7 on 8 March. As e7
    // has e0's tax id and branch, it stands in for e0 in the suggestions.
    PurchaseTaxEntry entry =
        taxEntry("e" + std::to_string(i), DateTime::utc(2026, 3, 1), DateTime::utc(2026, 3, 1 + i));
    entry.supplierTaxId = "010555000000" + std::to_string(i % 7);  // e7 repeats e0's tax id
    entries.push_back(entry);
  }
  // Same tax id and creation time as e0 but another branch, so it counts as a supplier of its own.
  PurchaseTaxEntry otherBranch = entries[0];
  otherBranch.id = "e0-branch";
  otherBranch.branchCode = "00001";
  entries.push_back(otherBranch);
  PurchaseTaxEntry spaced = taxEntry("spaced", DateTime::utc(2026, 3, 1), DateTime::utc(2026, 4, 1));
  // As stored, this text does not contain "010"; only its digits, 010559, do. It is found below
  // because the dashes are dropped before comparing.
  spaced.supplierTaxId = "0-1055-9";
  entries.push_back(spaced);

  // Two digits are too few and give nothing, even though the stored tax ids begin with them.
  EXPECT_TRUE(purchaseTaxSuppliersByTaxId(entries, "01", "").empty());
  // Newest first and at most five: "spaced" from 1 April, then e7 down to e4. Older matches such
  // as e3 are cut off.
  EXPECT_EQ(idsOf(purchaseTaxSuppliersByTaxId(entries, "010", "")),
            (std::vector<std::string>{"spaced", "e7", "e6", "e5", "e4"}));
  EXPECT_EQ(idsOf(purchaseTaxSuppliersByTaxId(entries, "0105550000000", "e7")),
            (std::vector<std::string>{"e0-branch", "e0"}))
      << "the newest of a tax id and branch, never the entry being edited";
  // The letters fall away and leave 010, the same query as above with the same five results.
  EXPECT_EQ(idsOf(purchaseTaxSuppliersByTaxId(entries, "a0b1c0", "")).size(), 5u) << "only the digits typed count";
}

}  // namespace
}  // namespace tamberlo
