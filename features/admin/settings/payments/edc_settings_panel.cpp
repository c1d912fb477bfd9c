/*
 * Keeps the terminal configurations of one shop in memory between loading and saving. load() fills
 * configs_, has the page's builder create the content and reports which channels are on. Switching
 * a channel or applying the editor changes configs_ and reports again, while only save() hands
 * them to the store. These steps are refused while loading_ or saving_ is set, or when the
 * signed-in user is no longer the one the panel was opened by.
 */
#include "features/admin/settings/payments/edc_settings_panel.hpp"

#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/parts/settings_form_parts.hpp"
#include "features/admin/settings/payments/beam_bolt_pairing_panel.hpp"
#include "features/admin/settings/payments/beam_merchant_onboarding_panel.hpp"
#include "features/admin/settings/payments/edc_edit_page.hpp"
#include "features/hub/till_shared_state.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/notices/demo_feature_notice.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
// The session is copied at opening, and sameActor() later compares against this copy. storeId_ is
// read from openedSession_, so the header must declare that member first.
EdcSettingsPanel::EdcSettingsPanel(PaymentSettingsServices& services, Builder builder,
                                   std::function<void(ChannelFlags)> onChannelFlags, QWidget* parent)
    : QWidget(parent),
      services_(services),
      builder_(std::move(builder)),
      onChannelFlags_(std::move(onChannelFlags)),
      openedSession_(services.shared.sessionProvider.value()),
      storeId_(openedSession_ ? openedSession_->storeId : std::string()) {
  setObjectName("edc_settings_panel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Nothing is loaded for a demo shop, so loading_ stays true and the edit, switch and save
  // methods return at once.
  if (DemoShop::isDemo(storeId_)) {
    layout->addWidget(new DemoFeatureNotice("EDC / SoftPOS"));
    return;
  }
  progress_ = new QWidget;
  auto* progressLayout = new QVBoxLayout(progress_);
  progressLayout->setContentsMargins(0, 24, 0, 24);
  progressLayout->addWidget(new PosSpinner(services_.scheduler, 28, 3), 0, Qt::AlignCenter);
  layout->addWidget(progress_);
  load();
}

// False also when nobody was signed in at opening or is signed in now.
bool EdcSettingsPanel::sameActor() const {
  const auto& current = services_.shared.sessionProvider.value();
  return current && openedSession_ && current->sameActor(*openedSession_);
}

Future<void> EdcSettingsPanel::load() {
  QPointer<EdcSettingsPanel> self(this);
  const EdcSettingsMap loaded = co_await services_.edcSettings.loadAll(storeId_);
  // Loaded for another shop or user: the panel keeps its progress indicator.
  if (!self || !self->sameActor()) co_return;
  self->configs_ = loaded;
  self->loading_ = false;
  self->showContent();
  self->notifyChannelFlags();
}

// Runs once, after configs_ is filled, because the builder reads the panel's state. A builder may
// return null, and then nothing is added.
void EdcSettingsPanel::showContent() {
  progress_->hide();
  content_ = builder_(*this);
  if (content_) layout()->addWidget(content_);
}

// Sends the full set of flags each time, not just the changed one. at() throws for a provider
// without an entry, so configs_ must hold one for every member of kEdcProviders.
void EdcSettingsPanel::notifyChannelFlags() {
  ChannelFlags flags;
  for (EdcProvider provider : kEdcProviders) flags[edcChannelId(provider)] = configs_.at(provider).channelOn();
  if (onChannelFlags_) onChannelFlags_(std::move(flags));
}

// Empty for a channel that is not a terminal channel, which the callers use to leave such channels
// alone. The result is a copy; changes have to be written back to configs_.
std::optional<EdcTerminalConfig> EdcSettingsPanel::configFor(const PaymentChannel& channel) const {
  for (EdcProvider provider : kEdcProviders) {
    if (edcChannelId(provider) == channel.id) return configs_.at(provider);
  }
  return std::nullopt;
}

// Empty ids are left out. A USB terminal with MID 123, no TID and test mode on gives "USB · MID
// 123 · โหมดทดลอง".
std::optional<std::string> EdcSettingsPanel::channelSubtitle(const PaymentChannel& channel) const {
  const auto config = configFor(channel);
  if (!config) return std::nullopt;
  QStringList parts{edcLinkLabel(config->linkType)};
  if (!config->merchantId.empty()) parts << "MID " + qs(config->merchantId);
  if (!config->terminalId.empty()) parts << "TID " + qs(config->terminalId);
  if (config->demoMode) parts << "โหมดทดลอง";
  return parts.join(" · ").toStdString();
}

void EdcSettingsPanel::setChannelEnabled(const PaymentChannel& channel, bool enabled) {
  const auto config = configFor(channel);
  if (!config || loading_ || saving_ || !sameActor()) return;
  configs_[config->provider] = config->copyWith({.enabled = enabled});
  notifyChannelFlags();
}

void EdcSettingsPanel::editChannel(const PaymentChannel& channel) {
  const auto config = configFor(channel);
  if (!config || loading_ || saving_ || !sameActor()) return;
  const EdcProvider provider = config->provider;
  PosNavigator* navigator = PosNavigator::of(this);
  if (!navigator) return;
  std::vector<QWidget*> extras;
  if (provider == EdcProvider::beamBolt) {
    const auto& session = services_.shared.sessionProvider.value();
    std::string shopName = trimWhitespace(services_.shared.shopSettingsProvider.value().shopName);
    // An empty or blank name in the shop settings falls back to the store name of the session.
    if (shopName.empty()) shopName = session ? session->storeName : "-";
    extras.push_back(new BeamMerchantOnboardingPanel(services_, storeId_, shopName, session && session->isAdmin));
    extras.push_back(new BeamBoltPairingPanel(services_, storeId_));
  }
  QPointer<EdcSettingsPanel> self(this);
  // The callback needs the page that is only just being constructed, so it shares a holder that is
  // filled right after. The inner pointer turns null when the page is deleted.
  auto editor = std::make_shared<QPointer<QWidget>>();
  *editor = new EdcEditPage(
      configs_.at(provider),
      [self, editor](EdcTerminalConfig edited) {
        if (self && *editor) self->applyEdit(std::move(edited), *editor);
      },
      std::move(extras));
  navigator->push(*editor);
}

void EdcSettingsPanel::applyEdit(EdcTerminalConfig config, QWidget* editor) {
  // Another user signed in, or a save runs: the editor stays open.
  if (!sameActor() || saving_) return;
  // The provider is read for the key before the assignment empties config, so the move is in order
  // here.
  configs_[config.provider] = std::move(config);
  notifyChannelFlags();
  if (PosNavigator* navigator = PosNavigator::of(editor)) {
    // Pops only if the editor is the top page; otherwise another page would be closed in its
    // place.
    if (PosRoute* route = PosNavigator::routeOf(editor); route && navigator->top() == route) navigator->pop();
  }
}

Future<bool> EdcSettingsPanel::save(bool toast) {
  if (loading_ || saving_ || !sameActor()) co_return false;
  saving_ = true;
  QPointer<EdcSettingsPanel> self(this);
  std::optional<EdcSettingsSaveResult> result;
  try {
    // The service can ask stillShown whether the panel exists during the save. saving_ blocks
    // edits meanwhile, so configs_ does not change under a running save.
    result = co_await services_.edcSave.save(
        {.opening = openedSession_, .configs = configs_, .stillShown = [self] { return !self.isNull(); }});
  } catch (...) {
    // Without this reset a failed save would block every later edit and save. The error still goes
    // to the caller.
    if (self) self->saving_ = false;
    throw;
  }
  if (self) self->saving_ = false;
  // A dropped save is silent. result lives in the coroutine, so it can be returned even if the
  // panel is gone.
  if (self && toast && result->outcome != EdcSettingsSaveResult::Outcome::dropped)
    settingsNotice(self, result->saved() ? QString("บันทึกการตั้งค่า EDC ของร้านแล้ว") : qs(result->message));
  co_return result->saved();
}

}  // namespace tamberlo
