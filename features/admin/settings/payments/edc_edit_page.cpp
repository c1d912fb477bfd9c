/*
 * Fills a form from one terminal configuration and hands back an edited copy. The constructor
 * copies the values of config_ into the widgets; from then on the widgets hold the user's input
 * and config_ stays as it was. apply() reads them all at once, edited() cleans and limits the
 * values, and onSave_ receives the result. Leaving the page without that button therefore hands
 * over no configuration.
 */
#include "features/admin/settings/payments/edc_edit_page.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "features/admin/parts/settings_form_parts.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// The rows of the drop-down. The constructor picks the first row by the enum's number, while later
// a row index is looked up in this array, so the order here must follow the enum's values.
// Otherwise the page would open with one kind selected and save another.
constexpr EdcLinkType kEdcLinkTypes[] = {EdcLinkType::usb, EdcLinkType::bluetooth, EdcLinkType::network,
                                         EdcLinkType::appIntent, EdcLinkType::cloudPairing};

// Describes the form of address each link kind expects. It is only a placeholder: the address is
// not checked against it.
QString edcAddressHint(EdcLinkType type) {
  switch (type) {
    case EdcLinkType::usb:
      return "ชื่อ/VID:PID เครื่อง USB (ถ้ามี)";
    case EdcLinkType::bluetooth:
      return "MAC Bluetooth เช่น AA:BB:CC:DD:EE:FF";
    case EdcLinkType::network:
      return "IP:พอร์ต เช่น 192.168.1.50:5000";
    case EdcLinkType::appIntent:
      return "แพ็กเกจแอป SoftPOS เช่น com.example.softpos";
    case EdcLinkType::cloudPairing:
      return "Bolt+ จับคู่ในส่วนด้านล่าง ไม่ใช้ IP หรือแพ็กเกจแอป";
  }
  return {};
}

// The text is set on creation, so the field opens with the stored value and the placeholder shows
// only when that is empty.
QLineEdit* edcField(QVBoxLayout* layout, const QString& label, const QString& text, const char* name) {
  layout->addWidget(posWrappedLabel(label, 13, pos_colors::kSlate, 600));
  auto* field = new QLineEdit(text);
  field->setObjectName(name);
  layout->addWidget(field);
  return field;
}

}  // namespace

QString edcLinkLabel(EdcLinkType type) {
  switch (type) {
    case EdcLinkType::usb:
      return "USB";
    case EdcLinkType::bluetooth:
      return "Bluetooth";
    case EdcLinkType::network:
      return "เครือข่าย (IP)";
    case EdcLinkType::appIntent:
      return "แอป SoftPOS";
    case EdcLinkType::cloudPairing:
      return "จับคู่ผ่านเซิร์ฟเวอร์";
  }
  return {};
}

QString edcEditorTitle(EdcProvider provider) {
  switch (provider) {
    case EdcProvider::scb:
      return "SCB EDC";
    case EdcProvider::kbank:
      return "KBank EDC";
    case EdcProvider::krungthai:
      return "กรุงไทย EDC";
    case EdcProvider::beamBolt:
      return "Beam Bolt+";
  }
  return {};
}

