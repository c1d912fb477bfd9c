/*
 * Draws the owner's account deletion flow from an AccountDeletionService and hands the owner's
 * choices back to it. Nothing is patched in place: a change from the service listener, the consent
 * box or the identity step ends in redraw(), which discards the old content and builds new content
 * from the service's manifest, receipts and error plus a few flags of the panel. The path runs
 * from picking an identity in prepareWith() to a manifest, then consent and askSubmit(), then a
 * receipt with its finalize, cancel and refresh buttons. Submit, finalize and cancel wait for a
 * confirm dialog first.
 */
#include "features/auth/owner_account_deletion_panel.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "features/auth/account_deletion_widgets.hpp"
#include "platform/cloud/cloud_user.hpp"
#include "services/auth/account_deletion_texts.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {

namespace {

namespace widgets = account_deletion_widgets;

// Pads with zeros to two places, so 7 gives "07" and 12 stays "12".
QString twoDigits(int value) { return QString("%1").arg(value, 2, 10, QChar('0')); }

// The key becomes the object name, by which the button can be found. The enabled state is set once
// here and not updated later, since the next redraw() builds a new button.
QPushButton* panelButton(PosButtonKind kind, const QString& text, const char* key, bool enabled) {
  QPushButton* button = makePosButton(kind, text);
  button->setObjectName(key);
  button->setEnabled(enabled);
  button->setMinimumHeight(44);
  return button;
}

}  // namespace

