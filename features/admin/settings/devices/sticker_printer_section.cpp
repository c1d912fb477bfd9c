/*
 * Edits and tries out this device's label printer settings. sticker_ is a working copy taken from
 * the shop settings at construction; switches and option panels change it, while host, port, name
 * and MAC live in the text fields until draft() merges them in. Changes end in refresh(), which
 * presents the state to the card and both panels. checkSticker() and testPrint() work on a draft,
 * so unsaved settings can be tried, and their flags together with the Bluetooth scan's make up the
 * busy state.
 */
#include "features/admin/settings/devices/sticker_printer_section.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/shell_errors.hpp"
#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "features/admin/settings/devices/settings_printer_section_card.hpp"
#include "features/admin/settings/devices/sticker_bluetooth_options.hpp"
#include "features/admin/settings/devices/sticker_direct_options.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"
#include "services/print/price_tags/price_tag_pdf.hpp"
#include "services/print/stickers/direct_sticker_printer.hpp"
#include "services/print/stickers/niimbot_sticker_printer.hpp"
#include "services/print/stickers/sticker_command_encoder.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

// The one label a test print sends.
Product stickerTestProduct() {
  // Used for each kind of printer, although the id names just one.
  Product product;
  product.id = "niimbot_test";
  product.name = "ทดสอบป้ายสินค้า";
  product.price = 99;
  product.barcodes = {"8850000000008"};
  product.unit = "ชิ้น";
  return product;
}

QLineEdit* stickerField(const QString& objectName, const std::string& text) {
  auto* field = new QLineEdit(qs(text));
  field->setObjectName(objectName);
  return field;
}

}  // namespace

// Starts from a copy, so what has no field, such as enabled and linkType, is kept. The port
// changes when the trimmed text is a whole number that fits an int: " 9100 " gives 9100, while
// "91a" or an empty field keeps the previous port.
PrinterDeviceConfig readPrinterDevice(const PrinterDeviceConfig& device, const QLineEdit* host, const QLineEdit* port,
                                      const QLineEdit* name, const QLineEdit* mac) {
  PrinterDeviceConfig next = device;
  next.host = host->text().trimmed().toStdString();
  bool whole = false;
  const int typed = port->text().trimmed().toInt(&whole);
  if (whole) next.port = typed;
  next.deviceName = name->text().trimmed().toStdString();
  next.macAddress = mac->text().trimmed().toStdString();
  return next;
}

