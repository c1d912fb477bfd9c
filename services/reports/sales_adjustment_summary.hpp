#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/reports/report_period.hpp"
#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// Goods voided and returned in a period, per product and unit.
struct AdjustmentProductTotal {
  std::string name;
  std::string unit;
  double cancelledQty = 0;
  double returnedQty = 0;
  int64_t returnedCents = 0;
};

// A period's standing sales, voided bills and credit notes for the shop's
// sales-tax filing, in whole satang: each sale is rounded to satang before
// it is added. Voided bills are for reference only, never subtracted.
class SalesAdjustmentSummary {
 public:
  static SalesAdjustmentSummary fromSales(const std::vector<SaleRow>& sales, const ReportPeriod& period,
                                          std::string_view search, const std::string& shopCode);
  // The cancel instant of a voided sale that has one, else the creation.
  static DateTime eventAt(const Sale& sale);
  // cents / 100 with exactly two decimals.
  static std::string amount(int64_t cents);

  const std::vector<SaleRow>& sales() const { return sales_; }
  const std::vector<SaleRow>& cancelled() const { return cancelled_; }
  const std::vector<SaleRow>& creditNotes() const { return creditNotes_; }
  // cancelled and creditNotes by eventAt, newest first.
  std::vector<SaleRow> documents() const;
  std::vector<AdjustmentProductTotal> products() const;

  int64_t grossTaxTotalCents() const { return grossTaxTotalCents_; }
  int64_t grossVatCents() const { return grossVatCents_; }
  int64_t creditNetCents() const { return creditNetCents_; }
  int64_t creditVatCents() const { return creditVatCents_; }
  int64_t creditTotalCents() const { return creditNetCents_ + creditVatCents_; }
  int64_t refundedCents() const { return refundedCents_; }
  int64_t returnedLineCount() const { return returnedLineCount_; }
  int64_t netTaxTotalCents() const { return grossTaxTotalCents_ - creditNetCents_ - creditVatCents_; }
  int64_t netVatCents() const { return grossVatCents_ - creditVatCents_; }
  int64_t netBeforeVatCents() const { return netTaxTotalCents() - netVatCents(); }
  int64_t cancelledCents() const { return cancelledCents_; }
  int64_t cancelledVatCents() const { return cancelledVatCents_; }
  int64_t cancelledTaxCents() const { return cancelledTaxCents_; }

  // Both files: every cell quoted, text cells guarded against formulas,
  // rows ending with CR LF.
  static std::string documentsCsv(const std::vector<SaleRow>& documents);
  std::string taxSummaryCsv() const;

 private:
  void add(const Sale& sale);

  std::vector<SaleRow> sales_;
  std::vector<SaleRow> cancelled_;
  std::vector<SaleRow> creditNotes_;
  int64_t grossTaxTotalCents_ = 0;
  int64_t grossVatCents_ = 0;
  int64_t creditNetCents_ = 0;
  int64_t creditVatCents_ = 0;
  int64_t refundedCents_ = 0;
  int64_t returnedLineCount_ = 0;
  int64_t cancelledCents_ = 0;
  int64_t cancelledVatCents_ = 0;
  int64_t cancelledTaxCents_ = 0;
};

}  // namespace tamberlo
