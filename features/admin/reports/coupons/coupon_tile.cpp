/*
 * Builds a card for one issued coupon, top to bottom: a row with the code and a tinted status
 * badge, then one line each for discount, issue and end. The three line functions work from the
 * coupon alone, and the constructor wraps their results in labels; the clock serves only to work
 * out the status. All of it is read once, at construction, so a tile doesn't follow a later change
 * of status.
 */
#include "features/admin/reports/coupons/coupon_tile.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/format/display_money.hpp"
#include "features/admin/reports/coupons/coupon_report.hpp"
#include "services/reports/report_shop_time.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// "d/M/yyyy HH:mm" or "d/M/yyyy" in shop time.
QString couponTileDate(const DateTime& at, bool withTime) {
  // Converting first matters for the date as well as the hour: an instant near midnight can fall
  // on another day in shop time.
  const DateTime local = reportShopTime(at);
  QString text = QString("%1/%2/%3").arg(local.day()).arg(local.month()).arg(local.year());
  // Hour and minute are padded to two digits, day and month are not: 6:05 on 1 February 2026 reads
  // 1/2/2026 06:05.
  if (withTime) text += QString(" %1:%2").arg(local.hour(), 2, 10, QChar('0')).arg(local.minute(), 2, 10, QChar('0'));
  return text;
}

ElidedLabel* couponTileLine(const QString& text, int size, int weight, QRgb color) {
  auto* line = new ElidedLabel(text, 1);
  PosTheme::thai(pos_colors::color(color), size, weight).applyTo(line);
  return line;
}

}  // namespace

QString CouponTile::discountLine(const IssuedCoupon& c) {
  QString text = "ลด " + qs(formatDisplayMoney(c.discountAmount)) + " บาท";
  // A minimum spend of 0 adds no condition to the line.
  if (c.redeemMinSpend > 0) text += " · ซื้อครบ " + qs(formatDisplayMoney(c.redeemMinSpend));
  return text;
}

QString CouponTile::issueLine(const IssuedCoupon& c) {
  QString text = "ออก " + couponTileDate(c.issuedAt, true);
  // An empty receipt number counts as none, so the line never ends in a bare separator.
  if (c.issuedReceiptNo && !c.issuedReceiptNo->empty()) text += " · บิล " + qs(*c.issuedReceiptNo);
  return text;
}

QString CouponTile::endLine(const IssuedCoupon& c) {
  // Both the flag and the time are needed: a redeemed coupon without a time shows its expiry date
  // instead.
  if (c.redeemed && c.redeemedAt) return "ใช้เมื่อ " + couponTileDate(*c.redeemedAt, true);
  return "หมดอายุ " + couponTileDate(c.expiresAt, false);
}

CouponTile::CouponTile(const IssuedCoupon& coupon, const Clock& clock, QWidget* parent)
    : PosCard(pos_colors::kWhite, pos_colors::kLine, 14, parent) {
  setObjectName(qs("coupon_tile_" + coupon.code));
  const CouponStatus status = couponStatus(coupon, clock);
  const QColor color = QColor::fromRgba(couponStatusColor(status));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 10, 14, 10);
  column->setSpacing(2);
  auto* top = new QHBoxLayout;
  auto* code = couponTileLine(qs(coupon.code), 18, 800, pos_colors::kInk);
  code->setObjectName("coupon_code");
  top->addWidget(code, 1);
  auto* badge = new QLabel(couponStatusLabel(status));
  badge->setObjectName("coupon_status");
  // The badge's fill is its text colour at alpha 28 of 255, about 11 %, so the status sets both
  // with one colour.
  QColor tint = color;
  tint.setAlpha(28);
  setPosBoxLook(badge, PosBoxLook{.fill = tint, .radius = 10, .padding = QMargins(10, 2, 10, 2)});
  PosTheme::thai(color, 12, 700).applyTo(badge);
  top->addWidget(badge);
  column->addLayout(top);
  column->addWidget(couponTileLine(discountLine(coupon), 14, 600, pos_colors::kInk));
  column->addWidget(couponTileLine(issueLine(coupon), 13, 400, pos_colors::kSlate));
  column->addWidget(couponTileLine(endLine(coupon), 13, 400, pos_colors::kSlate));
}

}  // namespace tamberlo
