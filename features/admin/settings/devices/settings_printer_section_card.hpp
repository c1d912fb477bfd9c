#pragma once

#include <QFrame>
#include <functional>
#include <map>

#include "domain/models/devices/printer_device_config.hpp"
#include "services/print/escpos/printer_probe_result.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class PosChip;
class PosSpinner;
class Scheduler;

// What a printer card is built from once; the text fields belong to the caller.
struct PrinterSectionCardParts {
  QString title;
  QString subtitle;
  QString avatarTag;
  QString optionsHeading;               // empty: none
  QWidget* options = nullptr;           // shown under the header
  QWidget* bluetoothOptions = nullptr;  // shown under the Bluetooth fields
  QLineEdit* host = nullptr;
  QLineEdit* port = nullptr;
  QLineEdit* name = nullptr;
  QLineEdit* mac = nullptr;
  std::function<void(bool)> onEnabled;
  std::function<void(PrinterLinkType)> onLinkType;
  std::function<void()> onCheck;
  std::function<void()> onUsbSearch;
  std::function<void(const QString&)> onConnectionChange;  // may be empty
};

// What the card shows now; given again on every change of its owner.
struct PrinterSectionCardState {
  bool enabled = false;
  PrinterLinkType linkType = PrinterLinkType::lan;
  PrinterLinkStatus status = PrinterLinkStatus::unknown;
  QString statusText;
  bool busy = false;
  bool usbSearching = false;
};

// One printing device of this till: its switch, how it is connected, the
// connection fields, its options and the status of the last check.
class SettingsPrinterSectionCard : public QFrame {
  Q_OBJECT

 public:
  SettingsPrinterSectionCard(Scheduler& scheduler, PrinterSectionCardParts parts, QWidget* parent = nullptr);

  void present(const PrinterSectionCardState& state);

  QCheckBox* enabledSwitch() const { return switch_; }
  QPushButton* checkButton() const { return check_; }
  QLabel* statusText() const { return statusText_; }

 private:
  QWidget* buildHeader();
  QWidget* buildLinkChips();
  QWidget* buildLinkFields();
  QWidget* buildStatusBox();
  QWidget* fieldRow(QLineEdit* field, QLabel* label);

  PrinterSectionCardParts parts_;
  QCheckBox* switch_ = nullptr;
  std::map<PrinterLinkType, PosChip*> chips_;
  QLabel* nameLabel_ = nullptr;
  QLabel* macLabel_ = nullptr;
  QWidget* hostRow_ = nullptr;
  QWidget* portRow_ = nullptr;
  QWidget* nameRow_ = nullptr;
  QWidget* macRow_ = nullptr;
  QWidget* usbNote_ = nullptr;
  QPushButton* usbSearch_ = nullptr;
  PosSpinner* spinner_ = nullptr;
  QLabel* statusIcon_ = nullptr;
  QLabel* statusTitle_ = nullptr;
  QLabel* statusText_ = nullptr;
  QPushButton* check_ = nullptr;
  PrinterSectionCardState state_;
};

}  // namespace tamberlo
