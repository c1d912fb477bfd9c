#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/reports/report_sales_state.hpp"

namespace tamberlo {

// Reads a shop's cloud receipts.
using ReportSalesLoad = std::function<Future<ReportSalesList>(const std::string& shopId)>;

// One cloud history of one shop. Its first refresh runs right after it was
// made; later loads run only through refresh, one at a time. Once disposed
// it changes no more, and a load still running then is discarded.
class ReportSalesSource {
 public:
  static constexpr const char* kLoadFailedMessage = "โหลดประวัติจากคลาวด์ไม่ครบ แสดงข้อมูลที่มีในเครื่องและที่โหลดไว้ก่อนหน้า";

  ReportSalesSource(std::string shopId, ReportSalesLoad load, Scheduler& scheduler, const Clock& clock);
  ~ReportSalesSource();
  ReportSalesSource(const ReportSalesSource&) = delete;
  ReportSalesSource& operator=(const ReportSalesSource&) = delete;

  const std::string& shopId() const { return shopId_; }
  StateHolder<ReportSalesState>& state() { return state_; }
  const ReportSalesState& value() const { return state_.value(); }

  // Completes once the load was applied, at once when there is nothing to
  // do (disposed, already loading, no shop). Never fails: a failure keeps
  // the list and its time and sets the message.
  Future<void> refresh();
  void dispose();

 private:
  std::string shopId_;
  ReportSalesLoad load_;
  const Clock& clock_;
  StateHolder<ReportSalesState> state_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
