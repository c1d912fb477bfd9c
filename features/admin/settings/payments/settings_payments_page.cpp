/*
 * Edits the payment channels on a working copy, channels_, which the card displays and reports
 * changes to. Changes from the card, from the terminal panel and, for staff, from the stored
 * settings go through setChannels(), which keeps copy and card alike. save() writes the terminals
 * first and continues only if that succeeded, then merges the copy with the stored list and writes
 * the shop settings. The session seen at opening is kept, and saving stops once a different actor
 * is signed in. Built-in channels found missing at opening are written back once, after the page
 * is first shown.
 */
#include "features/admin/settings/payments/settings_payments_page.hpp"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/demo_shop.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "features/admin/settings/payments/edc_settings_panel.hpp"
#include "features/admin/settings/payments/payment_channels_card.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/state/qt_subscription.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/frames/demo_restricted_page.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// Both lookups go by id alone, so a renamed or moved channel is still found.
bool holdsChannel(const std::vector<PaymentChannel>& channels, const std::string& id) {
  return std::any_of(channels.begin(), channels.end(), [&id](const PaymentChannel& c) { return c.id == id; });
}

// The pointer points into the vector passed in and is valid only until that vector is changed or
// destroyed.
const PaymentChannel* channelById(const std::vector<PaymentChannel>& channels, const std::string& id) {
  auto found = std::find_if(channels.begin(), channels.end(), [&id](const PaymentChannel& c) { return c.id == id; });
  return found == channels.end() ? nullptr : &*found;
}

}  // namespace

// The base class is built before any member, so services is still intact there and may only be
// moved from afterwards. openedSession_ reads services_ and must stay declared after it, because
// members are initialised in declaration order.
SettingsPaymentsPage::SettingsPaymentsPage(PaymentSettingsServices services, QWidget* parent)
    : PosWorkspace(
          new PosChromeAppBar("ช่องทางชำระเงิน",
                              {.onBack = services.back,
                               .actions = {new PosAppBarSaveButton(services.scheduler, {}, MaterialIcon("save"))}}),
          new QScrollArea, parent),
      services_(std::move(services)),
      openedSession_(services_.shared.sessionProvider.value()) {
  setObjectName("settings_payments_page");
  setBackground(QColor::fromRgba(pos_colors::kPage));
  TillSharedState& shared = services_.shared;
  const ShopSettings& settings = shared.shopSettingsProvider.value();
  // Tested on the stored list, before ensureBuiltins() fills the working copy; on the filled copy
  // there would be nothing left to detect.
  const bool missingBuiltin = PaymentChannel::needsBuiltinRestore(settings.paymentChannels);
  channels_ = PaymentChannel::ensureBuiltins(settings.paymentChannels);
  restorePending_ = missingBuiltin && !DemoShop::isDemo(openedSession_ ? openedSession_->storeId : std::string());

  QVBoxLayout* column = settingsScrollColumn(static_cast<QScrollArea*>(body()), 960);
  // edcPanel_ is assigned only when the panel's constructor has returned, so the builder and the
  // card's callbacks use the panel they are handed. They hold it by reference, so the card must
  // not call them after the panel is gone.
  edcPanel_ = new EdcSettingsPanel(
      services_,
      [this](EdcSettingsPanel& panel) -> QWidget* {
        card_ = new PaymentChannelsCard(
            services_, channels_,
            {.onChanged = [this](std::vector<PaymentChannel> list) { setChannels(std::move(list)); },
             .onEditTerminal = [&panel](const PaymentChannel& c) { panel.editChannel(c); },
             .onTerminalEnabled = [&panel](const PaymentChannel& c, bool on) { panel.setChannelEnabled(c, on); },
             .terminalSubtitle = [&panel](const PaymentChannel& c) { return panel.channelSubtitle(c); }});
        return card_;
      },
      [this](EdcSettingsPanel::ChannelFlags flags) { applyChannelFlags(flags); });
  column->addWidget(edcPanel_);
  column->addSpacing(14);
  saveButton_ = makePosButton(PosButtonKind::filled, "บันทึกทั้งหมด");
  saveButton_->setObjectName("payments_save_all");
  saveButton_->setMinimumHeight(48);
  connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(saveButton_);
  column->addStretch(1);
  // The button was created in the base class arguments with an empty handler, so it is looked up
  // here to be given the real one. Both save buttons lead to the same save().
  saveAction_ = findChild<PosAppBarSaveButton*>();
  saveAction_->setObjectName("payments_app_bar_save");
  saveAction_->setOnPressed([this] { save(); });

  // A staff member's working copy follows the owner's channels changed
  // elsewhere; the owner's copy is never replaced.
  auto previous = std::make_shared<std::vector<PaymentChannel>>(settings.paymentChannels);
  // The last seen list is held through a shared pointer because the listener has to replace it on
  // each call. It is updated for owners as well, so the next comparison is with the latest list
  // and not with the one at opening.
  bindToLifetime(this, shared.shopSettingsProvider.listen([this, previous](const ShopSettings& next) {
    const bool changedElsewhere = !PaymentChannel::ownerSettingsUnchanged(*previous, next.paymentChannels);
    *previous = next.paymentChannels;
    if (!services_.isShopOwner.value() && changedElsewhere) {
      setChannels(PaymentChannel::ensureBuiltins(next.paymentChannels));
    }
  }));
  // Losing ownership discards the unsaved edits and returns to the stored list. Gaining it changes
  // nothing in the working copy.
  bindToLifetime(this, services_.isShopOwner.listen([this](bool owner) {
    if (!owner)
      setChannels(PaymentChannel::ensureBuiltins(services_.shared.shopSettingsProvider.value().paymentChannels));
  }));
}

