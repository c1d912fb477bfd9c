#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

#include "domain/models/members/member.hpp"

namespace tamberlo {

// The members the picker lists: the shop's members, held once per change
// of the list, and the places the search keeps.
class MemberPickerListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { subtitleRole = Qt::UserRole + 1 };

  using QAbstractListModel::QAbstractListModel;

  void setMembers(std::vector<Member> members);
  void setRows(std::vector<size_t> rows);
  const std::vector<Member>& members() const { return members_; }
  const Member& memberAt(int row) const { return members_[rows_[static_cast<size_t>(row)]]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // "name" or the phone; phone + " · แต้ม " + points + " · เซนต์ " + credit.
  static QString titleOf(const Member& member);
  static QString subtitleOf(const Member& member);

 private:
  std::vector<Member> members_;
  std::vector<size_t> rows_;
};

// A row: a person symbol, the title over the subtitle, the trailing points
// button (its tooltip "ดูแต้ม / เงินเซนต์ / ประวัติ"), a divider below.
class MemberPickerRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 64;
  static constexpr const char* kPointsTip = "ดูแต้ม / เงินเซนต์ / ประวัติ";

  using QStyledItemDelegate::QStyledItemDelegate;

  static QRect pointsButtonRect(const QRect& row);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

// The list: a tap on a row chooses its member, a tap on its trailing
// button asks for the member's points page; Enter chooses the current row.
class MemberPickerList : public QListView {
  Q_OBJECT

 public:
  explicit MemberPickerList(MemberPickerListModel* model, QWidget* parent = nullptr);

 signals:
  void chosen(int row);
  void pointsAsked(int row);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tamberlo
