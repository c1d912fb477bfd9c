#pragma once

#include <QWidget>
#include <functional>
#include <optional>

namespace tamberlo {

class PosAppBarIconButton;

// The app bar's back arrow. Without a callback it asks the nearest navigator
// to pop the page if the page allows it, so the keyboard back guard can turn
// the first press into closing the soft keyboard.
class PosBackButton : public QWidget {
  Q_OBJECT

 public:
  explicit PosBackButton(std::function<void()> onPressed = {}, std::optional<QString> tooltip = std::nullopt,
                         bool padded = false, QWidget* parent = nullptr);

  PosAppBarIconButton* button() const { return button_; }
  QSize sizeHint() const override;

 private:
  void goBack();

  std::function<void()> onPressed_;
  PosAppBarIconButton* button_;
  bool padded_;
};

}  // namespace tamberlo
