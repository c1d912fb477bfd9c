#pragma once

#include <optional>
#include <vector>

#include "domain/models/payments/payment_channel.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/admin/settings/payments/payment_settings_services.hpp"
#include "ui/frames/pos_workspace.hpp"

class QPushButton;

namespace tamberlo {

class EdcSettingsPanel;
class PaymentChannelsCard;
class PosAppBarSaveButton;

// "ช่องทางชำระเงิน": the card terminals and the channel list on one working
// copy, kept in memory until "บันทึกทั้งหมด" stores the terminals, then the
// list merged with what others stored meanwhile.
class SettingsPaymentsPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit SettingsPaymentsPage(PaymentSettingsServices services, QWidget* parent = nullptr);
  // The page, or in the demo shop the page that says it is not offered.
  static QWidget* forSession(PaymentSettingsServices services);

  const std::vector<PaymentChannel>& channels() const { return channels_; }
  bool saving() const { return saving_; }
  Future<void> save();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool sameActor() const;
  void setChannels(std::vector<PaymentChannel> channels);
  void applyChannelFlags(const std::map<std::string, bool>& flags);
  Future<void> restoreBuiltins();
  void setSaving(bool saving);
  std::vector<PaymentChannel> merged() const;

  PaymentSettingsServices services_;
  std::optional<StoreSession> openedSession_;
  std::vector<PaymentChannel> channels_;
  bool saving_ = false;
  bool restoreNoticeShown_ = false;
  bool restorePending_ = false;
  EdcSettingsPanel* edcPanel_ = nullptr;
  PaymentChannelsCard* card_ = nullptr;
  PosAppBarSaveButton* saveAction_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};

}  // namespace tamberlo
