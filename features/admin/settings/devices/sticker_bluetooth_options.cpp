/*
 * Lets the user choose the label printer's Bluetooth driver, then a device and, for BLE, the
 * characteristic to write to. present() is the one place that stores the config and repaints the
 * controls. A click starts an action through run(), which admits one at a time and turns errors
 * into notices. Results leave through onChange as a changed copy of the config, so the widget
 * shows them only once the owner calls present() with it. Actions may finish after the widget is
 * destroyed, so their callbacks hold a QPointer and check it first.
 */
#include "features/admin/settings/devices/sticker_bluetooth_options.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "services/print/stickers/bluetooth_sticker_printer.hpp"
#include "services/print/stickers/niimbot_sticker_printer.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

// The config with another device and no BLE endpoint chosen.
StickerPrinterConfig withBluetoothDevice(const StickerPrinterConfig& config, std::string name, std::string address) {
  PrinterDeviceConfig device = config.device;
  device.deviceName = std::move(name);
  device.macAddress = std::move(address);
  // The UUIDs and the write mode belong to the device they were found on, so another device starts
  // with none. With an empty characteristic, present() also hides the line that shows the
  // endpoint.
  return config.copyWith(
      {.device = device, .bleServiceUuid = "", .bleCharacteristicUuid = "", .bleWriteWithoutResponse = false});
}

// The value is copied into the click handler and becomes the page's result. Callers pass exactly
// the type the selection page is opened with, a BluetoothStickerDevice or a
// BluetoothStickerEndpoint.
QPushButton* pickerRow(QWidget* page, const QString& text, std::any value) {
  auto* row = makePosButton(PosButtonKind::text, text);
  QObject::connect(row, &QPushButton::clicked, row, [page, value] {
    if (PosNavigator* navigator = PosNavigator::of(page)) navigator->pop(value);
  });
  return row;
}

}  // namespace

// Builds both halves at once, and present() later shows just one of them. Adding niimbotPanel to
// the layout makes it a child of this widget. The scan button and the two info labels start blank
// and get their text from present().
StickerBluetoothOptions::StickerBluetoothOptions(StickerBluetoothServices services, QWidget* niimbotPanel,
                                                 QWidget* parent)
    : QWidget(parent), services_(std::move(services)), niimbotPanel_(niimbotPanel) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(style::label("รูปแบบบลูทูธ", 14, pos_colors::kInk, 700));
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(chips, 8, 8);
  const std::pair<StickerBluetoothDriver, const char*> drivers[] = {
      {StickerBluetoothDriver::niimbot, "Classic (SPP) · NIIMBOT"},
      {StickerBluetoothDriver::serial, "Classic (SPP) · ทั่วไป"},
      {StickerBluetoothDriver::ble, "BLE · ทั่วไป"}};
  for (const auto& [driver, text] : drivers) {
    auto* chip = new PosChip(text);
    chip->setCheckable(true);
    chip->setObjectName(QString("sticker_bluetooth_") + toName(driver));
    connect(chip, &PosChip::clicked, this, [this, driver = driver] {
      // A checkable chip flips its own mark when clicked. Repainting from the stored config first
      // puts the marks back on the current driver, so the new one is marked only when the owner
      // presents a config that has it.
      present(config_, ownerBusy_);
      if (usable()) run([this, driver] { return changeDriver(driver); });
    });
    drivers_[driver] = chip;
    wrap->addWidget(chip);
  }
  layout->addWidget(chips);
  layout->addWidget(niimbotPanel_);
  genericPart_ = new QWidget;
  auto* generic = new QVBoxLayout(genericPart_);
  generic->setContentsMargins(0, 0, 0, 0);
  scan_ = makePosButton(PosButtonKind::outlined, "");
  scan_->setObjectName("sticker_bluetooth_scan");
  settings_ = makePosButton(PosButtonKind::outlined, "ตั้งค่าบลูทูธ Android");
  settings_->setObjectName("sticker_bluetooth_settings");
  endpoints_ = makePosButton(PosButtonKind::outlined, "ค้นหาช่องส่งข้อมูล BLE");
  endpoints_->setObjectName("sticker_ble_endpoints");
  connect(scan_, &QPushButton::clicked, this, [this] { run([this] { return scanDevices(); }); });
  // Opening the settings also goes through run(), so a failure there ends up as a notice like that
  // of a search.
  connect(settings_, &QPushButton::clicked, this,
          [this] { run([this] { return services_.bluetooth.openSettings(); }); });
  connect(endpoints_, &QPushButton::clicked, this, [this] { run([this] { return findEndpoints(); }); });
  endpoint_ = style::label("", 12, pos_colors::kInk);
  endpoint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  hint_ = style::label("", 12, pos_colors::kSlate);
  for (QWidget* widget : std::initializer_list<QWidget*>{scan_, settings_, endpoints_, endpoint_, hint_}) {
    generic->addWidget(widget);
  }
  layout->addWidget(genericPart_);
}

