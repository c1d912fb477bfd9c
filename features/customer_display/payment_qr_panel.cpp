/*
 * Shows a payment QR code with an optional amount and a caption, taking the picture from inline
 * Base64 or from an asynchronous lookup. setInputs decides between a fresh load and a plain
 * redraw. load settles at once for an inline, missing or already held picture, and otherwise shows
 * the spinner until the lookup completes. Results end in showPicture, and redraw derives every
 * visible part from the stored state. loadNumber_ and self_ decide whether a late result may still
 * touch the panel.
 */
#include "features/customer_display/payment_qr_panel.hpp"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/customer_display/qr_tile.hpp"
#include "platform/codec/base64.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icon_view.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

PaymentQrPanel::PaymentQrPanel(Scheduler& scheduler, PaymentQrLookup lookup, PaymentQrInputs inputs, QWidget* parent)
    : QWidget(parent), lookup_(std::move(lookup)), inputs_(std::move(inputs)) {
  setObjectName("payment_qr_panel");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch();
  spinner_ = new PosSpinner(scheduler, 36, 3);
  spinner_->setColor(Qt::white);
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  tile_ = makeQrTile();
  column->addWidget(tile_, 0, Qt::AlignHCenter);
  icon_ = new MaterialIconView("qr_code", Qt::white, 72);
  icon_->setObjectName("payment_qr_icon");
  column->addWidget(icon_, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  amount_ = new PosWrappedLabel;
  amount_->setObjectName("merchant_qr_customer_amount");
  amount_->setAlignment(Qt::AlignCenter);
  PosTheme::thai(Qt::white, 32, 900).applyTo(amount_);
  column->addWidget(amount_);
  column->addSpacing(18);
  caption_ = new PosWrappedLabel;
  caption_->setObjectName("payment_qr_caption");
  caption_->setAlignment(Qt::AlignCenter);
  PosTheme::thai(Qt::white, 22, 700).applyTo(caption_);
  column->addWidget(caption_);
  column->addStretch();
  load();
}

// Dropped before the rest of the panel is torn down, so a lookup that completes from here on can
// no longer lock its weak pointer.
PaymentQrPanel::~PaymentQrPanel() { self_.reset(); }

QString PaymentQrPanel::caption(const PaymentQrInputs& inputs) {
  if (!inputs.message) return "สแกน QR เพื่อโอนเงิน";
  std::string text = *inputs.message;
  // With an amount, "Pay · 120" is cut to "Pay", since the amount has its own line. Without the
  // separator find returns npos and substr keeps the whole text.
  if (inputs.amount) text = text.substr(0, text.find(" · "));
  return QString::fromStdString(text);
}

void PaymentQrPanel::setInputs(PaymentQrInputs inputs) {
  // Compared before inputs_ is overwritten. A change of message or amount alone keeps the picture
  // and any lookup still running.
  const bool reload = inputs.channelId != inputs_.channelId || inputs.storeId != inputs_.storeId ||
                      inputs.inlinePicture != inputs_.inlinePicture;
  inputs_ = std::move(inputs);
  if (reload) {
    load();
  } else {
    redraw();
  }
}

void PaymentQrPanel::load() {
  // Counted on every load, also those that need no lookup, so an inline picture or a cleared
  // channel also outdates a lookup still on its way.
  const int number = ++loadNumber_;
  const std::string inlineText = trimWhitespace(inputs_.inlinePicture.value_or(""));
  if (!inlineText.empty()) {
    // Text that is not valid Base64 falls through to the channel lookup. Text that decodes is
    // final, even if the bytes turn out not to be an image.
    if (auto bytes = base64Decode(inlineText)) {
      showPicture(std::move(*bytes), "inline:" + std::to_string(std::hash<std::string>{}(inlineText)));
      return;
    }
  }
  const std::string channel = trimWhitespace(inputs_.channelId.value_or(""));
  if (channel.empty()) {
    showPicture(std::nullopt, std::nullopt);
    return;
  }
  const std::string key = inputs_.storeId + ":" + channel;
  // Both tests are needed: during a lookup pictureKey_ still names the previous picture while
  // picture_ is already empty. Going from A to B and back to A before B arrives therefore looks A
  // up again.
  if (pictureKey_ == key && picture_) {
    loading_ = false;
    redraw();
    return;
  }
  picture_.reset();
  loading_ = true;
  redraw();
  // self_ holds only the panel's address, so the callback can tell whether the panel still exists
  // without keeping it alive.
  std::weak_ptr<PaymentQrPanel*> weak = self_;
  lookup_(channel, inputs_.storeId).onComplete([weak, number, key](const Future<std::optional<Bytes>>& result) {
    const auto self = weak.lock();
    // Drops the result if the panel is gone or a newer load has begun. A failed lookup that is
    // still current counts as no picture.
    if (!self || (*self)->loadNumber_ != number) return;
    (*self)->showPicture(result.hasError() ? std::nullopt : result.get(), key);
  });
}

void PaymentQrPanel::showPicture(std::optional<Bytes> picture, std::optional<std::string> key) {
  picture_ = std::move(picture);
  pictureKey_ = std::move(key);
  loading_ = false;
  redraw();
}

void PaymentQrPanel::redraw() {
  spinner_->setVisible(loading_);
  // The decode comes last because it also changes the tile, and runs only for a loaded, non-empty
  // picture. Exactly one of spinner, tile and icon is visible: the icon stands in when there is no
  // picture or it does not decode.
  const bool shown = !loading_ && picture_ && !picture_->empty() && setQrTilePicture(tile_, *picture_);
  tile_->setVisible(shown);
  icon_->setVisible(!loading_ && !shown);
  amount_->setVisible(inputs_.amount.has_value());
  if (inputs_.amount) {
    amount_->setText(QString::fromStdString("ยอดชำระ " + formatDisplayMoney(*inputs_.amount) + " บาท"));
  }
  caption_->setText(caption(inputs_));
}

}  // namespace tamberlo
