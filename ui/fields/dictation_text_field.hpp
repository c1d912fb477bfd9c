#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace tamberlo {

// The keyboard a field asks the input method for.
enum class DictationKeyboard { text, decimalNumber, multiline };

// A text field set up for handwriting and dictation input: the input method
// is always enabled with the hints of the keyboard type, the text stays as
// typed (no substitutions), selection is interactive and the context menu
// is the platform's own. Multi-line fields edit in a QPlainTextEdit; a
// one-line field may be given its own editor (for example a
// CommittedDigitsField), which it then holds and configures.
class DictationTextField : public QWidget {
 public:
  explicit DictationTextField(DictationKeyboard keyboard, QWidget* parent = nullptr);
  DictationTextField(QLineEdit* editor, DictationKeyboard keyboard, QWidget* parent = nullptr);

  // The QLineEdit or QPlainTextEdit inside, for the caller's own settings
  // and signals.
  QWidget* editor() const { return editor_; }
  QString text() const;
  void setText(const QString& text);

 private:
  void hold(QWidget* editor, DictationKeyboard keyboard);

  QWidget* editor_ = nullptr;
};

}  // namespace tamberlo
