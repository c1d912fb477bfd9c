/*
 * Draws a shop's logo and updates it when the source reports a change. The constructor subscribes
 * refresh and runs it once; refresh checks that the logo belongs to the session's shop, decodes it
 * and picks one of three states, and paintEvent draws that state without decoding again.
 */
#include "ui/images/shop_header_logo.hpp"

#include <QPainter>
#include <QPainterPath>

#include "platform/state/qt_subscription.hpp"
#include "ui/icons/material_icons.hpp"

namespace tamberlo {
namespace {

constexpr QRgb kBrokenLogoRed = 0xFFF44336;
constexpr int kPadding = 3;
constexpr double kRadius = 10;

}  // namespace

ShopHeaderLogo::ShopHeaderLogo(ShopLogoSource source, int size, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), size_(size) {
  setObjectName("shop_header_logo");
  // Each callback captures this widget, so its subscription is bound to the widget's lifetime.
  for (Subscription& s : source_.listen([this] { refresh(); })) bindToLifetime(this, std::move(s));
  refresh();
}

std::string ShopHeaderLogo::normalizeShopCode(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // "+66 81 234 5678" gives the 11 digits "66812345678" and becomes "0812345678"; a code of ten
  // digits or fewer keeps its leading "66".
  if (digits.size() > 10 && digits.rfind("66", 0) == 0) digits = "0" + digits.substr(2);
  return digits;
}

void ShopHeaderLogo::refresh() {
  const std::optional<std::string> session = source_.sessionStoreId();
  // Without a session there is nothing to compare, and the settings' logo is used.
  const bool counts = !session || normalizeShopCode(*session) == normalizeShopCode(source_.settingsStoreId());
  const QByteArray bytes = counts ? source_.logoBytes() : QByteArray();
  logo_ = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
  // Bytes that are present but do not decode give the broken state, not the plain storefront.
  shows_ = bytes.isEmpty() ? Shows::storefront : logo_.isNull() ? Shows::brokenLogo : Shows::logo;
  update();
}

void ShopHeaderLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = rect();
  const QRectF icon(box.center().x() - size_ / 2.0, box.center().y() - size_ / 2.0, size_, size_);
  switch (shows_) {
    case Shows::storefront:
      paintMaterialIcon(p, "storefront", icon, Qt::white);
      return;
    case Shows::brokenLogo:
      p.fillRect(box, QColor::fromRgba(kBrokenLogoRed));
      paintMaterialIcon(p, "storefront", icon, Qt::white);
      return;
    case Shows::logo:
      break;
  }
  // A soft shadow under a white rounded tile that holds the logo.
  const QRectF tile = box.adjusted(1, 0, -1, -2);
  // Four fills, each one pixel smaller than the last, overlap most near the tile, so the shadow
  // fades outwards.
  for (int i = 4; i >= 1; --i) {
    QPainterPath shadow;
    shadow.addRoundedRect(tile.translated(0, 2).adjusted(-i, -i, i, i), kRadius + i, kRadius + i);
    p.fillPath(shadow, QColor(0, 0, 0, 0x26 / 4));
  }
  QPainterPath clip;
  clip.addRoundedRect(tile, kRadius, kRadius);
  p.fillPath(clip, Qt::white);
  p.setClipPath(clip);
  const QRectF inner = tile.adjusted(kPadding, kPadding, -kPadding, -kPadding);
  // A 200 × 100 logo in a 40 × 40 inner box is drawn 40 × 20, centred.
  const QSizeF fitted = QSizeF(logo_.size()).scaled(inner.size(), Qt::KeepAspectRatio);
  p.drawImage(QRectF(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), logo_);
}

}  // namespace tamberlo
