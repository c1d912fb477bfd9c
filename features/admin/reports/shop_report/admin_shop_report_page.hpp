#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/admin/reports/report_page_services.hpp"
#include "features/admin/reports/report_worker_result.hpp"
#include "features/admin/reports/shop_report/shop_report_search.hpp"
#include "features/admin/reports/shop_report/shop_report_shown_page.hpp"
#include "features/admin/reports/shop_report/shop_report_table_provider.hpp"
#include "platform/async/future.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QToolButton;

namespace tamberlo {

class ReportContentsTable;
class ReportDataStatus;

// One detailed report of the shop for the shared period: its table, a
// search over every cell, pages of 50, the receipts' item lists, a refresh
// of the cloud data and a CSV of every searched row. Tables, the search
// index, each search and each shown page's texts and sizes are made on a
// worker.
class AdminShopReportPage : public PosWorkspace {
  Q_OBJECT

 public:
  AdminShopReportPage(ReportPageServices services, ShopReportKind kind, QWidget* parent = nullptr);

  ShopReportKind kind() const { return kind_; }
  bool busy() const { return provider_.building() || search_.running() || waitingIndex_; }
  size_t searchedRows() const { return searched_->size(); }
  const ShopReportPaging& paging() const { return shown_.paging; }

  void setSearch(const QString& text);
  void showPage(size_t index);
  void refresh();
  Future<void> exportCsv();
  // The item list of a shown row of the receipts table.
  void showItems(int shownRow);

 private:
  using SearchedRows = std::shared_ptr<const std::vector<size_t>>;
  struct Searched {
    SharedShopReportTable table;
    std::optional<ShopReportSearchIndex> index;
    SearchedRows rows;
    ShopReportShownPage page;
  };

  QWidget* periodPanel();
  void research();
  void prebuildIndex();
  // Makes the page at `index` of the rows on a worker, in the table's font.
  std::function<ShopReportShownPage(const ShopReportTable&, const std::vector<size_t>&)> pageMaker(size_t index);
  void present();
  void fillTable();

  ReportPageServices s_;
  ShopReportKind kind_;
  ShopReportTableProvider provider_;
  std::string searchText_;
  size_t pageIndex_ = 0;
  std::optional<ShopReportSearchIndex> index_;
  SharedShopReportTable indexedTable_;  // the table the index under way is for
  bool waitingIndex_ = false;
  SharedShopReportTable shownTable_;
  SearchedRows searched_ = std::make_shared<const std::vector<size_t>>();
  ShopReportShownPage shown_;
  ReportDataStatus* status_ = nullptr;  // made a turn after the push
  QLabel* note_;
  QLineEdit* searchField_;
  QLabel* count_;
  ReportContentsTable* table_;
  QWidget* pager_;
  QToolButton* previous_;
  QToolButton* next_;
  QLabel* pageText_;
  QLabel* empty_;
  QToolButton* export_;
  ReportWorkerResult<Searched> search_{s_.scheduler};
  ReportWorkerResult<ShopReportSearchIndex> indexWork_{s_.scheduler};
  Subscription tableWatch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
