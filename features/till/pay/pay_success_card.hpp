#pragma once

#include <QScrollArea>
#include <functional>
#include <optional>
#include <string>

class QPushButton;

namespace tamberlo {

// The card over the finished sale: its receipt number and change as stored,
// and "ลูกค้าถัดไป", the way out.
class PaySuccessCard : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 420;

  PaySuccessCard(const std::optional<std::string>& receiptNo, std::optional<double> change,
                 std::function<void()> onNext, QWidget* parent = nullptr);

  // Centred in `area`, margin 12, at most 420 wide.
  void place(const QRect& area);
  void focusNext();
  QPushButton* nextButton() const { return next_; }

 private:
  QWidget* card_;
  QPushButton* next_;
};

}  // namespace tamberlo