// The demo test comes before construction, so in the demo shop no listeners are registered and no
// restore is scheduled.
QWidget* SettingsPaymentsPage::forSession(PaymentSettingsServices services) {
  const auto& session = services.shared.sessionProvider.value();
  if (DemoShop::isDemo(session ? session->storeId : std::string())) {
    auto* page = new DemoRestrictedPage("ช่องทางชำระเงิน");
    page->setObjectName("settings_payments_demo");
    return page;
  }
  return new SettingsPaymentsPage(std::move(services));
}

// A widget gets this event each time it is shown. The flag is cleared before the task is posted,
// so showing the page again cannot queue a second write.
void SettingsPaymentsPage::showEvent(QShowEvent* event) {
  PosWorkspace::showEvent(event);
  if (!restorePending_) return;
  restorePending_ = false;
  // After the first frame, so the write never delays the page.
  QPointer<SettingsPaymentsPage> self(this);
  // The page may be closed before the task runs; the guarded pointer is then null and nothing is
  // written.
  services_.scheduler.post([self] {
    if (self) self->restoreBuiltins();
  });
}

// Writes the settings stored at this moment with only the channel list replaced by the working
// copy.
Future<void> SettingsPaymentsPage::restoreBuiltins() {
  QPointer<SettingsPaymentsPage> self(this);
  ShopSettings next = services_.shared.shopSettingsProvider.value();
  next.paymentChannels = channels_;
  try {
    co_await services_.persistShopSettings(std::move(next));
  } catch (...) {
    // The notice does not depend on the write.
  }
  // Members may be touched after the wait only through self, since the page can be closed while
  // the write runs.
  if (!self || self->restoreNoticeShown_) co_return;
  self->restoreNoticeShown_ = true;
  settingsNotice(self, "กู้คืนเงินโอนแล้ว — กดแก้ไขเพื่ออัพโหลดรูป QR");
}

// False when there is no session now or there was none at opening, so without a sign-in nothing is
// saved and no flags are applied.
bool SettingsPaymentsPage::sameActor() const {
  const auto& current = services_.shared.sessionProvider.value();
  return current && openedSession_ && current->sameActor(*openedSession_);
}

// Runs before the card exists too, hence the null test. The card is given the completed list, so
// it shows what the page holds.
void SettingsPaymentsPage::setChannels(std::vector<PaymentChannel> channels) {
  channels_ = PaymentChannel::ensureBuiltins(channels);
  if (card_) card_->setChannels(channels_);
}

