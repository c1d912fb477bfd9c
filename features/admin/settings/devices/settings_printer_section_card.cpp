/*
 * Builds one printer's settings card and keeps its widgets in step with a state supplied by its
 * owner. The constructor creates the header, link chips, connection fields and status box once;
 * present() then shows, hides, enables and relabels them. User actions leave through the callbacks
 * in PrinterSectionCardParts, and the owner answers by calling present() with a new state. The
 * card keeps the last state in state_, so it can redraw itself without asking the owner.
 */
#include "features/admin/settings/devices/settings_printer_section_card.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "features/admin/settings/devices/printer_settings_style.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/fields/select_zero_on_tap.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace {

namespace style = printer_settings_style;

// The return after the switch covers a value outside the listed statuses and treats it as unknown.
QRgb linkStatusColour(PrinterLinkStatus status) {
  switch (status) {
    case PrinterLinkStatus::unknown:
      return style::kUnknown;
    case PrinterLinkStatus::checking:
      return style::kChecking;
    case PrinterLinkStatus::online:
      return style::kOnline;
    case PrinterLinkStatus::offline:
      return style::kOffline;
  }
  return style::kUnknown;
}

// Takes its colour from linkStatusColour(), which present() also uses for the status title, so
// icon and title agree. A status other than online, offline or checking gets the question mark
// glyph.
void setLinkStatusIcon(QLabel* icon, PrinterLinkStatus status) {
  const QColor colour = QColor::fromRgba(linkStatusColour(status));
  const MaterialIcon glyph = status == PrinterLinkStatus::online     ? MaterialIcon("check")
                             : status == PrinterLinkStatus::offline  ? MaterialIcon("close")
                             : status == PrinterLinkStatus::checking ? MaterialIcon("hourglass_empty")
                                                                     : MaterialIcon("help_outline");
  icon->setPixmap(materialIconPixmap(glyph, colour, 22));
}

}  // namespace

// The parts are moved into parts_ before the build methods run, because those read their texts,
// fields and callbacks from there.
SettingsPrinterSectionCard::SettingsPrinterSectionCard(Scheduler& scheduler, PrinterSectionCardParts parts,
                                                       QWidget* parent)
    : QFrame(parent), parts_(std::move(parts)) {
  setObjectName("printerSectionCard");
  setPosBoxLook(this, posCardLook(16));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  layout->addWidget(buildHeader());
  // The heading depends on the options widget: a heading given without options is not shown.
  if (parts_.options) {
    if (!parts_.optionsHeading.isEmpty())
      layout->addWidget(style::label(parts_.optionsHeading, 15, pos_colors::kInk, 700));
    layout->addWidget(parts_.options);
  }
  layout->addWidget(style::label("การเชื่อมต่อ", 15, pos_colors::kInk, 700));
  layout->addWidget(buildLinkChips());
  layout->addWidget(buildLinkFields());
  // The spinner must exist before buildStatusBox(), which puts it into its row.
  spinner_ = new PosSpinner(scheduler, 22);
  layout->addWidget(buildStatusBox());
  // Runs last because present() dereferences the widgets built above. state_ still holds its
  // defaults here, so the card starts switched off, on LAN and with an unknown status.
  present(state_);
}

QWidget* SettingsPrinterSectionCard::buildHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(style::avatar(parts_.avatarTag));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(style::label(parts_.title, 18, pos_colors::kInk, 800));
  texts->addWidget(style::label(parts_.subtitle, 13, pos_colors::kSlate));
  row->addLayout(texts, 1);
  switch_ = new QCheckBox;
  switch_->setObjectName("printerEnabled");
  // clicked fires for the user's action but not for setChecked(), so present() can set the switch
  // without calling onEnabled back.
  connect(switch_, &QCheckBox::clicked, this, [this](bool on) {
    if (parts_.onEnabled) parts_.onEnabled(on);
  });
  row->addWidget(switch_);
  return header;
}

