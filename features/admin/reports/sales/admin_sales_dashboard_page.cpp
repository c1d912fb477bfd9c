/*
 * Frames the sales dashboard as a page: an app bar that leads back to the reports hub, and a
 * scroll area that fills the body. The base class is built before `s_` takes `services` over by
 * move, so the bar can still copy `go` from it.
 */
#include "features/admin/reports/sales/admin_sales_dashboard_page.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

#include "features/admin/reports/sales/shop_sales_dashboard.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"

namespace tamberlo {

AdminSalesDashboardPage::AdminSalesDashboardPage(ReportPageServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("รายงานการขาย", {.onBack = [go = services.go] { go("/admin/reports"); },
                                                        .backTooltip = "กลับไปรายงาน"}),
                   new QWidget, parent),
      s_(std::move(services)) {
  setObjectName("AdminSalesDashboardPage");
  auto* scroll = new QScrollArea;
  scroll->setObjectName("sales_dashboard_scroll");
  // The dashboard follows the viewport's width; with the horizontal bar off, wider content would
  // be cut.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  dashboard_ = new ShopSalesDashboard(s_);
  scroll->setWidget(dashboard_);
  auto* column = new QVBoxLayout(body());
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(scroll);
}

}  // namespace tamberlo
