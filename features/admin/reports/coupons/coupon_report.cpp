/*
 * Works out which coupons a report shows, counts them by status, and turns chosen rows into CSV
 * text and a file name. couponStatus() alone decides a status, and the filter, the counts and the
 * CSV all ask it, so they follow one rule, each at the moment it runs. filterCoupons() returns
 * places in the given list rather than coupons, and couponReportCsv() must get such places
 * together with the same list. Nothing is stored between calls.
 */
#include "features/admin/reports/coupons/coupon_report.hpp"

#include <array>
#include <cstdio>

#include "core/format/fixed_decimal.hpp"
#include "domain/models/common/record_text.hpp"
#include "features/admin/reports/parts/report_file_stamp.hpp"
#include "services/reports/report_shop_time.hpp"

namespace tamberlo {
namespace {

// Converted to shop time before the fields are read, because the shift can move an instant to
// another date. A text such as 2024-03-05 takes 10 characters and the closing zero, well within
// the buffer.
std::string couponDay(const DateTime& at) {
  const DateTime local = reportShopTime(at);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.year(), local.month(), local.day());
  return text;
}

std::string couponClock(const DateTime& at) {
  const DateTime local = reportShopTime(at);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.hour(), local.minute(), local.second());
  return text;
}

// The filter's redeemed corresponds to the status used; the other two share their names.
bool passesCouponFilter(CouponStatus status, CouponFilter filter) {
  switch (filter) {
    case CouponFilter::all:
      return true;
    case CouponFilter::usable:
      return status == CouponStatus::usable;
    case CouponFilter::redeemed:
      return status == CouponStatus::used;
    case CouponFilter::expired:
      return status == CouponStatus::expired;
  }
  return false;
}

// Expects a needle already upper-cased, as filterCoupons() makes it, since the receipt number and
// member id are upper-cased before the search. A missing one counts as empty text, which cannot
// hold a needle that has characters.
bool couponMatches(const IssuedCoupon& coupon, const std::string& needle) {
  if (needle.empty()) return true;
  return coupon.code.find(needle) != std::string::npos ||
         asciiUpperCase(coupon.issuedReceiptNo.value_or("")).find(needle) != std::string::npos ||
         asciiUpperCase(coupon.memberId.value_or("")).find(needle) != std::string::npos;
}

}  // namespace

const char* couponFilterFileWord(CouponFilter filter) {
  // Indexed by the enum's value, so the words must stay in the order CouponFilter declares; at()
  // throws for a value past the end.
  static constexpr std::array<const char*, 4> kCouponFilterWords{"all", "usable", "redeemed", "expired"};
  return kCouponFilterWords.at(static_cast<size_t>(filter));
}

CouponStatus couponStatus(const IssuedCoupon& coupon, const Clock& clock) {
  // Asked first, so a coupon redeemed on the 3rd and expiring on the 10th still reads as used on
  // the 11th.
  if (coupon.redeemed) return CouponStatus::used;
  return coupon.isExpired(clock) ? CouponStatus::expired : CouponStatus::usable;
}

const char* couponStatusLabel(CouponStatus status) {
  switch (status) {
    case CouponStatus::used:
      return "ใช้แล้ว";
    case CouponStatus::expired:
      return "หมดอายุ";
    case CouponStatus::usable:
      return "ใช้ได้";
  }
  return "";
}

QRgb couponStatusColor(CouponStatus status) {
  switch (status) {
    case CouponStatus::used:
      return 0xFF3D5A80;
    case CouponStatus::expired:
      return 0xFF8A4B2A;
    case CouponStatus::usable:
      return 0xFF1B7A4A;
  }
  return 0xFF172139;
}

int CouponCounts::of(CouponFilter filter) const {
  switch (filter) {
    case CouponFilter::all:
      return all;
    case CouponFilter::usable:
      return usable;
    case CouponFilter::redeemed:
      return used;
    case CouponFilter::expired:
      return expired;
  }
  return 0;
}