// The printer must be switched on, and neither this widget nor its owner may have work under way.
bool StickerBluetoothOptions::usable() const { return config_.device.enabled && !busy_ && !ownerBusy_; }

bool StickerBluetoothOptions::bluetoothAvailable() const { return services_.bluetooth.isAndroid(); }

// Safe to call again with the stored config, as the driver chips do, because it only paints and
// never calls onChange. run() does not repaint by itself, so a change of busy_ becomes visible at
// the next call.
void StickerBluetoothOptions::present(const StickerPrinterConfig& config, bool ownerBusy) {
  config_ = config;
  ownerBusy_ = ownerBusy;
  const StickerBluetoothDriver driver = config.bluetoothDriver;
  for (const auto& [each, chip] : drivers_) {
    chip->setChecked(each == driver);
    // The chips need only usable(), not Android, so the driver can be chosen on other platforms
    // while searching stays disabled there.
    chip->setEnabled(usable());
  }
  const bool niimbot = driver == StickerBluetoothDriver::niimbot;
  const bool ble = driver == StickerBluetoothDriver::ble;
  const bool available = bluetoothAvailable();
  niimbotPanel_->setVisible(niimbot);
  genericPart_->setVisible(!niimbot);
  // The busy text wins over the driver's own text. Otherwise BLE offers a search for devices, and
  // the serial driver a choice among paired ones.
  scan_->setText(busy_ ? "กำลังค้นหา…" : ble ? "ค้นหา Bluetooth BLE" : "เลือกเครื่องที่จับคู่ไว้");
  scan_->setEnabled(usable() && available);
  settings_->setEnabled(usable() && available);
  endpoints_->setVisible(ble);
  // Endpoints are read from a particular device, so one with an address must have been picked
  // first.
  endpoints_->setEnabled(usable() && available && !isBlank(config.device.macAddress));
  endpoint_->setVisible(ble && !config.bleCharacteristicUuid.empty());
  endpoint_->setText(qs("ช่อง BLE ที่เลือก: " + config.bleCharacteristicUuid + "\nService: " + config.bleServiceUuid +
                        "\n" + (config.bleWriteWithoutResponse ? "Write without response" : "Write")));
  // The platform limit comes before the driver's instructions, since those steps can't be followed
  // off Android.
  if (!available) {
    hint_->setText("บลูทูธพิมพ์ตรงผ่านแอป APK บน Android เท่านั้น");
  } else if (ble) {
    hint_->setText(
        "ค้นหาเครื่อง → เลือกช่องส่ง BLE ตามคู่มือ → เลือกคำสั่งพิมพ์ด้านล่าง → ทดสอบ 1 ป้าย → บันทึก\nรองรับช่อง BLE "
        "ที่รับคำสั่งพิมพ์โดยตรง รุ่นที่ต้องจับมือหรือเข้ารหัสต้องใช้ SDK ผู้ผลิต");
  } else {
    hint_->setText(
        "จับคู่ในตั้งค่าบลูทูธ Android → เลือกเครื่อง → เลือกคำสั่งพิมพ์ด้านล่าง → ทดสอบ 1 ป้าย → บันทึก\nใช้กับเครื่องที่รับคำสั่งผ่าน "
        "SPP รุ่นที่ใช้คำสั่งเฉพาะต้องเพิ่มไดรเวอร์ของผู้ผลิต");
  }
}

