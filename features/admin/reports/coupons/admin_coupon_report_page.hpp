/*
 * Declares the coupon report page, which keeps the loaded coupons, the places of those in view and
 * the widgets that show them. Loading fills the first list; filtering derives the second from it
 * and leaves the first unchanged.
 */
#pragma once

#include <memory>
#include <vector>

#include "domain/models/promotions/issued_coupon.hpp"
#include "features/admin/reports/coupons/coupon_report.hpp"
#include "features/admin/reports/report_page_services.hpp"
#include "platform/async/future.hpp"
#include "platform/state/subscription.hpp"
#include "ui/frames/pos_workspace.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tamberlo {

class CardRowList;
class ReceiptCouponStore;

// "รายงานคูปอง": the shop's issued receipt coupons by day of issue, status
// now and search, exported as CSV.
class AdminCouponReportPage : public PosWorkspace {
  Q_OBJECT

 public:
  AdminCouponReportPage(ReportPageServices services, ReceiptCouponStore& coupons, QWidget* parent = nullptr);
  ~AdminCouponReportPage() override;

  Future<void> reload();
  Future<void> exportShown();
  void setFilter(CouponFilter filter);
  bool loading() const { return loading_; }
  const std::vector<IssuedCoupon>& coupons() const { return coupons_; }
  const std::vector<size_t>& shown() const { return shown_; }
  CardRowList* list() const { return list_; }

 private:
  void setLoading(bool loading);
  void rebuild();
  QWidget* tileRow(int row);

  ReportPageServices s_;
  // Held by reference, so the store must outlive the page.
  ReceiptCouponStore& store_;
  bool loading_ = true;
  QString error_;
  std::vector<IssuedCoupon> coupons_;
  // Places in coupons_, not copies; once coupons_ is replaced they are stale until rebuild() runs.
  std::vector<size_t> shown_;
  CouponFilter filter_ = CouponFilter::all;

  QToolButton* export_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QLabel* errorLine_ = nullptr;
  // In the order of the chip table, which rebuild() relies on.
  std::vector<QPushButton*> chips_;
  QLineEdit* search_ = nullptr;
  QLabel* count_ = nullptr;
  CardRowList* list_ = nullptr;
  std::vector<Subscription> watches_;
  // Coroutines keep only a weak pointer to this, so lock() gives null once the page is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
