#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/async/future.hpp"

class QLabel;
class QLineEdit;

namespace tamberlo {

// What the add-member form hands back.
struct AddMemberInput {
  std::string name;   // trimmed, may be empty
  std::string phone;  // without white space and "-"
  int64_t points = 0;
};

// The form "เพิ่มสมาชิก": phone, optional name and starting points; checked
// only when "บันทึก" is pressed. Pops with an AddMemberInput.
class AddMemberDialog : public QWidget {
  Q_OBJECT

 public:
  explicit AddMemberDialog(QWidget* parent = nullptr);

  // Adds `delta` to the points field, never below 0.
  void adjust(int delta);
  void submit();

 private:
  QLineEdit* phone_;
  QLineEdit* name_;
  QLineEdit* points_;
  QLabel* phoneError_;
  QLabel* pointsError_;
};

// Pushes the form as a full page; none when it is left without saving.
Future<std::optional<AddMemberInput>> openAddMemberDialog(QWidget* context);

}  // namespace tamberlo
