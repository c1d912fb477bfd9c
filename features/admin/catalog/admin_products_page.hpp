#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/io/text_files.hpp"
#include "domain/models/catalog/product.hpp"
#include "features/admin/catalog/product_list_rows.hpp"
#include "platform/async/future.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/import/product_import.hpp"
#include "ui/frames/pos_workspace.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace tamberlo {

class HttpClient;
class PosChip;
class ProductListModel;
class ProductListView;
class ProductSortSummary;
class ProductThumbs;
class Scheduler;
class StockLedger;
struct TillSharedState;

struct AdminProductsServices {
  // The session and the catalogue.
  TillSharedState& shared;
  StockLedger& ledger;
  Clock& clock;
  // A product file into the catalogue, stored as patches first.
  ProductImport import;
  Scheduler& scheduler;
  TextFiles files;
  // Thumbnails at a web address.
  HttpClient* pictures = nullptr;
  // The product editor over `context`: true after a save or an archive.
  std::function<Future<bool>(QWidget* context, std::optional<Product> product)> openEditor;
  // The camera scanner: the trimmed code, or none.
  std::function<Future<std::optional<std::string>>(QWidget* context)> scanBarcode;
};

// The back office's list of the shop's catalogue: search, category, six
// sorts, the editor, and the product CSV out and in. The catalogue is kept
// per revision (taken from the index a slice a turn, sorted on a worker) and
// every search, category or sort filters the kept lists on a worker, so no
// loop turn grows with the catalogue. An import is stored as product patches
// in one write before it reaches the catalogue and is reported.
class AdminProductsPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr size_t kTakenPerTurn = 1000;
  static constexpr auto kTakeTime = std::chrono::milliseconds(6);
  // Shown at once on a large catalogue, before the whole is kept.
  static constexpr size_t kFirstRows = 40;

  explicit AdminProductsPage(AdminProductsServices services, QWidget* parent = nullptr);
  ~AdminProductsPage() override;

  void selectSort(ProductSort sort);
  void selectCategory(const std::string& key);
  void setSearch(const QString& text);
  void openEditor(std::optional<Product> product);
  void scanSearch();
  void exportProducts();
  void importProducts();
  void downloadSample();

  const ProductListQuery& query() const { return query_; }
  // The kept catalogue is current and the rows shown were filtered from it.
  bool settled() const;
  QString summaryText() const;
  QString emptyText() const;
  const std::vector<ProductCategoryOption>& categoryOptions() const { return options_; }
  ProductListModel* model() const { return model_; }
  ProductListView* list() const { return list_; }
  // The blank room past the last row, for the floating button.
  static constexpr int kListEndRoom = 84;
  QLineEdit* search() const { return search_; }
  bool importing() const { return importing_; }

 private:
  void showNewestFirst();
  void keepCatalogue();
  void takeSlice(std::shared_ptr<ProductListCatalog> building);
  void refilter();
  void showRows(std::vector<uint32_t> rows);
  void showSummary(size_t count);
  void refreshOptions();
  void refreshChips();
  void notice(const QString& text);
  Future<void> runImport();
  Future<void> runExport();
  Future<void> runSample();
  std::string storeId() const;

  AdminProductsServices services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<ProductThumbs> thumbs_;
  ProductListQuery query_;
  std::shared_ptr<const ProductListCatalog> catalog_;
  std::shared_ptr<ProductListCatalog> building_;
  std::vector<ProductCategoryOption> options_;
  std::vector<ProductCategoryOption> catalogueOptions_;
  uint64_t filterSerial_ = 0;
  uint64_t shownSerial_ = 0;
  bool scanning_ = false;
  bool importing_ = false;

  QLineEdit* search_;
  QToolButton* scan_;
  QComboBox* category_;
  std::vector<PosChip*> sortChips_;
  ProductSortSummary* summary_;
  QStackedWidget* stack_;
  QLabel* empty_;
  ProductListModel* model_;
  ProductListView* list_;
};

}  // namespace tamberlo
