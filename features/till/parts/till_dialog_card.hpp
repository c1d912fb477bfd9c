#pragma once

#include <QWidget>

namespace tamberlo {

// The white rounded card of the till's own dialogs, as wide as `maxWidth`
// allows. Dismissing pops the card's route when it is on top.
class TillDialogCard : public QWidget {
  Q_OBJECT

 public:
  explicit TillDialogCard(int maxWidth, QWidget* parent = nullptr);

  void dismiss();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int maxWidth_;
};

}  // namespace tamberlo
