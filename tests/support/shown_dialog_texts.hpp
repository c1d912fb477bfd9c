#pragma once
// The words of the dialog card in view, as the user reads them: its title and
// its buttons from left to right.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include "ui/dialogs/pos_dialog_frame.hpp"

namespace tamberlo::testing {

struct ShownDialogTexts {
  QString title;
  QStringList buttons;
};

// Empty texts when no dialog card is in view.
inline ShownDialogTexts shownDialogTexts() {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* frame = qobject_cast<PosDialogFrame*>(widget);
    if (frame == nullptr || !frame->isVisible()) continue;
    ShownDialogTexts texts;
    if (auto* title = frame->findChild<QLabel*>("pos_dialog_title")) texts.title = title->text();
    for (QPushButton* button : frame->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
      texts.buttons << button->text();
    return texts;
  }
  return {};
}

}  // namespace tamberlo::testing