// Runs one action at a time; a call made while this widget or the owner is busy is dropped, not
// queued. busy_ is set before the action starts, so a click during a search or an open selection
// page can't begin a second one.
void StickerBluetoothOptions::run(std::function<Future<void>()> action) {
  if (busy_ || ownerBusy_) return;
  busy_ = true;
  services_.onBusyChange(true);
  QPointer<StickerBluetoothOptions> self(this);
  Future<void> running;
  try {
    running = action();
  } catch (...) {
    // An exception thrown before a future exists becomes a failed future. It then takes the same
    // path as a later failure, and busy_ is cleared in both cases.
    running = Future<void>::error(std::current_exception());
  }
  running.onComplete([self](const Future<void>& done) {
    if (!self) return;
    try {
      // get() rethrows the action's error, and its message is shown as the notice.
      done.get();
    } catch (const std::exception& e) {
      self->services_.notice(qs(e.what()));
    }
    // Cleared before the owner is told, so a present() made from onBusyChange already finds the
    // controls usable. A present() made from onChange comes earlier, while the action is still
    // running, and finds them disabled.
    self->busy_ = false;
    self->services_.onBusyChange(false);
  });
}

// Closes the old connection first, then sends a config with the new driver and no device or
// endpoint, since those were chosen for the old driver. Choosing the current driver again does
// nothing, which keeps the picked device.
Future<void> StickerBluetoothOptions::changeDriver(StickerBluetoothDriver driver) {
  if (driver == config_.bluetoothDriver) return Future<void>::done();
  const bool fromNiimbot = config_.device.linkType == PrinterLinkType::bluetooth &&
                           config_.bluetoothDriver == StickerBluetoothDriver::niimbot;
  // Three cases: an active NIIMBOT Bluetooth link is closed by its own service; otherwise the
  // generic Bluetooth service disconnects where the platform has it; elsewhere there is nothing to
  // close. A NIIMBOT driver with a USB link therefore falls to the second or third case.
  Future<void> dropped = fromNiimbot            ? services_.niimbot.disconnect()
                         : bluetoothAvailable() ? services_.bluetooth.disconnect()
                                                : Future<void>::done();
  QPointer<StickerBluetoothOptions> self(this);
  return dropped.then([self, driver] {
    if (!self) return;
    // Uses the config held when the disconnect is done, not the one from the click, so anything
    // presented in between is kept.
    self->services_.onChange(withBluetoothDevice(self->config_, "", "").copyWith({.bluetoothDriver = driver}));
  });
}

