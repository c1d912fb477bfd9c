/*
 * Turns a snapshot into the one widget the panel shows and decides whether the current one can
 * stay. present compares the key from hostKeyOf with the last one; on a match refreshHost passes
 * the new values to the live body, otherwise statusBody builds another and place swaps it in. A
 * kept component therefore needs its key, its construction and its refresh in step, or it is
 * rebuilt with each snapshot. The panel owns body_, which is null until the first present.
 */
#include "features/customer_display/status_panel.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "features/customer_display/customer_transfer_entry.hpp"
#include "features/customer_display/display_colors.hpp"
#include "features/customer_display/idle_promo_panel.hpp"
#include "features/customer_display/member_phone_pad.hpp"
#include "features/customer_display/payment_qr_panel.hpp"
#include "features/customer_display/service_consent_panel.hpp"
#include "features/customer_display/status_body.hpp"
#include "features/customer_display/thank_you_body.hpp"
#include "features/customer_display/topup_entry_panel.hpp"
#include "features/customer_display/transfer_request.hpp"

namespace tamberlo {
namespace {

using Mode = CustomerDisplayMode;

bool isShopping(Mode mode) { return mode == Mode::cart || mode == Mode::idle; }

PaymentQrInputs paymentQrInputs(const CustomerDisplaySnapshot& snapshot) {
  // Only a channel id beginning with "merchant_" brings an amount, taken from totalHint; another
  // id, or none, leaves it unset.
  const bool merchant = snapshot.qrChannelId && snapshot.qrChannelId->starts_with("merchant_");
  return {.channelId = snapshot.qrChannelId,
          .storeId = snapshot.qrStoreId.value_or(""),
          .inlinePicture = snapshot.qrImageB64,
          .message = snapshot.message,
          .amount = merchant ? std::optional<double>(snapshot.totalHint) : std::nullopt};
}

// The kept component a snapshot asks for; empty for a body drawn anew.
std::string hostKeyOf(const CustomerDisplaySnapshot& snapshot, bool hasPictures) {
  switch (snapshot.mode) {
    case Mode::cart:
    case Mode::idle:
      // Cart and idle share one key, so going from one to the other keeps the same carousel.
      // Without pictures the key is empty and the shopping body is drawn anew.
      return hasPictures ? "carousel" : "";
    case Mode::paymentQr:
      return "paymentQr";
    case Mode::thankYou:
      return "thankYou";
    case Mode::memberPhone:
    case Mode::serviceConsent:
    case Mode::serviceTopup:
      return toName(snapshot.mode);
    case Mode::serviceTransfer: {
      const auto request = decodeTransferRequest(snapshot.promptPayPayload);
      // The id is part of the key: a request with another id gets a fresh entry, while the same id
      // keeps the widget and goes through setRequest.
      return request && isCustomerTransferRequest(*request) ? "transfer:" + transferRequestId(*request) : "";
    }
    default:
      return "";
  }
}

}  // namespace

StatusPanel::StatusPanel(CustomerDisplayServices& services, QWidget* parent) : QWidget(parent), services_(services) {
  setObjectName("customer_display_status_panel");
  layout_ = new QVBoxLayout(this);
}

void StatusPanel::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgba(kStatusPanelRed)); }

void StatusPanel::present(const CustomerDisplaySnapshot& snapshot, const std::optional<ShopSettings::Bytes>& logo,
                          const std::vector<ShopSettings::Bytes>& pictures) {
  const std::string key = hostKeyOf(snapshot, !pictures.empty());
  // An empty key never counts as a match, so bodies without state are rebuilt even when the mode
  // is unchanged.
  if (!key.empty() && key == hostKey_ && refreshHost(snapshot, pictures)) return;
  hostKey_ = key;
  // The same condition under which statusBody builds a carousel, so only that widget gets the
  // panel without margins.
  const bool carousel = isShopping(snapshot.mode) && !pictures.empty();
  const bool fill = snapshot.mode == Mode::serviceTopup || snapshot.mode == Mode::serviceTransfer ||
                    snapshot.mode == Mode::memberPhone;
  place(statusBody(snapshot, logo, pictures), carousel ? Arrangement::whole
                                              : fill   ? Arrangement::fill
                                                       : Arrangement::centred);
}

