/*
 * Shows the ID-card reader's settings on one card and runs three asynchronous jobs against the
 * reader: a link check, a USB search and a test read. reader_ holds what was loaded, switched or
 * picked, while typed text stays in the two fields until draft() merges both. Each job raises its
 * own flag, calls refresh() to redraw, and lowers the flag when its future ends. The status line
 * is shared, so it shows whichever job wrote last. A reader picked in the search goes through
 * save() and then straight into the link check.
 */
#include "features/admin/settings/devices/id_card_reader_section.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <any>

#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/navigation/pos_page_openers.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

QLineEdit* idCardReaderField(const QString& objectName, const QString& text) {
  auto* field = new QLineEdit(text);
  field->setObjectName(objectName);
  field->setMinimumHeight(40);
  return field;
}

}  // namespace

// The fields are filled from reader_, not from the moved-from parameter, which works because
// reader_ is declared before them. services_ keeps a reference to the scheduler, so the scheduler
// must outlive the card. The closing refresh() needs the switch, status and button pointers set,
// so it stays last.
IdCardReaderSection::IdCardReaderSection(Services services, ThaiIdCardReaderConfig reader, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      reader_(std::move(reader)),
      name_(idCardReaderField("idCardDeviceName", qs(reader_.device.deviceName))),
      id_(idCardReaderField("idCardMac", qs(reader_.device.macAddress))) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = style::card("idCardSection");
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(style::avatar("บัตร"), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(style::label("เครื่องอ่านบัตรประชาชน", 18, pos_colors::kInk, 800));
  texts->addWidget(
      style::label("USB CCID (ACS / Realtek 3034:357) · โอน/เติม/ชำระบิล\nเสียบบัตรให้สุดจนไฟติด แล้วค่อยกดทดสอบอ่าน", 13,
                   pos_colors::kSlate));
  header->addLayout(texts, 1);
  switch_ = new QCheckBox;
  switch_->setObjectName("idCardEnabled");
  // clicked, unlike toggled, is not emitted by setChecked(), so the call in refresh() cannot come
  // back here. The new state goes into reader_ only; nothing is stored at this point.
  connect(switch_, &QCheckBox::clicked, this, [this](bool on) {
    PrinterDeviceConfig device = reader_.device;
    device.enabled = on;
    reader_ = reader_.copyWith(device);
    refresh();
  });
  header->addWidget(switch_, 0, Qt::AlignTop);
  layout->addLayout(header);
  layout->addWidget(style::label("ชื่อเครื่องอ่าน", 13, pos_colors::kSlate, 600));
  layout->addWidget(name_);
  layout->addWidget(style::label("รหัส USB (vendor:product)", 13, pos_colors::kSlate, 600));
  id_->setPlaceholderText("เช่น 1839:8700");
  layout->addWidget(id_);

  auto* status = new QFrame;
  status->setObjectName("idCardStatusBox");
  setPosBoxLook(status, posCardLook(12));
  auto* statusRow = new QHBoxLayout(status);
  statusRow->setContentsMargins(12, 10, 12, 10);
  spinner_ = new PosSpinner(services_.scheduler, 22);
  icon_ = new QLabel;
  icon_->setFixedWidth(24);
  statusRow->addWidget(spinner_);
  statusRow->addWidget(icon_);
  auto* statusTexts = new QVBoxLayout;
  statusTexts->addWidget(style::label("สถานะการเชื่อมต่อ", 14, pos_colors::kInk, 700));
  status_ = style::label("", 12, pos_colors::kSlate);
  status_->setObjectName("idCardStatusText");
  statusTexts->addWidget(status_);
  statusRow->addLayout(statusTexts, 1);
  check_ = makePosButton(PosButtonKind::chip, "เช็ค");
  check_->setObjectName("idCardCheck");
  connect(check_, &QPushButton::clicked, this, [this] { check(); });
  statusRow->addWidget(check_);
  layout->addWidget(status);

  auto* buttons = new QHBoxLayout;
  scan_ = makePosButton(PosButtonKind::outlined, "ค้นหา USB");
  scan_->setObjectName("idCardScan");
  read_ = makePosButton(PosButtonKind::outlined, "ทดสอบอ่านบัตร");
  read_->setObjectName("idCardTestRead");
  connect(scan_, &QPushButton::clicked, this, [this] { scanUsb(); });
  connect(read_, &QPushButton::clicked, this, [this] { testRead(); });
  buttons->addWidget(scan_);
  buttons->addWidget(read_);
  layout->addLayout(buttons);
  outer->addWidget(card);
  refresh();
}

// Redraws from the flags, reader_ and statusText_, so callers change those first. It leaves the
// name and id fields alone, which lets typing survive a redraw in the middle of a job.
void IdCardReaderSection::refresh() {
  switch_->setChecked(reader_.device.enabled);
  spinner_->setVisible(checking_);
  icon_->setVisible(!checking_);
  const bool found = statusText_.contains("พบเครื่อง");
  icon_->setPixmap(materialIconPixmap(found ? MaterialIcon("check") : MaterialIcon("close"),
                                      QColor::fromRgba(found ? style::kOnline : style::kOffline), 22));
  status_->setText(statusText_);
  // Only the check button depends on the switch; the search and the test read stay usable while
  // the reader is off. Each flag blocks just its own button, so different jobs can overlap.
  check_->setEnabled(reader_.device.enabled && !checking_);
  scan_->setEnabled(!scanning_);
  read_->setEnabled(!reading_);
}

// Typed text wins over the name and id in reader_, so a check or test read tries an edit before it
// is stored: an id typed with spaces around 1839:8700 is used as 1839:8700. The enabled state
// comes from reader_, and the link becomes USB whatever was loaded.
ThaiIdCardReaderConfig IdCardReaderSection::draft() const {
  PrinterDeviceConfig device = reader_.device;
  device.linkType = PrinterLinkType::usb;
  device.deviceName = name_->text().trimmed().toStdString();
  device.macAddress = id_->text().trimmed().toStdString();
  return reader_.copyWith(device);
}

Future<void> IdCardReaderSection::check() {
  checking_ = true;
  statusText_ = "กำลังตรวจสอบเครื่องอ่าน…";
  refresh();
  // Turns null when the card is destroyed. The probe may take up to 30 seconds, and the page can
  // be closed before it answers.
  QPointer<IdCardReaderSection> self(this);
  // onError stands before then, so a failed or timed-out probe becomes an ordinary offline result
  // and the last step runs either way. In the other order a failure would leave checking_ set,
  // with the spinner showing and the button disabled.
  return withTimeout(services_.scheduler, services_.reader().probe(draft()), kReaderCheckLimit, "reader check")
      .onError([](std::exception_ptr) {
        return PrinterProbeResult{PrinterLinkStatus::offline,
                                  "หมดเวลาตรวจเครื่องอ่าน — กดอนุญาต USB ถ้ามีหน้าต่างถาม แล้วกดเช็คอีกครั้ง"};
      })
      .then([self](const PrinterProbeResult& result) {
        if (!self) return;
        self->checking_ = false;
        self->statusText_ = qs(result.message);
        self->refresh();
      });
}

// Lists the readers, lets one be picked, takes it over and checks it. An empty list or a destroyed
// card sends an empty optional down the chain, and the take-over step then ends without touching
// the settings.
void IdCardReaderSection::scanUsb() {
  scanning_ = true;
  refresh();
  QPointer<IdCardReaderSection> self(this);
  services_.reader()
      .scanReaders()
      .then([self](const std::vector<UsbPrinterInfo>& readers) -> Future<std::optional<UsbPrinterInfo>> {
        if (!self) return Future<std::optional<UsbPrinterInfo>>::value(std::nullopt);
        if (readers.empty()) {
          self->services_.notice("ไม่พบเครื่อง USB — เสียบเครื่องอ่านบัตรแล้วลองใหม่");
          return Future<std::optional<UsbPrinterInfo>>::value(std::nullopt);
        }
        // The list is captured by value, so building the page does not depend on the finished
        // future still holding it.
        return showPosSelectionPage<UsbPrinterInfo>(self, "เลือกอุปกรณ์", [readers](QWidget* page) {
          auto* list = new QWidget;
          auto* layout = new QVBoxLayout(list);
          layout->addWidget(style::label("เลือกเครื่องอ่านบัตรประชาชน", 15, pos_colors::kInk, 700));
          for (const UsbPrinterInfo& reader : readers) {
            auto* row = makePosButton(PosButtonKind::text, qs(reader.name + "\n" + reader.identifier));
            row->setObjectName("idCardReaderRow");
            QObject::connect(row, &QPushButton::clicked, row, [page, reader] {
              // The std::any must hold a UsbPrinterInfo, the type the selection page was opened
              // for; change the two together.
              if (PosNavigator* navigator = PosNavigator::of(page)) navigator->pop(std::any(reader));
            });
            layout->addWidget(row);
          }
          layout->addStretch(1);
          return list;
        });
      })
      .then([self](const std::optional<UsbPrinterInfo>& picked) -> Future<void> {
        if (!self || !picked) return Future<void>::done();
        self->name_->setText(qs(picked->name));
        self->id_->setText(qs(picked->identifier));
        PrinterDeviceConfig device = self->reader_.device;
        device.enabled = true;
        device.linkType = PrinterLinkType::usb;
        device.deviceName = picked->name;
        device.macAddress = picked->identifier;
        self->reader_ = self->reader_.copyWith(device);
        self->statusText_ = qs("เลือกแล้ว: " + picked->name);
        self->refresh();
        // Runs once the fields and reader_ both hold the pick, so a save that reads draft() gets
        // the new reader.
        self->services_.save();
        // Handing back the check's future keeps scanning_ set, and the search button disabled,
        // until the check has ended too.
        return self->check();
      })
      .onError([](std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          qDebug("reader list failed: %s", e.what());
        }
      })
      .then([self] {
        // Placed after onError so that the flag is lowered after a logged failure as well as after
        // a pick.
        if (!self) return;
        self->scanning_ = false;
        self->refresh();
      });
}

