#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/state/subscription.hpp"
#include "services/reports/shop_report_kind.hpp"

class QVBoxLayout;

namespace tamberlo {

class ReportDataHolders;

// Up to five small lines on how complete a report's data is: the cloud
// supplement loading or failed, the sales history loading, failed or
// loaded. It offers no action; the page around it refreshes.
class ReportDataStatus : public QWidget {
  Q_OBJECT

 public:
  ReportDataStatus(ReportDataHolders& reports, bool wholeHistory, std::optional<ShopReportKind> kind,
                   QWidget* parent = nullptr);
  ~ReportDataStatus() override;

  // Reads the kind's supplement again, after the page discarded it.
  void watchSupplement();
  // The texts shown, top to bottom; the progress bar is not a line.
  QStringList lines() const { return lines_; }
  bool showsProgress() const;

 private:
  void rebuild();
  void addLine(const QString& text, QRgb color, const char* key);

  ReportDataHolders& reports_;
  bool wholeHistory_;
  std::optional<ShopReportKind> kind_;
  bool watchesSales_;
  bool watchesSupplement_;
  QVBoxLayout* column_;
  QStringList lines_;
  Subscription salesWatch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
