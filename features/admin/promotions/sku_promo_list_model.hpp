#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tamberlo {

class CatalogIndex;

// The promo-price tab's rows: product ids in name order, each read from the
// catalogue index when painted.
class SkuPromoListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { kNameRole = Qt::UserRole + 1, kPriceLineRole, kPromoOnRole };

  explicit SkuPromoListModel(const CatalogIndex& index, QObject* parent = nullptr);

  void setIds(std::shared_ptr<const std::vector<std::string>> ids);
  const std::vector<std::string>& ids() const { return *ids_; }
  // The same list, shared rather than copied.
  std::shared_ptr<const std::vector<std::string>> sharedIds() const { return ids_; }
  const std::string& idAt(int row) const { return (*ids_)[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // "ปกติ 20 บาท · โปร 15 บาท"; the promo part only while it is on.
  static QString priceLine(double price, bool promoOn, double promoPrice);
  // Ids by name compared in lower case (code-unit order); off the loop.
  static std::vector<std::string> sortByName(std::vector<std::pair<std::string, std::string>> namesAndIds);

 private:
  const CatalogIndex& index_;
  std::shared_ptr<const std::vector<std::string>> ids_;
};

// Paints a row as name, price line and a switch at its end; a press on the
// switch goes to `onSwitch`, anywhere else on the row to `onOpen`.
class SkuPromoRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 64;

  SkuPromoRowDelegate(std::function<void(int row)> onSwitch, std::function<void(int row)> onOpen,
                      QObject* parent = nullptr);

  static QRect switchRect(const QRect& row);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  std::function<void(int)> onSwitch_;
  std::function<void(int)> onOpen_;
};

}  // namespace tamberlo
