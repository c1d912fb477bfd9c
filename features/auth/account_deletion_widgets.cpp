/*
 * Builds the small widgets and the yes/no dialog used by the account deletion screens. Callers
 * place the returned widgets in a layout, which gives them their parent.
 */
#include "features/auth/account_deletion_widgets.hpp"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>

#include "ui/dialogs/pos_dialog_frame.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo::account_deletion_widgets {

QLabel* line(const QString& text, int size, int weight) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::thai(QColor::fromRgba(pos_colors::kInk), size, weight).applyTo(label);
  return label;
}

QLabel* title(const QString& text) { return line(text, 18, 800); }

QWidget* divider() {
  auto* rule = new QFrame;
  rule->setFixedHeight(1);
  setPosBoxLook(rule, posPanelLook(pos_colors::kLine, 0));
  return rule;
}

QWidget* progressBar() {
  auto* bar = new QProgressBar;
  // An empty range makes Qt show a busy bar with no percentage, for work of unknown length.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  return bar;
}

// The accessible name is updated before the event goes out, so a screen reader that reacts to it
// reads the new text.
void announce(QLabel* label) {
  label->setAccessibleName(label->text());
  QAccessibleEvent event(label, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

// Nested layouts are emptied before their item is deleted, since deleting a layout does not delete
// the widgets it arranges. Widgets go through deleteLater(), so a handler of one of them may call
// this.
void clear(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    if (QLayout* inner = item->layout()) clear(inner);
    delete item;
  }
}

Future<bool> confirm(QWidget* context, const QString& heading, const QString& text) {
  return showFormDialog<bool>(context,
                              [heading, text] {
                                auto* body = line(text);
                                auto* frame = new PosDialogFrame(heading, body);
                                frame->setObjectName("account_deletion_confirm_dialog");
                                frame->setMaximumWidth(360);
                                frame->addButton("กลับ", [] { return false; })->setObjectName("confirm_no");
                                frame->addButton("ยืนยัน", [] { return true; })->setObjectName("confirm_yes");
                                return frame;
                              })
      .then([](const std::optional<bool>& yes) { return yes.value_or(false); });
}

}  // namespace tamberlo::account_deletion_widgets
