#pragma once

#include <optional>
#include <vector>

#include "features/admin/reports/report_page_services.hpp"
#include "features/admin/reports/report_worker_result.hpp"
#include "features/admin/reports/shop_services/shop_service_rows.hpp"
#include "platform/async/future.hpp"
#include "platform/state/subscription.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QAbstractButton;
class QVBoxLayout;

namespace tamberlo {

class ReportTileList;

// "รายงานบริการหน้าร้าน": the period's bills with counter services, split
// into the amount passed on and the shop's fee, by kind, searchable, and
// exported as CSV. Rows are found on a worker; the list draws the rows in
// view only.
class AdminShopServicesReportPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminShopServicesReportPage(ReportPageServices services, QWidget* parent = nullptr);

  void setKind(std::optional<ShopServiceKind> kind);
  Future<void> exportCsv();
  bool computing() const { return work_.running(); }
  const std::vector<ShopServiceRow>& rows() const { return rows_; }

 private:
  void recompute();
  void show(std::vector<ShopServiceRow> rows);
  QWidget* figureGrid();
  void fitList();
  QWidget* kindChips();

  ReportPageServices s_;
  std::optional<ShopServiceKind> kind_;
  std::vector<ShopServiceRow> rows_;
  QLineEdit* search_;
  QVBoxLayout* figures_;
  QLabel* heading_;
  QWidget* empty_;
  ReportTileList* list_;
  QVBoxLayout* column_;
  std::vector<QAbstractButton*> chips_;
  ReportWorkerResult<std::vector<ShopServiceRow>> work_{s_.scheduler};
  std::vector<Subscription> watches_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
