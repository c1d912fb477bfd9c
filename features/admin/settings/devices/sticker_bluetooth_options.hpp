/*
 * Declares the Bluetooth section of the label printer settings and the services its owner
 * supplies; the config comes in through present() and goes out through onChange.
 */
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "domain/models/devices/sticker_printer_config.hpp"
#include "platform/async/future.hpp"

class QLabel;
class QPushButton;

namespace tamberlo {

class BluetoothStickerPrinter;
class NiimbotStickerPrinter;
class PosChip;

// The two printers are held by reference and must outlive the widget. All three callbacks must be
// set, because they are called without a check.
struct StickerBluetoothServices {
  BluetoothStickerPrinter& bluetooth;
  NiimbotStickerPrinter& niimbot;
  std::function<void(StickerPrinterConfig)> onChange;
  std::function<void(bool)> onBusyChange;
  std::function<void(const QString&)> notice;
};

// The Bluetooth driver of the label printer, its search and, for BLE, the
// write endpoint; the NIIMBOT driver shows the owner's panel instead.
class StickerBluetoothOptions : public QWidget {
  Q_OBJECT

 public:
  StickerBluetoothOptions(StickerBluetoothServices services, QWidget* niimbotPanel, QWidget* parent = nullptr);

  void present(const StickerPrinterConfig& config, bool ownerBusy);

  QLabel* hint() const { return hint_; }

 private:
  bool usable() const;
  bool bluetoothAvailable() const;
  void run(std::function<Future<void>()> action);
  Future<void> changeDriver(StickerBluetoothDriver driver);
  Future<void> scanDevices();
  Future<void> findEndpoints();

  StickerBluetoothServices services_;
  QWidget* niimbotPanel_;
  // The config last given to present(); the widget's own changes arrive here only when the owner
  // presents them.
  StickerPrinterConfig config_;
  bool ownerBusy_ = false;
  // Set by run() while its action is under way, whereas ownerBusy_ reports the owner's work.
  bool busy_ = false;
  std::map<StickerBluetoothDriver, PosChip*> drivers_;
  QWidget* genericPart_ = nullptr;
  QPushButton* scan_ = nullptr;
  QPushButton* settings_ = nullptr;
  QPushButton* endpoints_ = nullptr;
  QLabel* endpoint_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace tamberlo
