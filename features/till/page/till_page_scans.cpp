/*
 * Sorts a code from the search field or the camera into a search, a coupon, a cart line or quick
 * add. Submitted text is first judged as search or scan; scans then pass the duplicate guard, the
 * coupon check and the cart, in that order. Paths that end here clear the query and give the field
 * focus again, so the next scan lands in an empty field. Asynchronous answers check the alive flag
 * before touching the page.
 */
#include "features/till/page/till_page_scans.hpp"

#include <algorithm>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/page/till_page.hpp"
#include "features/till/page/till_search_row.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "services/promo/receipt_coupon_code.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {

// In typing mode a word such as "cola" that matches no product, coupon or member code is a search;
// "885" is all digits, so it is handled as a scan. Outside typing mode all non-blank text is a
// scan.
void TillPageScans::onQuerySubmit(const QString& raw) {
  const std::string text = trimWhitespace(raw.toStdString());
  if (text.empty()) return;
  if (state_.typingMode) {
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool search = !services_.stores.cart.productForScan(text) && !digits && !ReceiptCouponCode::looksLike(text) &&
                        !MemberBarcode::looksLike(text);
    if (search) {
      // The query is set at once here, so the pending debounce must not fire after it.
      state_.queryTimer.cancel();
      services_.shelf.shelfQueryProvider.set(text);
      return;
    }
  }
  services_.keys.markScan(page_.now());
  page_.catchAction("scan", [&] { return handleScanCode(text); });
}

Future<void> TillPageScans::handleScanCode(std::string code) {
  // Camera codes arrive without passing onQuerySubmit, so the scan is stamped here too.
  services_.keys.markScan(page_.now());
  // A repeat adds nothing to the cart, yet the field is still emptied, or the next code would be
  // appended to it.
  if (!duplicates_.accept(code, page_.now())) {
    page_.clearQuery();
    page_.focusForScanner();
    return Future<void>::done();
  }
  // Coupons branch off before the cart lookup, so a coupon code is never offered to quick add.
  if (ReceiptCouponCode::looksLike(code)) return handleCouponScan(code);
  const ScanResult scanned = services_.stores.cart.scanOrAdd(code);
  page_.clearQuery();
  if (scanned.tookEffect()) {
    page_.focusForScanner();
    return Future<void>::done();
  }
  // Tested after the cart, so a code the cart accepts still works even if it looks like a member
  // barcode.
  if (MemberBarcode::looksLike(code)) {
    page_.notice("ยกเลิกรหัสบัตรแบบเก่าแล้ว กรุณาใช้บาร์โค้ดเบอร์โทร", 4000);
    page_.focusForScanner();
    return Future<void>::done();
  }
  // A refused product: the till's flash message already says why.
  if (scanned.outcome == ScanOutcome::refused || !page_.routeIsCurrent()) return Future<void>::done();
  return openQuickAdd(code);
}

// Closing the dialog gives no product; the cart stays as it is and the focus still returns.
Future<void> TillPageScans::openQuickAdd(std::string code) {
  std::weak_ptr<bool> alive = state_.alive;
  return services_.openers.openQuickAdd(&page_, std::move(code))
      .then([this, alive](const std::optional<Product>& product) {
        if (!alive.lock()) return;
        if (product) services_.stores.cart.addProduct(*product);
        page_.focusForScanner();
      });
}

Future<void> TillPageScans::handleCouponScan(std::string code) {
  page_.clearQuery();
  if (services_.stores.cart.state().isEmpty()) {
    page_.notice("ใส่สินค้าก่อน แล้วค่อยยิงบาร์โค้ดคูปอง", 4000);
    page_.focusForScanner();
    return Future<void>::done();
  }
  std::weak_ptr<bool> alive = state_.alive;
  // An empty answer means success; otherwise it holds the message to show.
  return services_.stores.cart.applyCouponCode(code).then([this, alive](const std::optional<std::string>& error) {
    if (!alive.lock()) return;
    if (error) {
      page_.notice(qs(*error));
    } else {
      // Read after the coupon is applied, so the notice shows the cart's resulting discount.
      const CartState& state = services_.stores.cart.state();
      page_.notice("ใช้คูปอง " + qs(state.couponCode.value_or("")) + " ลด " + qs(formatDisplayMoney(state.cartDiscount)) +
                   " บาท");
    }
    page_.focusForScanner();
  });
}

Future<void> TillPageScans::onScanChipTap() {
  page_.clearQuery();
  std::weak_ptr<bool> alive = state_.alive;
  Future<std::optional<std::string>> scanned = services_.openers.barcodeScanner
                                                   ? services_.openers.barcodeScanner(&page_)
                                                   : Future<std::optional<std::string>>::value({});
  return scanned.then([this, alive](const std::optional<std::string>& code) -> Future<void> {
    if (!alive.lock()) return Future<void>::done();
    // No code and a blank code both become empty text and end without a scan.
    const std::string trimmed = trimWhitespace(code.value_or(""));
    if (trimmed.empty()) {
      page_.focusForScanner();
      return Future<void>::done();
    }
    return handleScanCode(trimmed);
  });
}

}  // namespace tamberlo
