#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "features/admin/catalog/product_list_rows.hpp"

namespace tamberlo {

class HttpClient;
class Scheduler;

// Product thumbnails at 132 × 132, decoded on a worker (a data URL's Base64
// as well as a web picture's bytes), the last few hundred kept by product.
class ProductThumbs {
 public:
  static constexpr int kSide = 132;
  static constexpr size_t kKept = 400;

  using ImageOf = std::function<std::string(const std::string& productId)>;
  ProductThumbs(Scheduler& scheduler, HttpClient* http, ImageOf imageOf);
  ~ProductThumbs();

  // The thumbnail, or a null image while it loads (or when it failed);
  // `ready` is called once a requested one arrives.
  QImage get(const std::string& productId);
  std::function<void(const std::string& productId)> ready;

  static QImage decode(const QByteArray& bytes);

 private:
  struct Held {
    size_t source = 0;
    QImage image;
    bool failed = false;
  };
  void load(const std::string& productId, const std::string& source, size_t key);
  void keep(const std::string& productId, Held held);

  Scheduler& scheduler_;
  HttpClient* http_;
  ImageOf imageOf_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unordered_map<std::string, Held> held_;
  std::list<std::string> order_;
  std::unordered_set<std::string> loading_;
};

// Lets go of a kept catalogue on a worker: freeing 100,000 entries is too
// long for a turn of the loop.
void releaseOffLoop(Scheduler& scheduler, std::shared_ptr<const ProductListCatalog> catalog);

// The rows of the product list over one kept catalogue; the view asks only
// for the rows in sight.
class ProductListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { entryRole = Qt::UserRole + 1, thumbRole };

  ProductListModel(Scheduler& scheduler, ProductThumbs& thumbs, QObject* parent = nullptr);
  ~ProductListModel() override;

  // The most rows shown that a new list is compared with: the rows shown
  // first on opening, which the whole list then continues.
  static constexpr size_t kLongestContinued = 256;

  // A new list whose first rows draw as the rows shown is announced as rows
  // added after them; any other replaces the rows shown (a reset).
  void setRows(std::shared_ptr<const ProductListCatalog> catalog, std::vector<uint32_t> rows);
  const ProductListEntry& entryAt(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // "ราคา · ต้นทุน … · หมวด · หน่วย · บาร์โค้ด · สต็อก … · VAT".
  static QString subtitleOf(const ProductListEntry& entry);

 private:
  bool continues(const ProductListCatalog& catalog, const std::vector<uint32_t>& rows) const;

  Scheduler& scheduler_;
  ProductThumbs& thumbs_;
  std::shared_ptr<const ProductListCatalog> catalog_;
  std::vector<uint32_t> rows_;
};

// A row: the thumbnail, bold name over the subtitle, price and stock right.
class ProductRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 80;
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The rows at one fixed height, row r at r × kRowHeight: a reset, a scroll
// or a resize costs only the rows in sight. A QListView lays out every row
// after each reset, too long a turn for 100,000 rows.
class ProductListView : public QAbstractItemView {
  Q_OBJECT

 public:
  explicit ProductListView(ProductListModel* model, QWidget* parent = nullptr);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  // Blank room after the last row, into which the list scrolls (for a
  // floating button); the rows keep the whole viewport.
  void setEndRoom(int pixels);

 signals:
  void opened(int row);

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int rowCount() const;
  // The row under a height of the viewport, or -1.
  int rowAt(int y) const;
  void setHovered(int row);

  int hovered_ = -1;
  int endRoom_ = 0;
};

}  // namespace tamberlo