QWidget* SettingsPrinterSectionCard::buildLinkChips() {
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(chips, 8, 8);
  const std::pair<PrinterLinkType, const char*> links[] = {
      {PrinterLinkType::lan, "LAN / เครือข่าย"}, {PrinterLinkType::bluetooth, "บลูทูธ"}, {PrinterLinkType::usb, "USB"}};
  for (const auto& [type, text] : links) {
    auto* chip = new PosChip(text);
    chip->setCheckable(true);
    chip->setObjectName(QString("printerLink_") + toName(type));
    // type is copied into the lambda because links is a local array, gone by the time a chip is
    // clicked.
    connect(chip, &PosChip::clicked, this, [this, type = type] {
      if (parts_.onLinkType) parts_.onLinkType(type);
      // A checkable chip flips itself when clicked. Redrawing from state_ restores the marks even
      // if the owner did not call present(): clicking the LAN chip while LAN is chosen unchecks
      // it, and this call checks it again.
      present(state_);
    });
    chips_[type] = chip;
    wrap->addWidget(chip);
  }
  return chips;
}

// Adding the field to the layout makes the row its Qt parent, while the caller goes on reading it
// through its own pointer.
QWidget* SettingsPrinterSectionCard::fieldRow(QLineEdit* field, QLabel* label) {
  auto* row = new QWidget;
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(label);
  field->setMinimumHeight(40);
  layout->addWidget(field);
  // textEdited reports typing but not setText(), so a value filled in by code does not count as a
  // connection change.
  if (parts_.onConnectionChange) {
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { parts_.onConnectionChange(text); });
  }
  return row;
}

QWidget* SettingsPrinterSectionCard::buildLinkFields() {
  auto* fields = new QWidget;
  auto* layout = new QVBoxLayout(fields);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  // The four text fields are used without a null check here and in present(), so the caller must
  // supply host, port, name and mac.
  parts_.host->setPlaceholderText("192.168.1.50");
  parts_.port->setPlaceholderText("9100");
  parts_.port->setInputMethodHints(Qt::ImhDigitsOnly);
  selectZeroOnTap(parts_.port);
  hostRow_ = fieldRow(parts_.host, style::label("IP / โฮสต์", 13, pos_colors::kSlate, 600));
  portRow_ = fieldRow(parts_.port, style::label("พอร์ต", 13, pos_colors::kSlate, 600));
  // These two labels start empty because the name and mac fields serve both Bluetooth and USB;
  // present() words them for the chosen link.
  nameLabel_ = style::label("", 13, pos_colors::kSlate, 600);
  macLabel_ = style::label("", 13, pos_colors::kSlate, 600);
  nameRow_ = fieldRow(parts_.name, nameLabel_);
  macRow_ = fieldRow(parts_.mac, macLabel_);
  for (QWidget* row : {hostRow_, portRow_, nameRow_, macRow_}) layout->addWidget(row);
  if (parts_.bluetoothOptions) layout->addWidget(parts_.bluetoothOptions);
  usbSearch_ = makePosButton(PosButtonKind::outlined, "ค้นหาเครื่อง USB");
  usbSearch_->setObjectName("printerUsbSearch");
  connect(usbSearch_, &QPushButton::clicked, this, [this] {
    if (parts_.onUsbSearch) parts_.onUsbSearch();
  });
  layout->addWidget(usbSearch_);
  usbNote_ = style::label("ใช้สาย OTG เสียบเครื่องพิมพ์ แล้วกดอนุญาตเมื่อ Android ถาม", 12, pos_colors::kSlate);
  layout->addWidget(usbNote_);
  return fields;
}

