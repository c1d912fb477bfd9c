#pragma once

#include <QWidget>
#include <functional>

#include "domain/models/devices/sticker_printer_config.hpp"
#include "features/admin/settings/devices/printer_devices.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/scheduler.hpp"

class QLabel;
class QLineEdit;

namespace tamberlo {

class PdfPrintDialog;
class SettingsPrinterSectionCard;
class StickerBluetoothOptions;
class StickerDirectOptions;

struct StickerPrinterSectionServices {
  TillSharedState& shared;
  PrinterDevices devices;
  Scheduler& scheduler;
  PdfPrintDialog& printDialog;
  std::function<void(const QString&)> notice;
};

// The label printer of this device: its connection card, the Bluetooth
// driver, how labels are sent, its check and a one-label test print.
class StickerPrinterSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kStickerCheckLimit{10};

  explicit StickerPrinterSection(StickerPrinterSectionServices services, QWidget* parent = nullptr);

  // The working copy with the four connection fields read in.
  StickerPrinterConfig draft() const;
  // The draft, or the direct printer's StateError when its commands cannot
  // print it.
  StickerPrinterConfig validatedDraft() const;
  void refresh();
  void checkSticker();
  void testPrint();

  SettingsPrinterSectionCard* card() const { return card_; }
  StickerDirectOptions* directOptions() const { return direct_; }
  StickerBluetoothOptions* bluetoothOptions() const { return bluetooth_; }
  QLineEdit* hostField() const { return host_; }
  QLabel* niimbotText() const { return niimbotText_; }

 private:
  QWidget* buildNiimbotPanel();
  void changed(StickerPrinterConfig next, const QString& statusText);
  bool isNiimbot() const;
  Future<std::string> printTestLabel(StickerPrinterConfig draft, std::vector<std::uint8_t> pdf);

  StickerPrinterSectionServices services_;
  StickerPrinterConfig sticker_;
  QLineEdit* host_ = nullptr;
  QLineEdit* port_ = nullptr;
  QLineEdit* deviceName_ = nullptr;
  QLineEdit* mac_ = nullptr;
  PrinterLinkStatus status_ = PrinterLinkStatus::unknown;
  QString statusText_ = "ยังไม่ได้ตรวจสอบ";
  bool checking_ = false;
  bool scanning_ = false;
  bool testPrinting_ = false;
  SettingsPrinterSectionCard* card_ = nullptr;
  StickerBluetoothOptions* bluetooth_ = nullptr;
  StickerDirectOptions* direct_ = nullptr;
  QLabel* niimbotLine_ = nullptr;
  QLabel* niimbotText_ = nullptr;
};

// The device part of a config re-read from its four connection fields:
// trimmed texts, the port when it reads as a whole number.
PrinterDeviceConfig readPrinterDevice(const PrinterDeviceConfig& device, const QLineEdit* host, const QLineEdit* port,
                                      const QLineEdit* name, const QLineEdit* mac);

}  // namespace tamberlo