// sticker_ is read through services_, which the class declares first and so initialises first; the
// parameter has been moved from by then. Several callbacks below lead to refresh(), which uses
// card_, bluetooth_ and direct_, so none of them may run before the constructor has made all
// three.
StickerPrinterSection::StickerPrinterSection(StickerPrinterSectionServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      sticker_(services_.shared.shopSettingsProvider.value().stickerPrinter) {
  host_ = stickerField("stickerHost", sticker_.device.host);
  port_ = stickerField("stickerPort", std::to_string(sticker_.device.port));
  deviceName_ = stickerField("stickerDeviceName", sticker_.device.deviceName);
  mac_ = stickerField("stickerMac", sticker_.device.macAddress);
  bluetooth_ = new StickerBluetoothOptions({.bluetooth = services_.devices.bluetoothStickers(),
                                            .niimbot = services_.devices.niimbotStickers(),
                                            .onChange =
                                                [this](StickerPrinterConfig next) {
                                                  // The fields must follow the new device before
                                                  // changed() runs. draft() lets field text win over
                                                  // sticker_.device, so an old name or MAC left here
                                                  // would replace the one just chosen.
                                                  deviceName_->setText(qs(next.device.deviceName));
                                                  mac_->setText(qs(next.device.macAddress));
                                                  changed(std::move(next), "เปลี่ยนค่าบลูทูธแล้ว · เช็คและทดสอบพิมพ์ก่อนบันทึก");
                                                },
                                            .onBusyChange =
                                                [this](bool busy) {
                                                  scanning_ = busy;
                                                  refresh();
                                                },
                                            .notice = services_.notice},
                                           buildNiimbotPanel());
  card_ = new SettingsPrinterSectionCard(services_.scheduler,
                                         {.title = "เครื่องพิมพ์สติ๊กเกอร์",
                                          .subtitle = "ป้ายราคา / บาร์โค้ด · ของเครื่องนี้",
                                          .avatarTag = "ป้าย",
                                          .bluetoothOptions = bluetooth_,
                                          .host = host_,
                                          .port = port_,
                                          .name = deviceName_,
                                          .mac = mac_,
                                          .onEnabled =
                                              [this](bool on) {
                                                // Changes a copy of the device part and puts it back
                                                // through copyWith, leaving the rest of the config
                                                // as it was. Text typed in the fields is not stored
                                                // here; refresh() merges it again through draft().
                                                PrinterDeviceConfig device = sticker_.device;
                                                device.enabled = on;
                                                sticker_ = sticker_.copyWith({.device = device});
                                                refresh();
                                              },
                                          .onLinkType =
                                              [this](PrinterLinkType type) {
                                                PrinterDeviceConfig device = sticker_.device;
                                                device.linkType = type;
                                                sticker_ = sticker_.copyWith({.device = device});
                                                refresh();
                                              },
                                          .onCheck = [this] { checkSticker(); },
                                          .onUsbSearch = [this] { services_.notice("อุปกรณ์นี้ไม่รองรับค้นหา USB"); },
                                          .onConnectionChange =
                                              [this](const QString&) {
                                                // An earlier check result says nothing about the new
                                                // address, so it is dropped rather than left
                                                // showing.
                                                status_ = PrinterLinkStatus::unknown;
                                                statusText_ = "เปลี่ยนการเชื่อมต่อแล้ว · เช็คและทดสอบพิมพ์อีกครั้ง";
                                                refresh();
                                              }});
  direct_ = new StickerDirectOptions(
      [this](StickerPrinterConfig next) { changed(std::move(next), "เปลี่ยนค่าพิมพ์แล้ว · ทดสอบพิมพ์ก่อนใช้งาน"); },
      [this] { testPrint(); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(card_);
  layout->addWidget(direct_);
  refresh();
}

// Must run before the first refresh(), which shows or hides niimbotLine_. It is called while the
// constructor builds bluetooth_, so that holds.
QWidget* StickerPrinterSection::buildNiimbotPanel() {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  // No NIIMBOT search or test button: Bluetooth printing is Android's only.
  niimbotLine_ = style::label("เปิดสวิตช์เครื่องพิมพ์สติกเกอร์ก่อนทดสอบพิมพ์", 12, pos_colors::kSlate);
  niimbotText_ =
      style::label("Bluetooth Classic (SPP) · NIIMBOT เชื่อมผ่านแอป APK บน Android เท่านั้น · รองรับ B1, B21, B21S, B3S", 12,
                   pos_colors::kSlate);
  niimbotText_->setObjectName("stickerNiimbotText");
  layout->addWidget(niimbotLine_);
  layout->addWidget(niimbotText_);
  return panel;
}

// Both parts count: the NIIMBOT driver can stay selected in the config while the link is USB or
// network, and then the ordinary paths apply. Neither value has a text field, so sticker_ is as
// current here as a draft.
bool StickerPrinterSection::isNiimbot() const {
  return sticker_.device.linkType == PrinterLinkType::bluetooth &&
         sticker_.bluetoothDriver == StickerBluetoothDriver::niimbot;
}

StickerPrinterConfig StickerPrinterSection::draft() const {
  return sticker_.copyWith({.device = readPrinterDevice(sticker_.device, host_, port_, deviceName_, mac_)});
}

// Throws when the encoder rejects the config. The system dialog and the NIIMBOT driver do not go
// through these printer commands, so for them the draft is returned unchecked.
StickerPrinterConfig StickerPrinterSection::validatedDraft() const {
  StickerPrinterConfig config = draft();
  if (config.language != StickerPrinterLanguage::system && !isNiimbot()) StickerCommandEncoder::validate(config);
  return config;
}

// Takes a whole replacement config and resets the link status, since the last check was made with
// other settings. The text tells the user what to try again.
void StickerPrinterSection::changed(StickerPrinterConfig next, const QString& statusText) {
  sticker_ = std::move(next);
  status_ = PrinterLinkStatus::unknown;
  statusText_ = statusText;
  refresh();
}

void StickerPrinterSection::refresh() {
  // One flag for three kinds of work, so the card and both panels are told they are busy together,
  // whichever of them started it.
  const bool busy = checking_ || scanning_ || testPrinting_;
  card_->present({.enabled = sticker_.device.enabled,
                  .linkType = sticker_.device.linkType,
                  .status = status_,
                  .statusText = statusText_,
                  .busy = busy,
                  .usbSearching = false});
  // The panels get the draft rather than sticker_, so they see text typed into the fields but not
  // yet stored.
  const StickerPrinterConfig current = draft();
  bluetooth_->present(current, busy);
  // The line asks the user to turn the printer on, so it goes away once the switch is on.
  niimbotLine_->setVisible(!sticker_.device.enabled);
  // The language and media options do not apply to the NIIMBOT driver, which prints by its own
  // path in printTestLabel().
  direct_->setVisible(!isNiimbot());
  direct_->present(current, busy, services_.devices.directStickers().supported(sticker_.device.linkType));
}

void StickerPrinterSection::checkSticker() {
  if (checking_ || testPrinting_) return;
  // Set before the request starts, so a second tap returns at the guard above; the refresh() below
  // also shows the busy state during the wait.
  checking_ = true;
  status_ = PrinterLinkStatus::checking;
  statusText_ = "กำลังตรวจสอบ…";
  refresh();
  const StickerPrinterConfig config = draft();
  const bool bluetooth = config.device.linkType == PrinterLinkType::bluetooth;
  Future<PrinterProbeResult> result;
  // Three routes: the NIIMBOT driver needs just the device, other Bluetooth printers the whole
  // config, and the remaining link types go to the general probe.
  if (bluetooth && config.bluetoothDriver == StickerBluetoothDriver::niimbot) {
    result = services_.devices.niimbotStickers().check(config.device);
  } else if (bluetooth) {
    result = services_.devices.bluetoothStickers().check(config);
  } else {
    // The probe gets 10 seconds. The timeout and any other exception become an ordinary offline
    // result, so the handler below still runs, clears checking_ and shows the hint about cable and
    // IP.
    result = withTimeout(services_.scheduler, services_.devices.probe().check(config.device, true), kStickerCheckLimit,
                         "sticker check")
                 .onError([](std::exception_ptr) {
                   return PrinterProbeResult{PrinterLinkStatus::offline,
                                             "หมดเวลาตรวจสติ๊กเกอร์ — เสียบ USB / ตรวจ IP แล้วกดเช็คอีกครั้ง"};
                 });
  }
  // The section can be deleted while the check is under way, for example when the page closes.
  // QPointer turns null then, where a captured this would dangle.
  QPointer<StickerPrinterSection> self(this);
  result.then([self, bluetooth](const PrinterProbeResult& probe) {
    if (!self) return;
    self->checking_ = false;
    self->status_ = probe.status;
    // bluetooth was fixed when the check began. For the other links the text adds that only the
    // connection was tested, as reaching a printer does not show that it prints labels properly.
    self->statusText_ = qs(bluetooth ? probe.message : probe.message + " · เช็คการเชื่อมต่อเท่านั้น ต้องทดสอบพิมพ์ด้วย");
    self->refresh();
  });
}

// Builds a one-label PDF from the draft and sends it by the route the config selects. Failures at
// any stage come together in the onComplete handler, which reports them and ends the busy state.
void StickerPrinterSection::testPrint() {
  if (scanning_ || checking_ || testPrinting_) return;
  testPrinting_ = true;
  refresh();
  const StickerPrinterConfig config = draft();
  QPointer<StickerPrinterSection> self(this);
  Future<std::vector<std::uint8_t>> pdf;
  try {
    if (isNiimbot()) {
      // Checks the page against the named model before a PDF is made; a size it refuses throws
      // into the catch below.
      const auto [width, height] = config.pageSizeMm();
      NiimbotStickerPrinter::validateSize(width, height, config.device.deviceName);
    }
    // The PDF builder takes full shop settings, so the draft is placed in a copy of them. The
    // label then shows the settings on screen, and the shared ones stay untouched.
    const ShopSettings settings = services_.shared.shopSettingsProvider.value().copyWith({.stickerPrinter = config});
    pdf = PriceTagPdf::build(services_.scheduler, config.form, {PriceTagJob{stickerTestProduct(), 1}},
                             PriceTagLabel::of(config), settings);
  } catch (...) {
    // An exception thrown before any waiting becomes a failed future, so it takes the same way out
    // as a later one. Leaving the function here instead would keep testPrinting_ set and block
    // further tests.
    pdf = Future<std::vector<std::uint8_t>>::error(std::current_exception());
  }
  // config is captured by value, so page size and language stay those the PDF was built for. If
  // the section has gone meanwhile, nothing is printed and the empty message is never shown.
  pdf.then([self, config](std::vector<std::uint8_t> bytes) -> Future<std::string> {
       if (!self) return Future<std::string>::value("");
       return self->printTestLabel(config, std::move(bytes));
     })
      .onComplete([self](const Future<std::string>& done) {
        if (!self) return;
        // get() rethrows whatever failed while building or printing. StateError is caught first
        // because its text is already meant for the user; other exceptions get a leading phrase
        // that says the test label failed.
        try {
          const std::string& message = done.get();
          if (!message.empty()) self->services_.notice(qs(message));
        } catch (const StateError& e) {
          self->services_.notice(qs(e.what()));
        } catch (const std::exception& e) {
          self->services_.notice(qs(std::string("พิมพ์ป้ายทดสอบไม่สำเร็จ: ") + e.what()));
        }
        self->testPrinting_ = false;
        self->refresh();
      });
}

Future<std::string> StickerPrinterSection::printTestLabel(StickerPrinterConfig config, std::vector<std::uint8_t> pdf) {
  const auto size = config.pageSizeMm();
  if (isNiimbot()) {
    // Copied out because the reply arrives after this function, and its config parameter, are
    // gone.
    const std::string name = config.device.deviceName;
    return services_.devices.niimbotStickers()
        .printPdf(config.device, std::move(pdf), size.first, size.second)
        .then([name](int) { return "ส่งป้ายทดสอบไปยัง " + name + " แล้ว"; });
  }
  // The dialog answers with a bool: false means the user cancelled, which is reported as such and
  // not as an error.
  if (config.language == StickerPrinterLanguage::system) {
    return services_.printDialog.print(std::move(pdf), PdfPrintSetup::label("ทดสอบป้ายราคา", size))
        .then(
            [](bool printed) { return std::string(printed ? "ส่งป้ายทดสอบเข้าคิวพิมพ์ของระบบแล้ว" : "ยกเลิกพิมพ์ป้ายทดสอบแล้ว"); });
  }
  // Success here means that the data was sent. The message therefore asks the user to look at the
  // text, the barcode and where the paper stopped.
  return services_.devices.directStickers().printPdf(config, std::move(pdf)).then([](int) {
    return std::string("ส่งป้ายทดสอบแล้ว · ตรวจข้อความ บาร์โค้ด และการหยุดตรงป้ายที่เครื่องพิมพ์");
  });
}

}  // namespace tamberlo
