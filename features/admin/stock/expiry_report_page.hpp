#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/admin/stock/expiry_report.hpp"
#include "platform/async/future.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tamberlo {

class Clock;
class LazyRowList;
class CatalogProviders;

struct ExpiryReportPageServices {
  CatalogProviders& catalog;
  Clock& clock;
  // Opens the product editor for a product over `context`; completes when it
  // closes. Unset: rows cannot be opened.
  std::function<Future<void>(QWidget* context, const std::string& productId)> openProduct;
  std::function<void()> back;
};

// The shop's products that carry an expiry date, the soonest first, with the
// days left, narrowed by a horizon chip; each row opens the product editor.
class AdminExpiryReportPage : public PosWorkspace {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "สินค้าใกล้หมดอายุ";
  static constexpr const char* kEmptyText = "----- ไม่พบรายการ -----";

  explicit AdminExpiryReportPage(ExpiryReportPageServices services, QWidget* parent = nullptr);
  ~AdminExpiryReportPage() override;

  void setFilter(ExpiryFilter filter);
  void openEdit(const std::string& productId);

  ExpiryFilter filter() const { return filter_; }
  const std::vector<ExpiryRow>& rows() const { return rows_; }
  LazyRowList* list() const { return list_; }
  QLabel* emptyLabel() const { return empty_; }
  QPushButton* chip(ExpiryFilter filter) const { return chips_[static_cast<size_t>(filter)]; }

 private:
  void rebuild();
  QWidget* buildRow(int row);

  ExpiryReportPageServices services_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ExpiryFilter filter_ = ExpiryFilter::all;
  std::vector<ExpiryRow> rows_;
  std::vector<QPushButton*> chips_;
  QStackedWidget* stack_ = nullptr;
  LazyRowList* list_ = nullptr;
  QLabel* empty_ = nullptr;
};

}  // namespace tamberlo