bool StatusPanel::refreshHost(const CustomerDisplaySnapshot& snapshot,
                              const std::vector<ShopSettings::Bytes>& pictures) {
  // The type of the live body picks the setter; a type not listed returns false, and present
  // builds a new body.
  if (auto* carousel = qobject_cast<IdlePromoPanel*>(body_)) {
    carousel->setPictures(pictures);
  } else if (auto* qr = qobject_cast<PaymentQrPanel*>(body_)) {
    qr->setInputs(paymentQrInputs(snapshot));
  } else if (auto* thanks = qobject_cast<ThankYouBody*>(body_)) {
    thanks->setSnapshot(snapshot);
  } else if (auto* pad = qobject_cast<MemberPhonePad*>(body_)) {
    pad->setPrompt(snapshot.message);
  } else if (auto* consent = qobject_cast<ServiceConsentPanel*>(body_)) {
    consent->setNotice(snapshot.message);
  } else if (qobject_cast<TopupEntryPanel*>(body_)) {
    // The customer's entries stay whatever the till re-sends.
  } else if (auto* entry = qobject_cast<CustomerTransferEntry*>(body_)) {
    // The optional holds a value here: the key matched as "transfer:" plus an id, which hostKeyOf
    // gives only for a payload that decodes.
    entry->setRequest(*decodeTransferRequest(snapshot.promptPayPayload));
  } else {
    return false;
  }
  return true;
}

QWidget* StatusPanel::statusBody(const CustomerDisplaySnapshot& snapshot,
                                 const std::optional<ShopSettings::Bytes>& logo,
                                 const std::vector<ShopSettings::Bytes>& pictures) {
  switch (snapshot.mode) {
    case Mode::cart:
    case Mode::idle:
      if (!pictures.empty()) return new IdlePromoPanel(services_.scheduler, pictures);
      return shoppingBody(services_.assets, logo);
    case Mode::promptPay:
      return promptPayBody(snapshot);
    case Mode::paymentQr:
      return new PaymentQrPanel(services_.scheduler, services_.paymentQrs, paymentQrInputs(snapshot));
    case Mode::thankYou:
      return new ThankYouBody(services_, snapshot);
    case Mode::lineFriend:
      return lineFriendBody(snapshot);
    case Mode::calculator:
      // The channel id picks between two screens of this mode; a missing id compares unequal and
      // gives the calculator.
      return snapshot.qrChannelId == "thai_help_6040" ? coPaymentBody(snapshot) : calculatorBody(snapshot);
    case Mode::service:
      return serviceBody(snapshot);
    case Mode::memberPhone:
      return new MemberPhonePad(services_, snapshot.message);
    case Mode::serviceConsent:
      return new ServiceConsentPanel(services_, snapshot.message);
    case Mode::serviceTopup:
      return new TopupEntryPanel(services_);
    case Mode::serviceTransfer: {
      // A request without an id, or for no field of the four, could never
      // be answered: the customer waits instead of typing in vain.
      auto request = decodeTransferRequest(snapshot.promptPayPayload);
      // The same test as in hostKeyOf, so the waiting label goes with an empty key and gives way
      // once a usable request arrives.
      if (!request || !isCustomerTransferRequest(*request)) return transferWaitBody();
      return new CustomerTransferEntry(services_, std::move(*request));
    }
  }
  return shoppingBody(services_.assets, logo);
}

// Deleting the items taken from the layout frees the old stretches but not the widget, which has
// to be deleted on its own. The new arrangement then starts from an empty layout.
void StatusPanel::place(QWidget* body, Arrangement arrangement) {
  while (QLayoutItem* item = layout_->takeAt(0)) delete item;
  // Deleted at once, not through the event loop, so present must not be called from inside one of
  // the old body's event handlers. On the first call the pointer is null and nothing happens.
  delete body_;
  body_ = body;
  switch (arrangement) {
    case Arrangement::whole:
      layout_->setContentsMargins(0, 0, 0, 0);
      layout_->addWidget(body_);
      break;
    case Arrangement::fill:
      layout_->setContentsMargins(12, 8, 12, 8);
      layout_->addWidget(body_);
      break;
    case Arrangement::centred:
      // Cards of their own width sit in the middle; columns take the width
      // and centre their lines.
      layout_->setContentsMargins(24, 24, 24, 24);
      layout_->addStretch();
      // QWIDGETSIZE_MAX is the maximum of a widget that set none, so a lower value marks a card
      // such as the 260 px one.
      layout_->addWidget(body_, 0, body_->maximumWidth() < QWIDGETSIZE_MAX ? Qt::AlignHCenter : Qt::Alignment());
      layout_->addStretch();
      break;
  }
}

}  // namespace tamberlo