QWidget* SettingsPrinterSectionCard::buildStatusBox() {
  auto* box = new QFrame;
  box->setObjectName("printerStatusBox");
  setPosBoxLook(box, posCardLook(12));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  statusIcon_ = new QLabel;
  statusIcon_->setFixedWidth(24);
  statusIcon_->setAlignment(Qt::AlignCenter);
  row->addWidget(spinner_);
  row->addWidget(statusIcon_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  statusTitle_ = style::label("สถานะการเชื่อมต่อ", 14, style::kUnknown, 700);
  statusText_ = style::label("", 12, pos_colors::kSlate);
  statusText_->setObjectName("printerStatusText");
  texts->addWidget(statusTitle_);
  texts->addWidget(statusText_);
  row->addLayout(texts, 1);
  check_ = makePosButton(PosButtonKind::chip, "เช็ค");
  check_->setObjectName("printerCheck");
  connect(check_, &QPushButton::clicked, this, [this] {
    if (parts_.onCheck) parts_.onCheck();
  });
  row->addWidget(check_);
  return box;
}

// The argument may be state_ itself, as in the constructor and the chip handler; the assignment
// then changes nothing.
void SettingsPrinterSectionCard::present(const PrinterSectionCardState& state) {
  state_ = state;
  // A running check locks the chips, fields and check button: enabled true with busy true gives
  // usable false. The switch follows busy alone, so a printer that is off can still be turned on.
  const bool usable = state.enabled && !state.busy;
  switch_->setChecked(state.enabled);
  switch_->setEnabled(!state.busy);
  for (const auto& [type, chip] : chips_) {
    chip->setChecked(type == state.linkType);
    chip->setEnabled(usable);
  }
  const bool lan = state.linkType == PrinterLinkType::lan;
  const bool bluetooth = state.linkType == PrinterLinkType::bluetooth;
  const bool usb = state.linkType == PrinterLinkType::usb;
  hostRow_->setVisible(lan);
  portRow_->setVisible(lan);
  nameRow_->setVisible(!lan);
  macRow_->setVisible(!lan);
  if (parts_.bluetoothOptions) parts_.bluetoothOptions->setVisible(bluetooth);
  usbSearch_->setVisible(usb);
  usbNote_->setVisible(usb);
  const bool withOptions = parts_.bluetoothOptions != nullptr;
  // LAN needs no branch, because its name and mac rows are hidden above.
  if (bluetooth) {
    nameLabel_->setText("ชื่อเครื่องบลูทูธ");
    parts_.name->setPlaceholderText(withOptions ? "กดค้นหาเพื่อเลือกเครื่องพิมพ์" : "POS-58 BT");
    macLabel_->setText(withOptions ? "ที่อยู่ MAC (จากการค้นหา)" : "ที่อยู่ MAC (ถ้ามี)");
    parts_.mac->setPlaceholderText("00:11:22:33:44:55");
  } else if (usb) {
    nameLabel_->setText("ชื่อเครื่องพิมพ์ USB");
    parts_.name->setPlaceholderText("กดค้นหา USB เพื่อเลือก");
    macLabel_->setText("รหัส USB (vendor:product)");
    parts_.mac->setPlaceholderText("จะเติมอัตโนมัติเมื่อค้นหา");
  }
  for (QLineEdit* field : {parts_.host, parts_.port, parts_.name, parts_.mac}) field->setEnabled(usable);
  // The USB search has its own flag and ignores busy: with enabled true, busy true and
  // usbSearching false it stays clickable while the fields are locked.
  usbSearch_->setEnabled(state.enabled && !state.usbSearching);
  usbSearch_->setText(state.usbSearching ? "กำลังค้นหา…" : "ค้นหาเครื่อง USB");
  // Spinner and icon sit side by side in the row, and opposite conditions keep exactly one of them
  // showing.
  spinner_->setVisible(state.busy);
  statusIcon_->setVisible(!state.busy);
  setLinkStatusIcon(statusIcon_, state.status);
  setPosTextColor(statusTitle_, linkStatusColour(state.status));
  statusText_->setText(state.statusText);
  check_->setEnabled(usable);
}

}  // namespace tamberlo
