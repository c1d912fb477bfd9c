#pragma once

#include <QString>
#include <string>
#include <vector>

#include "features/admin/reports/report_page_services.hpp"
#include "ui/frames/pos_workspace.hpp"

class QToolButton;

namespace tamberlo {

// One tile of the reports hub.
struct ReportHubEntry {
  std::string icon;
  QString title;
  QString subtitle;
  std::string route;
};

// The hub's tiles in order: the dashboard, the adjustment summary, one per
// detailed kind but after-sales, then the sales, profit, service, coupon,
// contact and tax pages.
std::vector<ReportHubEntry> reportHubTiles();

// The back office's reports hub: a banner, a heading and a tile per report;
// a tile pushes its report on top of the hub. Its one action reloads the
// period's cloud history.
class AdminReportsPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit AdminReportsPage(ReportPageServices services, QWidget* parent = nullptr);

  void refresh();

 private:
  ReportPageServices s_;
};

// A refresh action of a report page's app bar, "รีเฟรชประวัติขาย".
QToolButton* makeReportRefreshButton(const char* key);
// An export action of a report page's app bar.
QToolButton* makeReportExportButton(const char* key, const QString& tooltip);

}  // namespace tamberlo
