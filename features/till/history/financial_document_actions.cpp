#include "features/till/history/financial_document_actions.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/error_text.hpp"
#include "core/io/file_dialogs.hpp"
#include "core/shell_errors.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/history/document_file_name.hpp"
#include "services/print/pdf/pdf_print_dialog.hpp"
#include "services/print/tax_documents/cancellation_pdf.hpp"
#include "services/print/tax_documents/credit_note_pdf.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

constexpr std::array<FinancialDocumentOutput, 3> kDocumentOutputs{
    FinancialDocumentOutput::slip, FinancialDocumentOutput::a4, FinancialDocumentOutput::pdf};
// The A4 print sheet: 2 cm on every side.
constexpr double kDocumentMarginMm = 20;

QString documentButtonLabel(FinancialDocumentOutput output) {
  switch (output) {
    case FinancialDocumentOutput::slip:
      return "พิมพ์สลิป";
    case FinancialDocumentOutput::a4:
      return "พิมพ์ A4";
    case FinancialDocumentOutput::pdf:
      return "ดาวน์โหลด PDF";
  }
  return {};
}

MaterialIcon documentButtonIcon(FinancialDocumentOutput output) {
  switch (output) {
    case FinancialDocumentOutput::slip:
      return "receipt";
    case FinancialDocumentOutput::a4:
      return "print";
    case FinancialDocumentOutput::pdf:
      return "receipt_long";
  }
  return "receipt";
}

}  // namespace

std::string financialDocumentOutputName(FinancialDocumentOutput output) {
  switch (output) {
    case FinancialDocumentOutput::slip:
      return "slip";
    case FinancialDocumentOutput::a4:
      return "a4";
    case FinancialDocumentOutput::pdf:
      return "pdf";
  }
  return "slip";
}

FinancialDocumentActions::FinancialDocumentActions(const SalesHistoryServices& services, Sale sale, bool enabled,
                                                   QWidget* parent)
    : QWidget(parent), services_(services), sale_(std::move(sale)), enabled_(enabled) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* row = new QWidget;
  auto* buttons = new WrapLayout(row);
  for (FinancialDocumentOutput output : kDocumentOutputs) {
    auto* button = makePosButton(PosButtonKind::outlined, documentButtonLabel(output));
    button->setIcon(materialIcon(documentButtonIcon(output), QColor::fromRgba(pos_colors::kBrand), 20));
    button->setMinimumWidth(button->sizeHint().width() + 16);
    button->setObjectName(qs("document-" + sale_.id + "-" + financialDocumentOutputName(output)));
    connect(button, &QPushButton::clicked, this, [this, output] { this->output(output); });
    buttons->addWidget(button);
    buttons_[static_cast<size_t>(output)] = button;
  }
  layout->addWidget(row);
  progress_ = new QProgressBar;
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  progress_->hide();
  layout->addWidget(progress_);
  error_ = new PosWrappedLabel;
  error_->setObjectName("document-error");
  PosTheme::thai(QColor::fromRgba(0xFFB42318), 13).applyTo(error_);
  error_->hide();
  layout->addWidget(error_);
  setBusy(false);
}

FinancialDocumentActions::~FinancialDocumentActions() { life_.reset(); }

void FinancialDocumentActions::setBusy(bool busy) {
  busy_ = busy;
  progress_->setVisible(busy);
  for (QPushButton* button : buttons_) button->setEnabled(enabled_ && !busy);
}

Future<void> FinancialDocumentActions::output(FinancialDocumentOutput output) {
  if (busy_ || !enabled_) co_return;
  const std::weak_ptr<bool> alive = life_;
  setBusy(true);
  error_->hide();
  std::exception_ptr failure;
  try {
    co_await produce(output);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  if (failure) {
    error_->setText("ดำเนินการไม่สำเร็จ: " + qs(errorText(failure)));
    error_->show();
  }
  setBusy(false);
}

Future<void> FinancialDocumentActions::produce(FinancialDocumentOutput output) {
  const ShopSettings settings = services_.hub.shopSettingsProvider.value();
  const std::optional<ShopSettings::Bytes> logo = settings.logoBytes;
  const Sale sale = sale_;
  const bool creditNote = sale.returnInfo != nullptr;
  if (!creditNote && sale.status != SaleStatus::voided) throw StateError("ไม่ใช่เอกสารคืนสินค้าหรือยกเลิกบิล");
  if (output == FinancialDocumentOutput::slip) {
    const PrinterDeviceConfig& device = settings.slipPrinter.device;
    if (!device.enabled) throw StateError("เปิดใช้งานเครื่องพิมพ์สลิปในอุปกรณ์เชื่อมต่อก่อน");
    if (device.linkType == PrinterLinkType::bluetooth) {
      throw StateError("เครื่องพิมพ์สลิปนี้รองรับ USB / LAN หรือเลือกพิมพ์ A4");
    }
    co_await services_.hub.receiptPrinterProvider().printSale(sale, {.shopName = settings.shopName,
                                                                     .printPromptPayQr = false,
                                                                     .printTransferQr = false,
                                                                     .documentCopies = {"ต้นฉบับ", "สำเนา"}});
    co_return;
  }
  const std::vector<std::uint8_t> bytes =
      creditNote ? co_await CreditNotePdf::build(services_.scheduler, sale, logo)
                 : co_await CancellationPdf::build(services_.scheduler, sale, settings.shopName);
  const std::string fileName =
      documentFileName(creditNote ? CreditNotePdf::fileName(sale) : CancellationPdf::fileName(sale));
  if (output == FinancialDocumentOutput::a4) {
    co_await services_.printDialog->print(bytes, {fileName, 210, 297, kDocumentMarginMm});
    co_return;
  }
  co_await services_.files->saveFile({.title = documentButtonLabel(output).toStdString(),
                                      .suggestedName = fileName,
                                      .bytes = std::string(bytes.begin(), bytes.end())});
}

}  // namespace tamberlo
