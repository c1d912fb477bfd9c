#pragma once

#include <QWidget>
#include <chrono>
#include <functional>

#include "domain/models/devices/thai_id_card_reader_config.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "services/hardware/thai_id_card_reader_service.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamberlo {

class PosSpinner;

// The printers page's card for this device's Thai ID-card reader: its
// switch, name and USB id, the link check, the USB search and a test read.
class IdCardReaderSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kReaderCheckLimit{30};
  static constexpr std::chrono::seconds kTestReadLimit{75};

  struct Services {
    // The run's reader, made at its first use.
    std::function<ThaiIdCardReaderService&()> reader;
    Scheduler& scheduler;
    std::function<void(const QString& text)> notice;
    // Stores the page's settings, as a reader picked from the search does.
    std::function<void()> save;
  };

  IdCardReaderSection(Services services, ThaiIdCardReaderConfig reader, QWidget* parent = nullptr);

  // The reader as the card shows it, over USB.
  ThaiIdCardReaderConfig draft() const;
  Future<void> check();
  void scanUsb();
  void testRead();

  QLineEdit* nameField() const { return name_; }
  QLineEdit* idField() const { return id_; }
  QLabel* status() const { return status_; }

 private:
  void refresh();

  Services services_;
  ThaiIdCardReaderConfig reader_;
  bool scanning_ = false;
  bool checking_ = false;
  bool reading_ = false;
  QString statusText_ = "ยังไม่ได้ตรวจสอบ";

  QLineEdit* name_;
  QLineEdit* id_;
  QCheckBox* switch_ = nullptr;
  QLabel* icon_ = nullptr;
  PosSpinner* spinner_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* check_ = nullptr;
  QPushButton* scan_ = nullptr;
  QPushButton* read_ = nullptr;
};

}  // namespace tamberlo
