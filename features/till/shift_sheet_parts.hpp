#pragma once

#include <QPushButton>
#include <QString>
#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "features/till/shift_close_figures.hpp"
#include "platform/async/scheduler.hpp"

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tamberlo {

class PosSpinner;

// The pieces the shift forms share.
namespace shift_sheet {

// The form's scrolling column: the form page gives a form all its height.
QVBoxLayout* scrollingColumn(QWidget* form);

// The two-line field "หมายเหตุ (ถ้ามี)".
QPlainTextEdit* noteField(const QString& objectName);

// The form's own header: a bold title and a close button.
QWidget* header(const QString& title, const QString& objectName, std::function<void()> onClose);

// `_SummaryCard`: one row per pair, the value bold on the right, a divider
// between rows.
QWidget* summaryCard(const std::vector<std::pair<std::string, std::string>>& rows);

QRgb toneColor(ShiftTone tone);
QLabel* toneLabel(const ShiftLine& line, int px, int weight);

// Pops the form's route with the result while it is on top.
void close(QWidget* form, std::any result = {});

}  // namespace shift_sheet

// A filled button that, while busy, is disabled and shows a small
// progress circle instead of its text.
class ShiftBusyButton : public QPushButton {
  Q_OBJECT

 public:
  ShiftBusyButton(Scheduler& scheduler, const QString& text, QWidget* parent = nullptr);

  void setLabel(const QString& text);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString label_;
  PosSpinner* spinner_;
  bool busy_ = false;
};

}  // namespace tamberlo