// Each coupon lands in one status, so used, expired and usable add up to all. Of 5 coupons, 2
// redeemed and 1 of the others past its date give used 2, expired 1 and usable 2.
CouponCounts countCoupons(const std::vector<IssuedCoupon>& coupons, const Clock& clock) {
  CouponCounts counts;
  for (const IssuedCoupon& coupon : coupons) {
    ++counts.all;
    switch (couponStatus(coupon, clock)) {
      case CouponStatus::used:
        ++counts.used;
        break;
      case CouponStatus::expired:
        ++counts.expired;
        break;
      case CouponStatus::usable:
        ++counts.usable;
        break;
    }
  }
  return counts;
}

std::vector<size_t> filterCoupons(const std::vector<IssuedCoupon>& coupons, const ReportPeriod& period,
                                  CouponFilter filter, std::string_view search, const Clock& clock) {
  // Prepared once for the whole loop: ab1 with blanks around it becomes AB1, and a search of
  // blanks alone becomes empty and rules out no coupon.
  const std::string needle = asciiUpperCase(trimWhitespace(search));
  std::vector<size_t> rows;
  for (size_t i = 0; i < coupons.size(); ++i) {
    const IssuedCoupon& coupon = coupons[i];
    if (!period.contains(coupon.issuedAt)) continue;
    if (!passesCouponFilter(couponStatus(coupon, clock), filter)) continue;
    if (couponMatches(coupon, needle)) rows.push_back(i);
  }
  return rows;
}

// Quotes are replaced before the cell is wrapped, so the wrapping quotes survive and no inner
// quote needs doubling: A "1", B becomes "A '1', B". Going byte by byte leaves Thai text whole, as
// no byte of its UTF-8 form equals a quote or a line feed.
std::string couponCsvCell(std::string_view text) {
  std::string cell(text);
  for (char& c : cell) {
    if (c == '"') c = '\'';
    if (c == '\n') c = ' ';
  }
  cell = trimWhitespace(cell);
  return cell.find(',') == std::string::npos ? cell : '"' + cell + '"';
}

std::string couponReportCsv(const std::vector<IssuedCoupon>& coupons, const std::vector<size_t>& rows,
                            const Clock& clock) {
  std::string text =
      "\xEF\xBB\xBF"
      "รหัส,สถานะ,ส่วนลด,ซื้อครบขั้นต่ำ,วันที่ออก,เวลาออก,เลขที่ใบเสร็จออก,วันหมดอายุ,วันที่ใช้,เวลาใช้,รหัสบิลที่ใช้,"
      "สมาชิก,กลุ่มเป้าหมาย\n";
  for (const size_t row : rows) {
    const IssuedCoupon& c = coupons.at(row);
    // The 13 cells follow the 13 names in the header line, so a new column needs a change in both.
    // Dates and times skip couponCsvCell(), as they hold only digits, dashes and colons. A coupon
    // without a redemption time gives two empty cells, which keeps the later columns in place.
    const std::string cells[] = {
        couponCsvCell(c.code),
        couponCsvCell(couponStatusLabel(couponStatus(c, clock))),
        fixedDecimalText(c.discountAmount, 2),
        fixedDecimalText(c.redeemMinSpend, 2),
        couponDay(c.issuedAt),
        couponClock(c.issuedAt),
        couponCsvCell(c.issuedReceiptNo.value_or("")),
        couponDay(c.expiresAt),
        c.redeemedAt ? couponDay(*c.redeemedAt) : std::string(),
        c.redeemedAt ? couponClock(*c.redeemedAt) : std::string(),
        couponCsvCell(c.redeemedSaleId.value_or("")),
        couponCsvCell(c.memberId.value_or("")),
        couponCsvCell(c.audience == CouponAudience::membersOnly ? "เฉพาะสมาชิก" : "ทุกคน (สมาชิก + คนทั่วไป)"),
    };
    for (size_t i = 0; i < std::size(cells); ++i) {
      if (i > 0) text += ',';
      text += cells[i];
    }
    text += '\n';
  }
  return text;
}

// The name carries the filter's word and not the status label, so the list of used coupons starts
// with coupons-redeemed-.
std::string couponReportFileName(CouponFilter filter, const ReportPeriod& period, const DateTime& now) {
  return std::string("coupons-") + couponFilterFileWord(filter) + "-" + period.fileLabel() + "-" +
         reportFileStamp(now) + ".csv";
}

}  // namespace tamberlo
