#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "domain/models/payments/payment_channel.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/admin/settings/payments/payment_settings_services.hpp"
#include "services/payments/edc_settings_store.hpp"

namespace tamberlo {

// The shop's four card-terminal configurations on the payments page. It
// loads them once, keeps every change in memory and tells the page which
// terminal channels are on; `save` stores them and brings the terminal
// channels of the shop settings in line.
class EdcSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  using Builder = std::function<QWidget*(EdcSettingsPanel& panel)>;
  using ChannelFlags = std::map<std::string, bool>;

  EdcSettingsPanel(PaymentSettingsServices& services, Builder builder, std::function<void(ChannelFlags)> onChannelFlags,
                   QWidget* parent = nullptr);

  // True once stored; false while busy, after a change of actor or without
  // a shop. A failed store or alignment is thrown on.
  Future<bool> save(bool toast = false);
  void editChannel(const PaymentChannel& channel);
  void setChannelEnabled(const PaymentChannel& channel, bool enabled);
  std::optional<std::string> channelSubtitle(const PaymentChannel& channel) const;
  std::optional<EdcTerminalConfig> configFor(const PaymentChannel& channel) const;

  bool loading() const { return loading_; }
  bool saving() const { return saving_; }
  const EdcSettingsMap& configs() const { return configs_; }

 private:
  Future<void> load();
  bool sameActor() const;
  void notifyChannelFlags();
  void showContent();
  void applyEdit(EdcTerminalConfig config, QWidget* editor);

  PaymentSettingsServices& services_;
  Builder builder_;
  std::function<void(ChannelFlags)> onChannelFlags_;
  EdcSettingsMap configs_ = EdcSettingsStore::defaults();
  bool loading_ = true;
  bool saving_ = false;
  std::optional<StoreSession> openedSession_;
  std::string storeId_;
  QWidget* progress_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace tamberlo
