/*
 * Wraps a one-line or multi-line editor in a widget with a single text interface. Both
 * constructors end in hold(), which sets the input method options, fills the wrapper with the
 * editor and routes focus to it. text() and setText() then pick the call that fits the editor's
 * real type.
 */
#include "ui/fields/dictation_text_field.hpp"

#include <QVBoxLayout>

namespace tamberlo {

namespace {

Qt::InputMethodHints hintsFor(DictationKeyboard keyboard) {
  switch (keyboard) {
    case DictationKeyboard::decimalNumber:
      return Qt::ImhFormattedNumbersOnly;
    case DictationKeyboard::multiline:
      return Qt::ImhMultiLine;
    case DictationKeyboard::text:
      break;
  }
  return Qt::ImhNone;
}

QWidget* newEditor(DictationKeyboard keyboard) {
  if (keyboard == DictationKeyboard::multiline) {
    auto* editor = new QPlainTextEdit;
    editor->setTextInteractionFlags(Qt::TextEditorInteraction);
    return editor;
  }
  return new QLineEdit;
}

}  // namespace

DictationTextField::DictationTextField(DictationKeyboard keyboard, QWidget* parent) : QWidget(parent) {
  hold(newEditor(keyboard), keyboard);
}

// `keyboard` sets only the hints here; the given editor stays one-line even for multiline.
DictationTextField::DictationTextField(QLineEdit* editor, DictationKeyboard keyboard, QWidget* parent)
    : QWidget(parent) {
  hold(editor, keyboard);
}

// Runs once per object, from a constructor; adding the editor to the layout makes this widget its
// parent and owner.
void DictationTextField::hold(QWidget* editor, DictationKeyboard keyboard) {
  editor_ = editor;
  editor_->setAttribute(Qt::WA_InputMethodEnabled, true);
  editor_->setInputMethodHints(hintsFor(keyboard));
  editor_->setContextMenuPolicy(Qt::DefaultContextMenu);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_);
  setFocusProxy(editor_);
}

QString DictationTextField::text() const {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(editor_)) return plain->toPlainText();
  // The cast holds because the constructors let in only a QPlainTextEdit or a QLineEdit.
  return static_cast<QLineEdit*>(editor_)->text();
}

void DictationTextField::setText(const QString& text) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(editor_)) {
    plain->setPlainText(text);
  } else {
    static_cast<QLineEdit*>(editor_)->setText(text);
  }
}

}  // namespace tamberlo
