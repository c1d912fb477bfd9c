#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QString>
#include <functional>
#include <vector>

namespace tamberlo {

// One line inside an open tile: a name over a grey note at the left, a bold
// value over a grey note at the right; or a divider.
struct ReportTileLine {
  QString left;
  QString leftNote;
  QString right;
  QString rightNote;
  QColor rightColour;
  bool divider = false;
  bool faded = false;
};

// What one tile shows: a bold title over a grey subtitle (up to two lines)
// at the left; a value over its notes at the right; an optional chevron; the
// lines below when open.
struct ReportTile {
  QString title;
  QString subtitle;
  QString value;
  QColor valueColour;
  int valueSize = 15;
  std::vector<std::pair<QString, QColor>> notes;
  bool chevron = false;
  bool open = false;
  std::vector<ReportTileLine> lines;
};

// The rows of a list of tiles, each made only when the view asks for it, so
// a year of receipts makes texts for the rows on screen alone.
class ReportTileModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using TileAt = std::function<ReportTile(int row)>;

  static constexpr int kTileRole = Qt::UserRole + 1;

  void reset(int count, TileAt tileAt);
  // The tile of a row changed (opened or closed).
  void changed(int row);
  ReportTile tile(int row) const { return tileAt_(row); }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  int count_ = 0;
  TileAt tileAt_;
};

// A scrolling list of white rounded tiles, 8 px apart, drawn by one
// delegate: only the rows in view are made and painted.
class ReportTileList : public QListView {
  Q_OBJECT

 public:
  explicit ReportTileList(QWidget* parent = nullptr);

  ReportTileModel& tiles() { return model_; }
  void setOnTap(std::function<void(int row)> onTap) { onTap_ = std::move(onTap); }

 private:
  ReportTileModel model_;
  std::function<void(int row)> onTap_;
};

}  // namespace tamberlo