// Changes only channels named in the map. With A and B both on and flags holding just A as false,
// A goes off and B stays on.
void SettingsPaymentsPage::applyChannelFlags(const std::map<std::string, bool>& flags) {
  if (!sameActor()) return;
  std::vector<PaymentChannel> next = channels_;
  for (PaymentChannel& channel : next) {
    if (auto flag = flags.find(channel.id); flag != flags.end()) channel.enabled = flag->second;
  }
  setChannels(std::move(next));
}

void SettingsPaymentsPage::setSaving(bool saving) {
  saving_ = saving;
  saveAction_->setBusy(saving);
  saveButton_->setEnabled(!saving);
}

// Working copy first, then stored channels it does not hold. With a copy of A, B and a stored list
// of A, C, the result starts as A, B, C, with A as edited on this page.
std::vector<PaymentChannel> SettingsPaymentsPage::merged() const {
  const std::vector<PaymentChannel>& stored = services_.shared.shopSettingsProvider.value().paymentChannels;
  std::vector<PaymentChannel> merged = channels_;
  for (const PaymentChannel& channel : stored) {
    if (!holdsChannel(channels_, channel.id)) merged.push_back(channel);
  }
  merged = PaymentChannel::ensureBuiltins(merged);
  for (PaymentChannel& channel : merged) {
    // A terminal channel takes its on/off state from the stored list: switched on in the copy but
    // stored as off, it ends up off. Its other fields stay as in the working copy, and with no
    // stored entry so does the switch.
    if (channel.id.starts_with("edc_")) {
      // The terminal configuration decides a card-terminal channel.
      if (const PaymentChannel* kept = channelById(stored, channel.id)) channel.enabled = kept->enabled;
    } else if (const PaymentChannel* edited = channelById(channels_, channel.id)) {
      // Puts the page's edit back in case ensureBuiltins() altered that channel.
      channel = *edited;
    }
  }
  return PaymentChannel::ensureBuiltins(merged);
}

Future<void> SettingsPaymentsPage::save() {
  if (!sameActor()) {
    settingsNotice(this, "ผู้ใช้เปลี่ยนแล้ว กรุณาเปิดหน้าตั้งค่าใหม่");
    co_return;
  }
  // Two buttons start this method and it waits twice, so a second call during a save ends here and
  // does not write again.
  if (saving_) co_return;
  setSaving(true);
  QPointer<SettingsPaymentsPage> self(this);
  std::optional<QString> failure;
  bool terminals = false;
  try {
    // A false answer and an exception both stop the save before the list is written; only the
    // exception brings its own text.
    terminals = edcPanel_ ? co_await edcPanel_->save() : false;
  } catch (const std::exception& error) {
    // A terminal write that failed outright: its own text, no list written.
    failure = QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  // The actor is tested again because the session may have changed during the wait. In that case
  // the buttons are released and the save ends without a notice, unless the terminals threw an
  // error.
  if (failure || !self->sameActor() || !terminals) {
    self->setSaving(false);
    if (failure) {
      settingsNotice(self, *failure);
    } else if (self->sameActor()) {
      settingsNotice(self, "ยังบันทึกการตั้งค่า EDC ไม่สำเร็จ กรุณาลองใหม่");
    }
    co_return;
  }
  // Merged only after the terminal write, so the stored list is read as it is now, including
  // changes that arrived during the wait. The settings below are read afresh for the same reason.
  self->channels_ = self->merged();
  ShopSettings next = self->services_.shared.shopSettingsProvider.value();
  next.paymentChannels = self->channels_;
  bool stored = false;
  try {
    stored = co_await self->services_.persistShopSettings(std::move(next));
  } catch (...) {
    stored = false;
  }
  if (!self) co_return;
  self->setSaving(false);
  // The card gets the merged list even when the write failed, because channels_ already holds it
  // and a retry starts from there.
  if (self->card_) self->card_->setChannels(self->channels_);
  settingsNotice(self, stored ? "บันทึกช่องทางชำระเงิน · พร้อมเพย์ · EDC แล้ว" : "บันทึกไม่สำเร็จ — ลองใหม่");
}

}  // namespace tamberlo