void IdCardReaderSection::testRead() {
  reading_ = true;
  statusText_ = "กำลังอ่านบัตร… เสียบบัตรประชาชนให้แน่น";
  refresh();
  QPointer<IdCardReaderSection> self(this);
  // onComplete is called for success and failure alike, so one callback handles both. The read
  // uses draft(), so a reader can be tried without saving it first.
  withTimeout(services_.scheduler, services_.reader().readCard(draft()), kTestReadLimit, "card read")
      .onComplete([self](const Future<ThaiIdCardData>& read) {
        if (!self) return;
        self->reading_ = false;
        // get() rethrows the read's failure here. The specific handlers stand before
        // std::exception, which would otherwise catch any type derived from it and lose the
        // separate texts.
        try {
          const ThaiIdCardData data = read.get();
          const std::string name = data.fullNameTh();
          self->statusText_ = qs("อ่านได้: " + data.citizenId + (name.empty() ? "" : " · " + name));
          self->services_.notice("ทดสอบอ่านบัตรสำเร็จ");
        } catch (const ThaiIdCardReadException& e) {
          self->statusText_ = qs(e.what());
          self->services_.notice(qs(e.what()));
        } catch (const TimeoutError&) {
          self->statusText_ = "หมดเวลาอ่านบัตร — เสียบบัตรให้แน่น หรือถอดสายแล้วเสียบใหม่";
          self->services_.notice(self->statusText_);
        } catch (const std::exception& e) {
          self->statusText_ = qs(std::string("อ่านบัตรไม่สำเร็จ: ") + e.what());
          self->services_.notice("อ่านบัตรไม่สำเร็จ");
        }
        self->refresh();
      });
}

}  // namespace tamberlo
