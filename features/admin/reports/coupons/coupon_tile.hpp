#pragma once

#include "domain/models/promotions/issued_coupon.hpp"
#include "platform/time/clock.hpp"
#include "ui/controls/pos_card.hpp"

namespace tamberlo {

// One issued coupon: the code with its status badge, the discount, the
// issue and the use or expiry.
class CouponTile : public PosCard {
 public:
  static constexpr int kHeight = 118;

  CouponTile(const IssuedCoupon& coupon, const Clock& clock, QWidget* parent = nullptr);

  // "ลด 50 บาท · ซื้อครบ 300", "ออก 1/2/2026 06:30 · บิล R1", "ใช้เมื่อ …" or "หมดอายุ …".
  static QString discountLine(const IssuedCoupon& coupon);
  static QString issueLine(const IssuedCoupon& coupon);
  static QString endLine(const IssuedCoupon& coupon);
};

}  // namespace tamberlo
