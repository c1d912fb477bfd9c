/*
 * Opens the camera scanner on a tap and hands its code to onCode_. scanning_ is raised before the
 * scanner opens and lowered when its future completes, which is what holds back a second scan.
 */
#include "ui/scan/barcode_search_button.hpp"

#include <QPointer>

#include "domain/models/common/record_text.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/scan/till_scan_sheet.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

BarcodeSearchButton::BarcodeSearchButton(std::function<void(const std::string& code)> onCode, QWidget* parent)
    : QToolButton(parent), onCode_(std::move(onCode)) {
  setIcon(materialIcon(MaterialIcon("photo_camera"), pos_colors::color(pos_colors::kSlate), 22));
  setIconSize({22, 22});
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
    // Lowered ahead of the checks below, so a failed or cancelled scan does not leave the button
    // blocked. A code that arrives while the button is hidden is dropped.
    self->scanning_ = false;
    if (done.hasError() || !self->isVisible()) return;
    const std::optional<std::string>& code = done.get();
    if (!code) return;
    const std::string trimmed = trimWhitespace(*code);
    if (!trimmed.empty()) self->onCode_(trimmed);
  });
}

}  // namespace tamberlo
