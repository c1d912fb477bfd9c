/*
 * Offers three outputs for one sale and runs the chosen one as a coroutine. The widget keeps its
 * own copy of the sale and a function that yields the document service. While an output runs, the
 * buttons are disabled and a progress bar shows; a refusal then appears as text below. The widget
 * may be destroyed during the wait, so the coroutine checks a weak pointer before it touches any
 * member again.
 */
#include "features/till/history/financial_document_actions.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/layout/wrap_layout.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

namespace {

// Sets the order on screen. The buttons are stored by enum value, so the three values must stay
// within 0 to 2, the bounds of buttons_.
constexpr std::array<FinancialDocumentOutput, 3> kDocumentOutputs{
    FinancialDocumentOutput::slip, FinancialDocumentOutput::a4, FinancialDocumentOutput::pdf};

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

FinancialDocumentActions::FinancialDocumentActions(std::function<FinancialDocumentService()> documents, Sale sale,
                                                   bool enabled, QWidget* parent)
    : QWidget(parent), documents_(std::move(documents)), sale_(std::move(sale)), enabled_(enabled) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* row = new QWidget;
  auto* buttons = new WrapLayout(row);
  for (FinancialDocumentOutput output : kDocumentOutputs) {
    auto* button = makePosButton(PosButtonKind::outlined, documentButtonLabel(output));
    button->setIcon(materialIcon(documentButtonIcon(output), QColor::fromRgba(pos_colors::kBrand), 20));
    button->setMinimumWidth(button->sizeHint().width() + 16);
    button->setObjectName(qs("document-" + sale_.id + "-" + financialDocumentOutputName(output)));
    // The captured output hides the method of the same name, hence this->.
    connect(button, &QPushButton::clicked, this, [this, output] { this->output(output); });
    buttons->addWidget(button);
    buttons_[static_cast<size_t>(output)] = button;
  }
  layout->addWidget(row);
  progress_ = new QProgressBar;
  // An empty range makes Qt draw a moving bar, since how far an output has come is not known here.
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
  // Also applies enabled_: when it is false the buttons stay off for the widget's whole life.
  setBusy(false);
}

// Expires the weak pointer held by an output that is still waiting.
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
  // The service that documents_ returns lives until the end of this full expression, so it
  // outlasts the await.
  const FinancialDocumentResult result = co_await documents_().output(sale_, output);
  if (alive.expired()) co_return;
  if (!result.ok) {
    error_->setText(qs(result.message));
    error_->show();
  }
  setBusy(false);
}

}  // namespace tamberlo
