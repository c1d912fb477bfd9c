#pragma once

#include <QWidget>
#include <any>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tamberlo {

// The white rounded dialog card: a title, the content and a row of text
// buttons at the end. Buttons close the dialog's route with a value.
class PosDialogFrame : public QWidget {
  Q_OBJECT

 public:
  PosDialogFrame(const QString& title, QWidget* content, QWidget* parent = nullptr);

  // For a title that follows the content (a count).
  void setTitle(const QString& title);

  // A button that closes the dialog with what `result` returns (empty: none).
  QPushButton* addButton(const QString& text, std::function<std::any()> result = {});
  // Closes the dialog's route with a value.
  void close(std::any result = {});

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* title_;
  QHBoxLayout* buttons_;
};

}  // namespace tamberlo
