#pragma once

#include <QRgb>
#include <string>
#include <string_view>
#include <vector>

#include "domain/models/promotions/issued_coupon.hpp"
#include "platform/time/clock.hpp"
#include "services/reports/report_period.hpp"

namespace tamberlo {

enum class CouponFilter { all, usable, redeemed, expired };
// A coupon's status now: redeemed beats expired.
enum class CouponStatus { used, expired, usable };

// "all", "usable", "redeemed", "expired".
const char* couponFilterFileWord(CouponFilter filter);
CouponStatus couponStatus(const IssuedCoupon& coupon, const Clock& clock);
const char* couponStatusLabel(CouponStatus status);
QRgb couponStatusColor(CouponStatus status);

struct CouponCounts {
  int all = 0;
  int usable = 0;
  int used = 0;
  int expired = 0;
  int of(CouponFilter filter) const;
};

// Over every loaded coupon, whatever the period and the search.
CouponCounts countCoupons(const std::vector<IssuedCoupon>& coupons, const Clock& clock);

// The places of the coupons issued in the period (by shop day), passing the
// filter and the search (trimmed, upper-cased, over code, issuing receipt
// and member id), in the loaded order.
std::vector<size_t> filterCoupons(const std::vector<IssuedCoupon>& coupons, const ReportPeriod& period,
                                  CouponFilter filter, std::string_view search, const Clock& clock);

// Quotes become apostrophes, line feeds blanks, trimmed, and quoted when it
// holds a comma.
std::string couponCsvCell(std::string_view text);
// The byte-order mark, the header and one line per coupon, each ending in LF;
// days and times in shop time.
std::string couponReportCsv(const std::vector<IssuedCoupon>& coupons, const std::vector<size_t>& rows,
                            const Clock& clock);
// "coupons-<filter>-<period>-<yyyyMMdd-HHmm>.csv", the stamp in local time.
std::string couponReportFileName(CouponFilter filter, const ReportPeriod& period, const DateTime& now);

}  // namespace tamberlo