OwnerAccountDeletionPanel::OwnerAccountDeletionPanel(AccountDeletionService& service,
                                                     std::optional<std::string> currentShop,
                                                     SelectIdentity selectIdentity, std::function<void()> back,
                                                     QWidget* parent)
    : QWidget(parent),
      service_(&service),
      currentShop_(std::move(currentShop)),
      selectIdentity_(std::move(selectIdentity)),
      back_(std::move(back)) {
  setObjectName("owner_account_deletion_panel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The callback captures this unguarded, so the subscription is kept in a member and must not
  // outlive the panel.
  listening_ = service_->listen([this] { redraw(); });
  redraw();
  QPointer<OwnerAccountDeletionPanel> self(this);
  // Restoring waits for the event loop, so the constructor has returned before the service starts
  // on it. The call is dropped if the panel is deleted first.
  QTimer::singleShot(0, this, [self] {
    if (self) self->service_->restoreReceipt();
  });
}

void OwnerAccountDeletionPanel::setCurrentShop(std::optional<std::string> currentShop) {
  // An equal value, including none to none, causes no rebuild.
  if (currentShop == currentShop_) return;
  currentShop_ = std::move(currentShop);
  redraw();
}

// identityBusy_ covers the time the owner spends choosing an identity, before prepare() has been
// called on the service.
bool OwnerAccountDeletionPanel::busy() const { return service_->busy() || identityBusy_; }

void OwnerAccountDeletionPanel::redraw() {
  // redraw() can be reached from a signal of a widget inside content_, such as the consent box, so
  // the old tree must not be deleted on the spot. It is hidden and taken out of the layout now,
  // and freed once control is back in the event loop.
  if (content_) {
    content_->hide();
    layout()->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(widgets::title("ลบบัญชี TAMBERLO"));
  column->addWidget(widgets::line("ลบบัญชีเข้าสู่ระบบและร้านทั้งหมดที่บัญชีนี้เป็นเจ้าของ ควรส่งออกข้อมูลที่ต้องใช้ก่อน"));
  const auto& receipt = service_->receipt();
  const bool activeRequest = receipt && !receipt->isTerminal();
  const bool deleted = receipt && receipt->accountDeleted;
  // Identity buttons and manifest appear without a receipt, or with a terminal one whose account
  // was not deleted, so that a new request can start. An open request or a completed deletion
  // hides them.
  if (!activeRequest && !deleted) {
    auto* identities = new QHBoxLayout;
    for (const auto& [text, key, provider] : {std::tuple{"ยืนยัน Google", "deletion_google", cloud_provider::kGoogle},
                                              std::tuple{"ยืนยัน Apple", "deletion_apple", cloud_provider::kApple}}) {
      QPushButton* button = panelButton(PosButtonKind::outlined, text, key, !busy());
      // The connection owns its copy of the provider, so the reference passed to prepareWith()
      // stays valid even after the redraw() in there has scheduled this button for deletion.
      connect(button, &QPushButton::clicked, this, [this, provider = std::string(provider)] { prepareWith(provider); });
      identities->addWidget(button);
    }
    column->addLayout(identities);
    if (service_->manifest()) addManifest(column, *service_->manifest());
  }
  if (receipt) addReceipt(column, *receipt);
  addRequestButtons(column);
  if (identityFailed_) column->addWidget(widgets::line("ยืนยันบัญชีไม่สำเร็จ กรุณาลองใหม่"));
  if (service_->error()) {
    QLabel* error = widgets::line(qs(accountDeletionMessage(*service_->error())));
    error->setObjectName("account_deletion_error");
    column->addWidget(error);
    // Every rebuild makes a new label, so the text is compared with the last one to announce an
    // error only once. When there is no error the remembered text is cleared, and the same error
    // coming back later is announced again.
    if (error->text() != lastError_) widgets::announce(error);
    lastError_ = error->text();
  } else {
    lastError_.clear();
  }
  if (busy()) column->addWidget(widgets::progressBar());
  layout()->addWidget(content_);
}

void OwnerAccountDeletionPanel::addManifest(QVBoxLayout* column, const AccountDeletionManifest& manifest) {
  column->addWidget(widgets::line("ร้านที่จะถูกลบ (" + QString::number(manifest.storeIds.size()) + ")", 15, 700));
  if (manifest.storeIds.empty()) {
    column->addWidget(widgets::line("บัญชีนี้ไม่มีร้านที่เป็นเจ้าของ จะลบเฉพาะบัญชีเข้าสู่ระบบนี้"));
  }
  for (const std::string& code : manifest.storeIds) {
    // Each id needs an entry in storeNames, as at() throws for a missing one. The entry may be an
    // empty name; then the line shows the code alone.
    const std::string& name = manifest.storeNames.at(code);
    column->addWidget(widgets::line(name.empty() ? qs(code) : qs(name) + " · " + qs(code)));
  }
  const auto& ids = manifest.storeIds;
  // With "A1" as the current shop and "B2" and "C3" in the list, the line names A1. An empty list
  // also counts as not containing it.
  if (currentShop_ && std::find(ids.begin(), ids.end(), *currentShop_) == ids.end()) {
    QLabel* excluded = widgets::line(qs("ร้าน " + *currentShop_ + " ไม่อยู่ในรายชื่อนี้ และจะไม่ถูกลบจากคลาวด์"));
    excluded->setObjectName("deletion_current_shop_excluded");
    column->addWidget(excluded);
  }
  for (const std::string& retention : manifest.retentionSummary) column->addWidget(widgets::line(qs(retention), 13));
  if (!manifest.blockers.empty()) {
    const auto& blockers = manifest.blockers;
    // This one blocker picks the specific text even when others stand beside it; without it the
    // general text is used.
    const bool sharedAdmin = std::find(blockers.begin(), blockers.end(),
                                       "shared_platform_admin_reference_cleanup_required") != blockers.end();
    column->addWidget(widgets::line(sharedAdmin ? "บัญชีนี้มีสิทธิ์ดูแลแพลตฟอร์มหรือข้อมูลที่ใช้ร่วมกัน ต้องจัดการสิทธิ์และข้อมูลนั้นก่อนลบบัญชี"
                                                : "ยังลบไม่ได้ เพราะข้อมูลบัญชีหรือร้านต้องตรวจสอบเพิ่มเติม"));
  }
  column->addWidget(widgets::line("ข้อมูลเก่าที่ระบุร้านไม่ได้ และแคชที่ใช้ร่วมกับร้านอื่นจะยังอยู่ในเครื่อง", 13));
  const bool canSubmit = service_->canSubmit();
  auto* consent = new QCheckBox("ฉันต้องการลบบัญชีนี้และร้านทั้งหมดในรายชื่อ");
  consent->setObjectName("deletion_consent");
  // The tick lives in consent_, because the box itself is replaced on each redraw. It is restored
  // before toggled is connected; the other way round, restoring a tick would start a redraw inside
  // this one.
  consent->setChecked(consent_);
  consent->setEnabled(!busy() && canSubmit);
  connect(consent, &QCheckBox::toggled, this, [this](bool on) {
    consent_ = on;
    redraw();
  });
  column->addWidget(consent);
  // A tick alone is not enough: the button stays disabled while something runs or the service does
  // not allow submitting.
  QPushButton* submit =
      panelButton(PosButtonKind::filled, "ลบบัญชี", "account_deletion_submit", !busy() && consent_ && canSubmit);
  connect(submit, &QPushButton::clicked, this, [this] { askSubmit(); });
  column->addWidget(submit);
}

void OwnerAccountDeletionPanel::addReceipt(QVBoxLayout* column, const AccountDeletionReceipt& receipt) {
  const auto& local = service_->localReceipt();
  QLabel* status = widgets::line(qs(accountDeletionStatusLine(receipt, local && local->localCleaned)), 15, 700);
  status->setObjectName("account_deletion_status");
  column->addWidget(status);
  // Rebuilds that leave the status line unchanged are not announced.
  if (status->text() != lastStatus_) widgets::announce(status);
  lastStatus_ = status->text();
  // Both this reason and a time are needed. The time is converted to local, so a wait until five
  // past nine reads 09:05, without a date.
  if (receipt.waitingReason == "custom_token_quiescence" && receipt.waitUntil) {
    const DateTime at = receipt.waitUntil->toLocal();
    column->addWidget(
        widgets::line("ตรวจสถานะได้อีกครั้งหลัง " + twoDigits(at.hour()) + ":" + twoDigits(at.minute()) + " น."));
  }
  for (const std::string& retention : receipt.retentionSummary) column->addWidget(widgets::line(qs(retention), 13));
  if (receipt.awaitsIdentityDeletion()) {
    QPushButton* finalize = panelButton(PosButtonKind::filled, "ยืนยันและลบบัญชีขั้นสุดท้าย", "deletion_finalize", !busy());
    connect(finalize, &QPushButton::clicked, this, [this] { askFinalize(); });
    column->addWidget(finalize);
  }
  if (receipt.accountDeleted) {
    column->addWidget(widgets::line("ข้อมูลเก่าที่ระบุร้านไม่ได้ และแคชที่ใช้ร่วมกับร้านอื่นยังคงอยู่", 13));
  }
  if (receipt.canCancel) {
    QPushButton* cancel = panelButton(PosButtonKind::text, "ยกเลิกคำขอ", "account_deletion_cancel", !busy());
    connect(cancel, &QPushButton::clicked, this, [this] { askCancel(); });
    column->addWidget(cancel);
  }
}

void OwnerAccountDeletionPanel::addRequestButtons(QVBoxLayout* column) {
  const auto& local = service_->localReceipt();
  const bool deleted = service_->receipt() && service_->receipt()->accountDeleted;
  const bool cleaned = deleted && local && local->localCleaned;
  // cleaned implies a local receipt, so refresh and back never appear together; without a local
  // receipt neither appears. An account already deleted but not yet cleaned up locally keeps the
  // refresh button.
  if (local && !cleaned) {
    QPushButton* refresh = panelButton(PosButtonKind::outlined, "ตรวจสถานะ", "account_deletion_refresh", !busy());
    connect(refresh, &QPushButton::clicked, this, [this] { service_->refresh(); });
    column->addWidget(refresh);
  }
  if (cleaned) {
    QPushButton* back = panelButton(PosButtonKind::filled, "กลับหน้าเข้าสู่ระบบ", "deletion_back_login", true);
    connect(back, &QPushButton::clicked, this, [this] {
      if (back_) back_();
    });
    column->addWidget(back);
  }
}

// Runs the identity choice and the service's prepare() as one chain. A failure in either step ends
// in the same onComplete, which clears identityBusy_ and enables the buttons again.
void OwnerAccountDeletionPanel::prepareWith(const std::string& provider) {
  if (busy()) return;
  identityBusy_ = true;
  // Consent given for an earlier manifest must not carry over to the one being prepared.
  consent_ = false;
  identityFailed_ = false;
  redraw();
  QPointer<OwnerAccountDeletionPanel> self(this);
  // Without a selector the chain starts from a finished future and goes straight to prepare().
  Future<void> selected = selectIdentity_ ? selectIdentity_(provider) : Future<void>::done();
  selected
      .then([self, provider] {
        // The panel may be deleted while the owner is choosing; prepare() is then not called.
        if (!self) return Future<void>::done();
        return self->service_->prepare(provider);
      })
      .onComplete([self](const Future<void>& done) {
        if (!self) return;
        self->identityFailed_ = done.hasError();
        self->identityBusy_ = false;
        self->redraw();
      });
}

void OwnerAccountDeletionPanel::askSubmit() {
  const auto& manifest = service_->manifest();
  if (!manifest) return;
  // A copy, since the manifest reference belongs to the service and may show other contents by the
  // time the dialog is answered.
  const std::string digest = manifest->manifestDigest;
  const QString text = "รวมบัญชีเข้าสู่ระบบและร้านทั้ง " + QString::number(manifest->storeIds.size()) +
                       " ร้านที่แสดงด้านบน พนักงานจะเข้าใช้ร้านเหล่านี้ไม่ได้เมื่อเริ่มลบแล้ว ";
  QPointer<OwnerAccountDeletionPanel> self(this);
  widgets::confirm(this, "ลบบัญชี TAMBERLO นี้?", text).then([self, digest](bool yes) {
    if (!yes || !self) return;
    // A manifest renewed while the dialog was open was not the one confirmed.
    const auto& held = self->service_->manifest();
    if (!held || held->manifestDigest != digest) return;
    self->service_->submit(held->storeIds);
    // The tick is used up by this submit; another one needs fresh consent.
    self->consent_ = false;
    self->redraw();
  });
}

// The answer arrives through a callback, possibly after the panel is deleted, so both a yes and a
// live panel are required before the service is called.
void OwnerAccountDeletionPanel::askFinalize() {
  QPointer<OwnerAccountDeletionPanel> self(this);
  widgets::confirm(this, "ดำเนินการขั้นสุดท้าย", "ยืนยันบัญชีเดิมเพื่อยกเลิกการเชื่อมต่อและลบบัญชีเข้าสู่ระบบ").then([self](bool yes) {
    if (yes && self) self->service_->finalize();
  });
}

void OwnerAccountDeletionPanel::askCancel() {
  QPointer<OwnerAccountDeletionPanel> self(this);
  widgets::confirm(this, "ยกเลิกคำขอลบบัญชี?", "ยกเลิกได้ก่อนระบบเริ่มลบเท่านั้น").then([self](bool yes) {
    if (yes && self) self->service_->cancel();
  });
}

}  // namespace tamberlo
