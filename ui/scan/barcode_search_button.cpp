#include "ui/scan/barcode_search_button.hpp"

#include <QPointer>

#include "domain/models/common/record_text.hpp"
#include "ui/scan/till_scan_sheet.hpp"

namespace tamberlo {

BarcodeSearchButton::BarcodeSearchButton(std::function<void(const std::string& code)> onCode, QWidget* parent)
    : QToolButton(parent), onCode_(std::move(onCode)) {
  setText("▥");
  setToolTip("สแกนบาร์โค้ด");
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, [this] { scan(); });
}

void BarcodeSearchButton::scan() {
  if (scanning_) return;
  scanning_ = true;
  QPointer<BarcodeSearchButton> self(this);
  openBarcodeScanner(this).onComplete([self](const Future<std::optional<std::string>>& done) {
    if (!self) return;
    self->scanning_ = false;
    if (done.hasError() || !self->isVisible()) return;
    const std::optional<std::string>& code = done.get();
    if (!code) return;
    const std::string trimmed = trimWhitespace(*code);
    if (!trimmed.empty()) self->onCode_(trimmed);
  });
}

}  // namespace tamberlo
