#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "platform/async/future.hpp"

class QPlainTextEdit;
class QPushButton;

namespace tamberlo {

class PosChip;

// The void's reason: one of four fixed reasons or a typed one. Closes with
// the trimmed reason; the confirm button waits for a reason that is not
// blank.
class CancelReasonDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::array<const char*, 4> kReasons{"ลูกค้าเปลี่ยนใจ", "คีย์ผิด / สินค้าผิด", "ชำระเงินไม่สำเร็จ", "ทดสอบระบบ"};

  explicit CancelReasonDialog(bool serviceBillWarning, QWidget* parent = nullptr);

  void chooseReason(size_t index);
  std::optional<size_t> selectedReason() const { return selected_; }
  QPlainTextEdit* reasonField() const { return reason_; }
  QPushButton* confirmButton() const { return confirm_; }
  std::string reason() const;
  // The frame's confirm button, enabled while the reason is not blank.
  void useConfirmButton(QPushButton* button);

 private:
  void onTyped();

  std::array<PosChip*, 4> chips_{};
  QPlainTextEdit* reason_ = nullptr;
  QPushButton* confirm_ = nullptr;
  std::optional<size_t> selected_;
  bool choosing_ = false;
};

// Opens the dialog; none when it was dismissed.
Future<std::optional<std::string>> askCancelReason(QWidget* context, bool serviceBillWarning);

}  // namespace tamberlo
