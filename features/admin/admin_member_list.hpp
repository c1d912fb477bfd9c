#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "domain/models/member.hpp"

namespace tamberlo {

// The members page's rows: the filtered members shown from the last to the
// first. The view asks only for the rows in sight.
class AdminMemberListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { subtitleRole = Qt::UserRole + 1 };

  using QAbstractListModel::QAbstractListModel;

  // The members that match `query` (trimmed, lower-cased) by name, phone or
  // card code as text, in their given order.
  static std::vector<size_t> filtered(const std::vector<Member>& members, const std::string& query);

  void show(const std::vector<Member>& members, std::vector<size_t> matching);
  const Member& memberAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  static QString subtitleOf(const Member& member);

 private:
  std::vector<Member> members_;
  std::vector<size_t> rows_;
};

// A row: avatar, bold title over the subtitle, the trailing "พิมพ์บัตร" button.
class AdminMemberRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 72;

  using QStyledItemDelegate::QStyledItemDelegate;

  static QRect cardButtonRect(const QRect& row);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

class AdminMemberList : public QListView {
  Q_OBJECT

 public:
  explicit AdminMemberList(AdminMemberListModel* model, QWidget* parent = nullptr);

 signals:
  void opened(int row);
  void cardAsked(int row);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tamberlo
