/*
 * Builds an editor page's form from top to bottom. recordFormColumn() wraps the page body in a
 * scroll area and hands out the inner layout, the field helpers append to that layout, and
 * endRecordForm() closes it with the error line, the save button and a stretch. The order of calls
 * is the order on screen, so a field added after the end would land below the save button.
 */
#include "features/admin/contacts/record_form.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/controls/pos_buttons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

QLabel* formText(const QString& text, int weight, QRgb color) {
  auto* label = new PosWrappedLabel(text);
  PosTheme::thai(pos_colors::color(color), 13, weight).applyTo(label);
  return label;
}

}  // namespace

QVBoxLayout* recordFormColumn(QWidget* body) {
  auto* outer = new QVBoxLayout(body);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  // The scroll area resizes formBox with itself, so the fields fill the page instead of staying at
  // their size hint.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* formBox = new QWidget;
  auto* form = new QVBoxLayout(formBox);
  form->setContentsMargins(16, 16, 16, 24);
  form->setSpacing(6);
  scroll->setWidget(formBox);
  outer->addWidget(scroll);
  return form;
}

QLabel* addRecordFormLabel(QVBoxLayout* form, const QString& text) {
  QLabel* label = formText(text, 600, pos_colors::kSlate);
  form->addWidget(label);
  return label;
}

QLineEdit* addRecordField(QVBoxLayout* form, const char* key, const QString& label, const QString& placeholder) {
  form->addSpacing(4);
  addRecordFormLabel(form, label);
  auto* edit = new QLineEdit;
  edit->setObjectName(key);
  edit->setPlaceholderText(placeholder);
  edit->setMinimumHeight(44);
  edit->setFont(PosTheme::thai(std::nullopt, 15).font());
  form->addWidget(edit);
  return edit;
}

QLabel* endRecordForm(QVBoxLayout* form, const char* errorKey, int errorWeight, const char* saveKey,
                      const std::function<void()>& save) {
  QLabel* error = formText("", errorWeight, pos_colors::kError);
  error->setObjectName(errorKey);
  // While hidden the line takes no room; the page sets its text and shows it when a save is
  // refused.
  error->hide();
  form->addWidget(error);
  auto* saveButton = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton->setObjectName(saveKey);
  saveButton->setMinimumHeight(48);
  // The button is also the connection's context, so whatever `save` captures must live as long as
  // the button can be clicked.
  QObject::connect(saveButton, &QPushButton::clicked, saveButton, save);
  form->addSpacing(8);
  form->addWidget(saveButton);
  form->addStretch();
  return error;
}

}  // namespace tamberlo
