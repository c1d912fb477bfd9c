/*
 * Edits a working copy of the counter-service fees and stores it with the rest of the shop
 * settings. A change in the card replaces the copy and is pushed back into the card. Both save
 * buttons run the same save(), which checks the staff permission, stores the copy and shows the
 * outcome in a notice.
 */
#include "features/admin/settings/shop/settings_service_fees_page.hpp"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/admin/parts/settings_form_parts.hpp"
#include "features/admin/settings/shop/service_fees_card.hpp"
#include "features/hub/till_shared_state.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

// The base class is built before the members, so the app bar reads services.back and
// services.scheduler ahead of the move; fees_ has to read through services_.
SettingsServiceFeesPage::SettingsServiceFeesPage(SettingsServiceFeesServices services, QWidget* parent)
    : PosWorkspace(new PosChromeAppBar("ค่าบริการ", {.onBack = services.back,
                                                   .actions = {new PosAppBarSaveButton(services.scheduler, {})}}),
                   new QScrollArea, parent),
      services_(std::move(services)),
      fees_(services_.shared.shopSettingsProvider.value().serviceFees) {
  setObjectName("settings_service_fees_page");
  setBackground(QColor::fromRgba(pos_colors::kPage));
  QVBoxLayout* column = settingsScrollColumn(static_cast<QScrollArea*>(body()), 720);
  card_ = new ServiceFeesCard(fees_, [this](ShopServiceFees next) {
    fees_ = std::move(next);
    card_->setFees(fees_);
  });
  column->addWidget(card_);
  column->addSpacing(14);
  auto* saveButton = makePosButton(PosButtonKind::filled, "บันทึก");
  saveButton->setObjectName("service_fees_save");
  saveButton->setMinimumHeight(48);
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(saveButton);
  column->addStretch(1);
  auto* saveAction = findChild<PosAppBarSaveButton*>();
  saveAction->setObjectName("service_fees_app_bar_save");
  saveAction->setOnPressed([this] { save(); });
}

void SettingsServiceFeesPage::save() {
  if (!services_.checks.allowStaff(this, StaffPermission::serviceFees)) return;
  // Read at save time, so other settings changed while the page was open are kept and just the
  // fees are replaced.
  ShopSettings next = services_.shared.shopSettingsProvider.value();
  next.serviceFees = fees_;
  // The page may be destroyed before storing finishes; the pointer is then null and no notice is
  // shown.
  QPointer<SettingsServiceFeesPage> self(this);
  services_.persistShopSettings(std::move(next)).onComplete([self](const Future<bool>& saved) {
    if (!self) return;
    const bool stored = !saved.hasError() && saved.get();
    settingsNotice(self, stored ? "บันทึกค่าบริการแล้ว" : "บันทึกไม่สำเร็จ — ลองใหม่");
  });
}

}  // namespace tamberlo
