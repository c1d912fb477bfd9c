#pragma once

#include <QFrame>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace tamberlo {

// The member sign-up link as a QR code, with a close button. The card only
// calls `onClose`; whoever shows it takes it away.
class MemberJoinQrCard : public QFrame {
  Q_OBJECT

 public:
  static constexpr const char* kCloseText = "ปิด QR สมัครสมาชิก";

  MemberJoinQrCard(const std::string& link, std::function<void()> onClose, QWidget* parent = nullptr);

  QPushButton* closeButton() const { return close_; }
  QLabel* codeLabel() const { return code_; }
  // The height the content needs at that width without scrolling.
  int naturalHeight(int width) const;

 private:
  QWidget* content_;
  QLabel* code_;
  QPushButton* close_;
};

}  // namespace tamberlo
