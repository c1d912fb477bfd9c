#pragma once

#include <QToolButton>
#include <functional>
#include <string>

namespace tamberlo {

// The camera-scan button at the end of a back-office search field: a tap
// opens the camera scanner and a code that is not blank goes to `onCode`,
// trimmed, while the button is still there. Taps while a scan is open are
// ignored.
class BarcodeSearchButton : public QToolButton {
  Q_OBJECT

 public:
  explicit BarcodeSearchButton(std::function<void(const std::string& code)> onCode, QWidget* parent = nullptr);

  bool scanning() const { return scanning_; }

 private:
  void scan();

  std::function<void(const std::string&)> onCode_;
  bool scanning_ = false;
};

}  // namespace tamberlo
