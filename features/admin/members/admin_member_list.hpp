#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"

namespace tamberlo {

// The members page's rows: the filtered members shown from the last to the
// first. The view asks only for the rows in sight.
class AdminMemberListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { subtitleRole = Qt::UserRole + 1 };

  using QAbstractListModel::QAbstractListModel;

  // Holds the shop's members and their lower-cased search texts, once per
  // change of the list.
  void setMembers(const std::vector<Member>& members);
  // Lists the members that match `query` (trimmed, lower-cased) by name,
  // phone or card code as text; answers how many.
  size_t filter(const std::string& query);
  const Member& memberAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  static QString subtitleOf(const Member& member);

 private:
  std::vector<Member> members_;
  // Name, phone and card code of each member, lower-cased, "\n" between.
  std::vector<std::string> keys_;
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
