#pragma once

#include "features/admin/reports/report_page_services.hpp"
#include "ui/frames/pos_workspace.hpp"

namespace tamberlo {

class ShopSalesDashboard;

// "รายงานการขาย": the sales dashboard in a scrolling page.
class AdminSalesDashboardPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminSalesDashboardPage(ReportPageServices services, QWidget* parent = nullptr);

  ShopSalesDashboard* dashboard() const { return dashboard_; }

 private:
  ReportPageServices s_;
  ShopSalesDashboard* dashboard_;
};

}  // namespace tamberlo