// The title is read from config in the base class initializer, which runs before config_ is moved
// from the same parameter. onSave is called without a check, so it must not be empty.
EdcEditPage::EdcEditPage(EdcTerminalConfig config, std::function<void(EdcTerminalConfig)> onSave,
                         std::vector<QWidget*> extraPanels, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar(edcEditorTitle(config.provider)), new QScrollArea, parent),
      config_(std::move(config)),
      onSave_(std::move(onSave)) {
  setObjectName("edc_edit_page");
  setBackground(QColor::fromRgba(0xFFF5F6F8));
  QVBoxLayout* column = settingsScrollColumn(static_cast<QScrollArea*>(body()), 720);
  column->addWidget(posWrappedLabel("MID/TID และการเชื่อมต่อใช้ร่วมกันทุกเครื่องขายในร้านนี้", 13, pos_colors::kSlate));
  enabled_ = settingsSwitch("เปิดใช้งาน", column);
  enabled_->setObjectName("edc_enabled");
  enabled_->setChecked(config_.enabled);
  QLabel* demoSubtitle = nullptr;
  demo_ = settingsSwitch("โหมดทดลอง (จำลองอนุมัติ)", column, &demoSubtitle);
  demo_->setObjectName("edc_demo");
  demo_->setChecked(config_.demoMode);
  // The switch helper returns its subtitle label through the third argument, which is why the text
  // is set afterwards.
  demoSubtitle->setText("โหมดทดลองไม่สามารถปิดบิลขายจริงได้");

  column->addWidget(posWrappedLabel("ช่องทางเชื่อมต่อ", 13, pos_colors::kSlate, 600));
  link_ = new QComboBox;
  link_->setObjectName("edc_link");
  for (EdcLinkType type : kEdcLinkTypes) link_->addItem(edcLinkLabel(type), static_cast<int>(type));
  link_->setCurrentIndex(static_cast<int>(config_.linkType));
  column->addWidget(link_);
  mid_ = edcField(column, "Merchant ID (MID)", QString::fromStdString(config_.merchantId), "edc_mid");
  tid_ = edcField(column, "Terminal ID (TID)", QString::fromStdString(config_.terminalId), "edc_tid");
  addr_ = edcField(column, "ที่อยู่เครื่อง / แพ็กเกจแอป", QString::fromStdString(config_.deviceAddress), "edc_address");
  addr_->setPlaceholderText(edcAddressHint(config_.linkType));
  // Only the hint follows the link kind; an address already typed is kept. Qt reports index -1
  // when no row is selected, and the array must not be read with it.
  connect(link_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) addr_->setPlaceholderText(edcAddressHint(kEdcLinkTypes[index]));
  });
  timeout_ = edcField(column, "Timeout (วินาที)", QString::number(config_.timeoutSeconds), "edc_timeout");
  // Affects only on-screen keyboards. Other text can still be entered, so edited() has to cope
  // with it.
  timeout_->setInputMethodHints(Qt::ImhDigitsOnly);
  if (!extraPanels.empty()) column->addSpacing(12);
  // The panels act on their own; apply() reads nothing from them.
  for (QWidget* panel : extraPanels) column->addWidget(panel);
  column->addSpacing(8);
  auto* use = makePosButton(PosButtonKind::filled, "ใช้ค่านี้");
  use->setObjectName("edc_use");
  use->setMinimumHeight(48);
  connect(use, &QPushButton::clicked, this, [this] { apply(); });
  column->addWidget(use);
  column->addStretch(1);
}

// Static and free of widgets, so it depends on its arguments alone. The provider is not among the
// replaced values, and the settings panel later files the result under it.
EdcTerminalConfig EdcEditPage::edited(const EdcTerminalConfig& config, EdcLinkType link, const QString& merchantId,
                                      const QString& terminalId, const QString& address, const QString& timeout,
                                      bool enabled, bool demo) {
  bool ok = false;
  int seconds = timeout.trimmed().toInt(&ok);
  // An empty field or "abc" gives 120, which is already within the limits. Numbers are kept but
  // limited below: 5 becomes 15, 90 stays 90 and 900 becomes 600.
  if (!ok) seconds = 120;
  return config.copyWith({.linkType = link,
                          .merchantId = merchantId.trimmed().toStdString(),
                          .terminalId = terminalId.trimmed().toStdString(),
                          .deviceAddress = address.trimmed().toStdString(),
                          .timeoutSeconds = std::clamp(seconds, 15, 600),
                          .enabled = enabled,
                          .demoMode = demo});
}

void EdcEditPage::apply() {
  const int index = link_->currentIndex();
  // Without a selected row the stored link kind is kept, since -1 is no index of the array.
  const EdcLinkType link = index >= 0 ? kEdcLinkTypes[index] : config_.linkType;
  onSave_(edited(config_, link, mid_->text(), tid_->text(), addr_->text(), timeout_->text(), enabled_->isChecked(),
                 demo_->isChecked()));
}

}  // namespace tamberlo
