#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/payments/payment_channel.hpp"
#include "features/admin/settings/payments/payment_channel_editor.hpp"
#include "features/admin/settings/payments/payment_settings_services.hpp"

class QVBoxLayout;

namespace tamberlo {

// The shop's payment channels on the payments page: order, on/off, names,
// icons and each channel's editor. It writes nothing itself: every accepted
// change of the list goes to `onChanged`. Staff cannot change, switch,
// remove or move past what only the owner sets (PromptPay and the merchant
// boxes).
class PaymentChannelsCard : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void(std::vector<PaymentChannel>)> onChanged;
    std::function<void(const PaymentChannel&)> onEditTerminal;
    std::function<void(const PaymentChannel&, bool)> onTerminalEnabled;
    // The terminal line of a card-terminal channel; none for the others.
    std::function<std::optional<std::string>(const PaymentChannel&)> terminalSubtitle;
  };

  PaymentChannelsCard(PaymentSettingsServices& services, std::vector<PaymentChannel> channels, Callbacks callbacks,
                      QWidget* parent = nullptr);

  void setChannels(std::vector<PaymentChannel> channels);
  const std::vector<PaymentChannel>& channels() const { return channels_; }

  // The row's second line; `terminalLine` for a card-terminal channel.
  static QString subtitleFor(const PaymentChannel& channel, const std::optional<std::string>& terminalLine);

  // A drop of the row at `oldIndex` at the list's drop position `newIndex`.
  void reorder(int oldIndex, int newIndex);
  void switchChannel(const PaymentChannel& channel, bool enabled);
  // Whether a proposed list may be handed on; refused with a notice.
  bool allowDraft(const std::vector<PaymentChannel>& list);
  // Opens the right editor of `channel`, or the editor of a new channel,
  // and applies its answer.
  Future<void> edit(std::optional<PaymentChannel> channel);

 private:
  void rebuild();
  QWidget* row(int index);
  bool mayEdit(const PaymentChannel& channel) const;
  bool isDemo() const;
  Future<void> showOwnerMerchant(PaymentChannel channel);
  void showOwnerPromptPay();
  Future<void> apply(std::optional<PaymentChannel> channel, PaymentChannelEditorAnswer answer,
                     std::string openingStoreId);
  void dropRow(int index, int globalY);

  PaymentSettingsServices& services_;
  std::vector<PaymentChannel> channels_;
  Callbacks callbacks_;
  QWidget* demo_ = nullptr;
  QWidget* card_ = nullptr;
  QWidget* empty_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  std::vector<QWidget*> rowWidgets_;
};

}  // namespace tamberlo
