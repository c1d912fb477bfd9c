#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/members/member.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/reports/merged_report_sales.hpp"
#include "services/reports/report_sales_state.hpp"

class QWidget;

namespace tamberlo {

class AssetBundle;
class FileDialogs;
class PdfPrintDialog;
class TillProviders;

// What the sales history, the sale detail page and the bill management
// reach: the till's holders, the report sales list of the session shop with
// its cloud state and refresh, and the screens of other subsystems.
struct SalesHistoryServices {
  TillProviders& hub;
  Scheduler& scheduler;
  const Clock& clock;
  MergedReportSales& sales;
  StateHolder<ReportSalesState>& cloudState;
  std::function<Future<void>()> refresh;
  std::function<Future<std::optional<Member>>(QWidget*)> memberPicker;
  // The system's print dialog and file dialogs for the documents.
  PdfPrintDialog* printDialog = nullptr;
  FileDialogs* files = nullptr;
  // The program's assets, for the brand mark of the tax invoice.
  const AssetBundle* assets = nullptr;
  // The back office's return page for a receipt number.
  std::function<Future<void>(QWidget*, std::string receiptNo)> returnPage;
};

}  // namespace tamberlo
