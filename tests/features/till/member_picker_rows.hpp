#pragma once

#include <QTest>
#include <QWidget>
#include <string>

#include "features/till/members/member_picker_list.hpp"

namespace tamberlo::testing {

// The shown row of a member in the picker's list, or -1.
inline int memberPickerRow(QWidget& window, const std::string& memberId) {
  auto* list = window.findChild<MemberPickerList*>("member_picker_list");
  if (!list || !list->isVisible()) return -1;
  auto* model = static_cast<MemberPickerListModel*>(list->model());
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->memberAt(row).id == memberId) return row;
  }
  return -1;
}

// Taps a member's row, or its trailing points button; false when the
// member is not listed.
inline bool tapMemberRow(QWidget& window, const std::string& memberId, bool pointsButton = false) {
  const int row = memberPickerRow(window, memberId);
  if (row < 0) return false;
  auto* list = window.findChild<MemberPickerList*>("member_picker_list");
  const QModelIndex index = list->model()->index(row, 0);
  list->scrollTo(index);
  const QRect rect = list->visualRect(index);
  const QPoint at = pointsButton ? MemberPickerRowDelegate::pointsButtonRect(rect).center()
                                 : QPoint(rect.left() + 60, rect.center().y());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  return true;
}

}  // namespace tamberlo::testing
