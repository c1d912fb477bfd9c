#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/payments/payment_channel.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/admin/settings/payments/payment_settings_services.hpp"
#include "services/media/product_image_result.hpp"
#include "services/settings/payment_channel_save_service.hpp"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tamberlo {

class PaymentChannelIconTile;
class PromptPaySettingsPanel;

// The working values of one channel editor, prepared before it opens.
struct PaymentChannelDraft {
  std::optional<PaymentChannel> channel;
  bool restoreMode = false;
  std::optional<StoreSession> openingSession;
  std::string storeId;
  std::string name;
  std::string iconKey;
  PaymentChannelKind kind = PaymentChannelKind::custom;
  bool enabled = true;
  bool isPromptPay = false;
  std::string id;
  std::string qrPayload;
  std::string legacyPayload;
  std::string billerId, boxReference1, boxReference2, reference3;
  bool isTrueMoneyBox = false, isLinePayBox = false, isPaotang = false;
  bool usesPicture = false;
  std::optional<ImageBytes> picture;
};

// What the editor answers: saved (true) or removed (false), with the values
// the list applies.
struct PaymentChannelEditorAnswer {
  bool save = false;
  PaymentChannel channel;
  std::optional<ImageBytes> picture;
};

// The 16 icon keys of the icon grid, in order.
const std::vector<std::string>& paymentChannelIconKeys();

// Prepares the working values of `channel` (none: a new one) and opens the
// editor over `context`; none when it was cancelled, left or not opened.
Future<std::optional<PaymentChannelEditorAnswer>> openPaymentChannelEditor(QWidget* context,
                                                                           PaymentSettingsServices& services,
                                                                           std::vector<PaymentChannel> channels,
                                                                           std::optional<PaymentChannel> channel);

// The editor page itself, over prepared working values.
class PaymentChannelEditorForm : public QWidget {
  Q_OBJECT

 public:
  PaymentChannelEditorForm(PaymentSettingsServices& services, PaymentChannelDraft draft, QWidget* parent = nullptr);

  const PaymentChannelDraft& draft() const { return draft_; }
  QString errorText() const;
  Future<void> save();

 private:
  void build();
  void addKindAndIconChoices(QVBoxLayout* column, bool merchantBox);
  void addBoxQrFields(QVBoxLayout* column);
  void addActionButtons(QVBoxLayout* column);
  void refresh();
  void setError(const QString& text);
  void close(std::optional<bool> answer);
  Future<void> pickPicture();
  PaymentChannelQrForm qrForm() const;
  PaymentChannel edited(const std::string& payload) const;
  bool ownerManaged() const;

  PaymentSettingsServices& services_;
  PaymentChannelDraft draft_;
  bool pictureRemoved_ = false;
  bool busy_ = false;
  QLineEdit* name_ = nullptr;
  std::vector<QPushButton*> kindChips_;
  std::vector<PaymentChannelIconTile*> iconTiles_;
  QCheckBox* enabled_ = nullptr;
  PromptPaySettingsPanel* promptPay_ = nullptr;
  QLineEdit* biller_ = nullptr;
  QLineEdit* ref1_ = nullptr;
  QLineEdit* ref2_ = nullptr;
  QLineEdit* ref3_ = nullptr;
  QLabel* pictureView_ = nullptr;
  QPushButton* pictureButton_ = nullptr;
  QPushButton* pictureRemove_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};

}  // namespace tamberlo
