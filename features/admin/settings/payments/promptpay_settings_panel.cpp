/*
 * Shows and stores the shop's PromptPay receiver. The constructor fills the form once, then
 * rebuild() runs on every change of session, ownership or shop settings and decides what is
 * visible, editable and refreshed. An owner's typing lives in the fields and printOnSlip_ until
 * save() checks it and writes it, together with the edited channel, in one settings write. Staff
 * get the stored values put back on each rebuild, and save() refuses them.
 */
#include "features/admin/settings/payments/promptpay_settings_panel.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/payments/promptpay_qr.hpp"
#include "ui/notices/demo_feature_notice.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// The layout passed in already belongs to a widget, so addWidget() gives the new field its parent
// and the caller does not own it.
QLineEdit* promptPayField(QVBoxLayout* layout, const QString& label, const char* name) {
  layout->addWidget(posWrappedLabel(label, 13, pos_colors::kSlate, 600));
  auto* field = new QLineEdit;
  field->setObjectName(name);
  layout->addWidget(field);
  return field;
}

}  // namespace

PromptPaySettingsPanel::PromptPaySettingsPanel(TillSharedState& shared, StateHolder<bool>& isShopOwner,
                                               std::function<Future<bool>(ShopSettings)> persistShopSettings,
                                               QWidget* parent)
    : QWidget(parent),
      shared_(shared),
      isShopOwner_(isShopOwner),
      persistShopSettings_(std::move(persistShopSettings)) {
  setObjectName("promptpay_settings_panel");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  demo_ = new DemoFeatureNotice("พร้อมเพย์");
  outer->addWidget(demo_);
  form_ = new QWidget;
  auto* layout = new QVBoxLayout(form_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  outer->addWidget(form_);
  layout->addWidget(posWrappedLabel("ตั้งค่ารับเงินพร้อมเพย์", 16, pos_colors::kInk, 800));
  layout->addWidget(posWrappedLabel("สร้าง QR ตามยอดบิลอัตโนมัติ · ซิงค์ทุกเครื่องของร้าน", 13, pos_colors::kSlate));
  ownerNotice_ = posWrappedLabel("ใช้พร้อมเพย์ที่เจ้าของร้านตั้งค่า · พนักงานดูข้อมูลและรับเงินได้", 13, 0xFFB54708, 600);
  ownerNotice_->setObjectName("promptpay_owner_settings_notice");
  layout->addWidget(ownerNotice_);

  // An owner's fields are filled only here, because rebuild() leaves them alone for an owner.
  const ShopSettings& stored = shared_.shopSettingsProvider.value();
  id_ = promptPayField(layout, "เลขพร้อมเพย์รับเงินของร้าน", "promptpay_receiver_id");
  id_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  id_->setText(qs(stored.promptPayId));
  layout->addWidget(posWrappedLabel("เบอร์ 10 หลัก / เลขประชาชนหรือภาษี 13 หลัก / e-Wallet 15 หลัก", 12, pos_colors::kSlate));
  name_ = promptPayField(layout, "ชื่อบัญชีพร้อมเพย์", "promptpay_account_name");
  name_->setText(qs(stored.promptPayName));
  printOnSlip_ = stored.printPromptPayOnSlip;
  QLabel* printSubtitle = nullptr;
  print_ = settingsSwitch("พิมพ์ QR พร้อมเพย์ลงสลิป (ค่าเริ่มต้น)", layout, &printSubtitle);
  print_->setObjectName("promptpay_print_default");
  printSubtitle->setText("แคชเชียร์เปลี่ยนได้ต่อบิลตอนชำระเงิน");
  // setChecked() in rebuild() also fires this signal. Without the owner test, showing the stored
  // value to staff would overwrite printOnSlip_, the choice that rebuild() shows again once the
  // user is an owner.
  connect(print_, &QCheckBox::toggled, this, [this](bool on) {
    if (isShopOwner_.value()) printOnSlip_ = on;
  });
  error_ = posWrappedLabel("", 13, 0xFF9F1239, 600);
  error_->setObjectName("promptpay_error");
  error_->hide();
  layout->addWidget(error_);

  // rebuild() reads the session, the owner flag and the shop settings, so each of the three needs
  // its own listener.
  bindToLifetime(this, shared_.sessionProvider.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, isShopOwner_.listen([this](const auto&) { rebuild(); }));
  bindToLifetime(this, shared_.shopSettingsProvider.listen([this](const auto&) { rebuild(); }));
  rebuild();
}

// isHidden() tells whether the label itself was hidden. isVisible() would also be false while a
// parent is not shown, and the error would then be reported as empty.
QString PromptPaySettingsPanel::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void PromptPaySettingsPanel::setError(const QString& text) {
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
}

// Safe to call repeatedly: it derives everything from current state. The demo notice and the form
// exclude each other, and the form stays built while hidden, so its contents survive.
void PromptPaySettingsPanel::rebuild() {
  const bool demo = DemoShop::isDemo(shared_.sessionStoreId());
  demo_->setVisible(demo);
  form_->setVisible(!demo);
  const bool owner = isShopOwner_.value();
  ownerNotice_->setVisible(!owner);
  id_->setReadOnly(!owner);
  name_->setReadOnly(!owner);
  print_->setEnabled(owner);
  // Ends here for an owner, so a settings change arriving from elsewhere does not wipe an id or
  // name being typed. The switch is set from the unsaved choice, not from the stored one.
  if (owner) {
    print_->setChecked(printOnSlip_);
    return;
  }
  // Staff always see what the shop has stored.
  const ShopSettings& stored = shared_.shopSettingsProvider.value();
  print_->setChecked(stored.printPromptPayOnSlip);
  // Without a session the id and name keep their last text; the switch above has already been
  // updated.
  if (!shared_.sessionProvider.value()) return;
  id_->setText(qs(stored.promptPayId));
  name_->setText(qs(stored.promptPayName));
}

// The checks run in order and the first that fails ends the save, so only one reason is shown at a
// time. The demo shop is the exception: it returns false with no text, since its form is hidden.
Future<bool> PromptPaySettingsPanel::save(PaymentChannel channel) {
  if (DemoShop::isDemo(shared_.sessionStoreId())) co_return false;
  if (!isShopOwner_.value()) {
    setError("เจ้าของร้านเท่านั้นที่ตั้งค่าพร้อมเพย์ได้");
    co_return false;
  }
  if (trimWhitespace(channel.name).empty()) {
    setError("กรอกชื่อช่องทางชำระเงิน");
    co_return false;
  }
  // An empty receiver is accepted and stored as empty. A field holding only spaces is trimmed to
  // empty first, so it skips the validity check and passes too.
  const std::string receiver = trimWhitespace(id_->text().toStdString());
  if (!receiver.empty() && !PromptPayQr::isValidId(receiver)) {
    setError(kBadReceiver);
    co_return false;
  }
  // Clears the reason left by an earlier attempt, so it does not stay on screen during this write.
  setError({});
  QPointer<PromptPaySettingsPanel> self(this);
  bool stored = false;
  try {
    // Starts from a copy of the current settings and changes four fields, so the rest of the
    // shop's settings are written back as they stand.
    ShopSettings next = shared_.shopSettingsProvider.value();
    std::vector<PaymentChannel> channels = PaymentChannel::ensureBuiltins(next.paymentChannels);
    // The edited channel replaces the entry with the same id in place, which keeps the list's
    // order. An id that matches nothing adds no entry.
    for (PaymentChannel& entry : channels) {
      if (entry.id == channel.id) entry = channel;
    }
    next.promptPayId = receiver;
    next.promptPayName = trimWhitespace(name_->text().toStdString());
    next.printPromptPayOnSlip = printOnSlip_;
    next.paymentChannels = std::move(channels);
    // A thrown error counts as a refused write, so the caller gets false in both cases.
    stored = co_await persistShopSettings_(std::move(next));
  } catch (...) {
    stored = false;
  }
  // The panel may have been destroyed during the wait, so the error is shown only if it still
  // exists. The result is returned either way.
  if (!stored && self) self->setError("บันทึกพร้อมเพย์ไม่สำเร็จ กรุณาลองใหม่");
  co_return stored;
}

}  // namespace tamberlo