// Works in three linked steps: fetch the devices for the driver, let the user pick one on a page,
// send the changed config. The driver is noted at the start so that the empty-list notice matches
// the search that was made. An empty optional from any step means no change.
Future<void> StickerBluetoothOptions::scanDevices() {
  const StickerBluetoothDriver driver = config_.bluetoothDriver;
  QPointer<StickerBluetoothOptions> self(this);
  return services_.bluetooth.devices(driver)
      .then([self, driver](
                const std::vector<BluetoothStickerDevice>& devices) -> Future<std::optional<BluetoothStickerDevice>> {
        if (!self) return Future<std::optional<BluetoothStickerDevice>>::value(std::nullopt);
        // Nothing found ends with a notice instead of an empty page. BLE asks for the printer to
        // be on and visible, the serial driver for it to be paired first.
        if (devices.empty()) {
          self->services_.notice(driver == StickerBluetoothDriver::ble
                                     ? "ไม่พบ BLE · เปิดเครื่องพิมพ์และบลูทูธ ปิดการเชื่อมต่อจากแอปอื่น · Android รุ่นเก่าให้เปิดตำแหน่งด้วย"
                                     : "ไม่พบเครื่องที่จับคู่ไว้ · เปิดตั้งค่าบลูทูธ Android จับคู่เครื่องพิมพ์ แล้วกดค้นหาอีกครั้ง");
          return Future<std::optional<BluetoothStickerDevice>>::value(std::nullopt);
        }
        // The returned future completes with the page's result, so run() stays busy while the page
        // is open. The list is copied into the builder because the parameter is just a reference.
        return showPosSelectionPage<BluetoothStickerDevice>(self, "เลือกเครื่องพิมพ์บลูทูธ", [devices](QWidget* page) {
          auto* list = new QWidget;
          auto* layout = new QVBoxLayout(list);
          for (const auto& device : devices) {
            layout->addWidget(pickerRow(page, qs(device.name + "\n" + device.address), device));
          }
          layout->addStretch(1);
          return list;
        });
      })
      .then([self](const std::optional<BluetoothStickerDevice>& picked) {
        if (!self || !picked) return;
        // Also clears the BLE endpoint, even if the same device is picked again, so the endpoint
        // has to be chosen after the device.
        self->services_.onChange(withBluetoothDevice(self->config_, picked->name, picked->address));
      });
}

// Same three steps as scanDevices(), but for the writable endpoints of the device in the stored
// config. The device itself stays unchanged.
Future<void> StickerBluetoothOptions::findEndpoints() {
  QPointer<StickerBluetoothOptions> self(this);
  return services_.bluetooth.endpoints(config_)
      .then([self](const std::vector<BluetoothStickerEndpoint>& endpoints)
                -> Future<std::optional<BluetoothStickerEndpoint>> {
        if (!self) return Future<std::optional<BluetoothStickerEndpoint>>::value(std::nullopt);
        if (endpoints.empty()) {
          self->services_.notice("ไม่พบช่อง BLE ที่เขียนได้ · รุ่นนี้อาจต้องใช้แอปหรือ SDK ของผู้ผลิต");
          return Future<std::optional<BluetoothStickerEndpoint>>::value(std::nullopt);
        }
        return showPosSelectionPage<BluetoothStickerEndpoint>(
            self, "เลือกช่องส่งข้อมูล BLE ตามคู่มือเครื่อง", [endpoints](QWidget* page) {
              auto* list = new QWidget;
              auto* layout = new QVBoxLayout(list);
              layout->addWidget(style::label("เลือก UUID และวิธี Write ให้ตรงกับคู่มือผู้ผลิต · การเขียนได้ไม่ได้ยืนยันว่าช่องนี้รับคำสั่งพิมพ์",
                                             13, pos_colors::kSlate));
              for (const auto& endpoint : endpoints) {
                const std::string title = endpoint.withoutResponse ? "Write without response" : "Write";
                layout->addWidget(pickerRow(
                    page, qs(title + "\nService: " + endpoint.service + "\nCharacteristic: " + endpoint.characteristic),
                    endpoint));
              }
              layout->addStretch(1);
              return list;
            });
      })
      .then([self](const std::optional<BluetoothStickerEndpoint>& picked) {
        if (!self || !picked) return;
        // The service, the characteristic and the write mode describe one endpoint, so they are
        // replaced together and never mixed with those of an earlier pick.
        self->services_.onChange(self->config_.copyWith({.bleServiceUuid = picked->service,
                                                         .bleCharacteristicUuid = picked->characteristic,
                                                         .bleWriteWithoutResponse = picked->withoutResponse}));
      });
}

}  // namespace tamberlo
