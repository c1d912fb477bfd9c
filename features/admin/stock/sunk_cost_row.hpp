#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

namespace tamberlo {

class HttpClient;

// The sunk-cost table's columns at a width: position, product (4 parts),
// last sale, value and stock (2 parts each), shared by the header and rows.
struct SunkCostColumns {
  QRect position;
  QRect product;
  QRect date;
  QRect value;
  QRect stock;
};
SunkCostColumns sunkCostColumns(const QRect& area);

// The texts of one line of the table.
struct SunkCostCells {
  QString position;
  QString product;
  QString date;
  QString value;
  QString stock;
};

// The header line, painted on its tint with a divider under it.
class SunkCostHeader : public QWidget {
 public:
  explicit SunkCostHeader(SunkCostCells cells, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SunkCostCells cells_;
};

// One product's line, painted whole: a line of labels costs the loop their
// building, styling and layout for every row at each range switch. The
// picture at a web address arrives later and repaints the line.
class SunkCostRowView : public QWidget {
 public:
  SunkCostRowView(SunkCostCells cells, QColor stockColor, const std::optional<std::string>& imageUrl,
                  HttpClient* pictures, QWidget* parent = nullptr);

  const SunkCostCells& cells() const { return cells_; }
  QColor stockColor() const { return stockColor_; }
  bool hasImage() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fetch(const std::string& url, HttpClient& pictures);

  SunkCostCells cells_;
  QColor stockColor_;
  QImage image_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
