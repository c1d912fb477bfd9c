#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <functional>
#include <vector>

#include "features/admin/price_tags/price_tag_selection.hpp"

namespace tamberlo {

// The rows the price-tag list shows, replaced whole on every rebuild.
class PriceTagListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void setRows(std::vector<PriceTagRow> rows);
  const std::vector<PriceTagRow>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<PriceTagRow> rows_;
};

// A list that makes a row's widget only when the row comes into view, so a
// rebuild costs the same whatever the number of rows.
class PriceTagList : public QListView {
  Q_OBJECT

 public:
  using RowFactory = std::function<QWidget*(const PriceTagRow& row, bool narrow)>;
  // Below this width the copy controls go under the subtitle.
  static constexpr int kNarrowWidth = 600;

  PriceTagList(PriceTagListModel* model, RowFactory factory, QWidget* parent = nullptr);

  bool narrow() const { return viewport()->width() < kNarrowWidth; }
  // Builds the rows now in view that have no widget yet.
  void fillVisibleRows();
  int builtRows() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  PriceTagListModel* model_;
  RowFactory factory_;
  bool wasNarrow_ = false;
};

}  // namespace tamberlo
