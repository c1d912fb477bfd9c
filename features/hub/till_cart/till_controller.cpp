/*
 * Runs the till's live cart: an operation builds a new CartState and hands it to replaceState(),
 * which stores it and tells the listeners. Line changes pass through setLines(), which keeps a
 * rough subtotal and marks the totals dirty; the callers then push a lean picture to the customer
 * display and queue the full pricing. Where exact totals are needed at once, for holding a bill or
 * for a sale, coalesceNow() is called instead. Catalogue, members, session and delivery figures
 * live in the shared holders and are read when needed.
 */
#include "features/hub/till_cart/till_controller.hpp"

#include <algorithm>
#include <cmath>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "features/hub/held_bills.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {
namespace {

// Tolerance for money held in doubles: prices closer than this count as equal, and a goods
// subtotal up to this size counts as nothing.
constexpr double kEpsilon = 1e-9;

// Unit price times quantity, with no promotion or cart discount: 3 at 20 and 1 at 15 give 75.
double cheapSubtotal(const std::vector<CartLine>& lines) {
  double sum = 0;
  for (const auto& line : lines) sum += line.unitPrice * line.qty;
  return sum;
}

// An empty list answers true, as all_of does; addServiceLines() asks only after appending at least
// one line.
bool onlyServicesOrDelivery(const std::vector<CartLine>& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const CartLine& line) {
    return line.isShopService() || line.productId == kDeliveryLineProductId;
  });
}

}  // namespace

// Members are built in the order the header declares them, so state_, shared_ and reach_ must stay
// declared above display_ and sales_, which are given them or ports that use them. The two port
// calls only build lambdas holding this and read nothing yet. Those lambdas tie the object to its
// address, so it must not become copyable.
TillController::TillController(TillCartParts parts)
    : shared_(parts.shared),
      reach_(std::move(parts.reach)),
      coupons_(std::move(parts.coupons)),
      scheduler_(parts.scheduler),
      clock_(parts.clock),
      promoEngine_(parts.clock),
      display_(state_, shared_, reach_.display),
      sales_(std::move(parts.sale), salePort(), displayPort(), parts.scheduler, parts.clock, parts.logger) {}

SaleCartPort TillController::salePort() {
  return {.sellRefusal = [this] { return refusalOf(StaffPermission::sell); },
          .priced =
              [this] {
                // Pricing comes before the copy of state_, so the cart handed to the sale is the
                // one these totals belong to.
                const CartTotals totals = coalesceNow();
                return SaleCart{.cart = state_, .totals = totals};
              },
          // The thank-you takes the display at once, in place of the idle screen.
          .clearForNextCustomer = [this] { clearCart({.playSound = false, .withGrace = false, .showIdle = false}); }};
}

// Showing a sale is split in two: encode prepares the commit from a snapshot, and show later hands
// that finished commit to the display. The bridge is looked up anew in each step.
SaleDisplayPort TillController::displayPort() {
  return {.encode =
              [this](CustomerDisplaySnapshot snapshot, double total, double vat) {
                return reach_.display().encodeForCommit(display_.cd(std::move(snapshot), total, vat));
              },
          .show = [this](CustomerDisplayCommit committed) { reach_.display().showCommitted(std::move(committed)); }};
}

// Does not count on dispose() having run: it lowers the shared flag for whoever holds a copy and
// cancels the timer itself.
TillController::~TillController() {
  *alive_ = false;
  coalesceTimer_.cancel();
}

// The new state is stored before the listeners are told, so one that reads state() gets the new
// cart. Assigning state_ elsewhere would leave the listeners with the old one.
void TillController::replaceState(CartState next) {
  state_ = std::move(next);
  changes_.add(state_);
}

// Callers may pass further changes in the patch; its lines, subtotal and dirty mark are
// overwritten here. The subtotal must be taken before the lines are moved away.
void TillController::setLines(std::vector<CartLine> lines, CartState::Patch patch) {
  patch.subtotalHint = cheapSubtotal(lines);
  patch.totalsDirty = true;
  patch.lines = std::move(lines);
  replaceState(state_.copyWith(patch));
}

bool TillController::allow(StaffPermission permission) { return !refusalOf(permission); }

// A refusal has a side effect, the flash message, so ask only when the action is really being
// tried. A granted right leaves an earlier message standing.
std::optional<std::string> TillController::refusalOf(StaffPermission permission) {
  if (reach_.rights().contains(permission)) return std::nullopt;
  std::string reason = std::string("ไม่มีสิทธิ์") + label(permission);
  shared_.tillFlashMessageProvider.set(reason);
  return reason;
}

// The whole list is walked even after a match, since a later row may make the code ambiguous. Rows
// A and A with the same id give the first A; rows A and B give none. A blank code is turned away
// before any comparison.
std::optional<Member> TillController::memberByScanCode(const std::string& code) const {
  const std::string trimmed = trimWhitespace(code);
  if (trimmed.empty()) return std::nullopt;
  std::optional<Member> found;
  for (const auto& member : shared_.membersProvider.value()) {
    if (!MemberBarcode::matches(member.phone, trimmed)) continue;
    // One code for two members names nobody.
    if (found && found->id != member.id) return std::nullopt;
    if (!found) found = member;
  }
  return found;
}

void TillController::attachMemberFromScan(const Member& member) {
  setMember({.id = member.id, .name = member.name, .phone = member.phone, .points = member.points});
  beep(PosSoundEvent::memberPick);
}

void TillController::beep(PosSoundEvent event) {
  // Never awaited: a scan must not wait for its clip.
  reach_.beep(event);
}

// The barcode lookup gets the code exactly as scanned and only the id lookup gets it trimmed. A
// barcode match wins over an id match, and null means neither was found.
const Product* TillController::productForScan(const std::string& code) const {
  const CatalogIndex& index = shared_.catalog.catalogIndexProvider();
  if (const Product* product = index.byBarcode(code)) return product;
  return index.byId(trimWhitespace(code));
}

// A product passed in skips both the member check and the lookup, so a tapped product can never
// attach a member. Attaching a member returns before the rights are checked, so it does not need
// the right to sell.
ScanResult TillController::scanOrAdd(const std::string& code, const Product* product) {
  const std::string trimmed = trimWhitespace(code);
  // A phone-shaped code is a member card before it is a barcode.
  if (!product && !trimmed.empty() && !MemberBarcode::phoneCode(trimmed).empty()) {
    // A phone-shaped code that fits no single member is not a miss yet: it falls through to the
    // product lookup below.
    if (auto member = memberByScanCode(trimmed)) {
      attachMemberFromScan(*member);
      return {.outcome = ScanOutcome::memberAttached};
    }
  }
  if (!product) product = productForScan(code);
  if (!product) {
    beep(PosSoundEvent::scanMiss);
    return {.outcome = ScanOutcome::unknown};
  }
  // An open-price product needs both rights. The second is asked only when the first is held, so
  // one scan flashes at most one reason.
  auto refusal = refusalOf(StaffPermission::sell);
  if (!refusal && product->openPrice) refusal = refusalOf(StaffPermission::changePrice);
  if (refusal) return {.outcome = ScanOutcome::refused, .refusal = std::move(*refusal)};

  reach_.priority().markScan();
  const bool wholesale = shared_.wholesaleModeProvider.value();
  std::vector<CartLine> lines = state_.lines;
  const auto same = std::find_if(lines.begin(), lines.end(),
                                 [&](const CartLine& line) { return line.productId == product->id && !line.byWeight; });
  // Weighed goods get a new line on each scan, as two weighings are separate amounts; the search
  // above also passes over weighed lines, so nothing is ever added to them.
  const bool added = same == lines.end() || product->byWeight;
  if (added) {
    lines.push_back(
        CartLine::fromProduct(*product, trimmed.empty() ? std::nullopt : std::optional(trimmed), wholesale));
  } else {
    const double qty = same->qty + 1;
    // The whole line is priced for its new quantity, not just the added unit: going from 2 to 3
    // prices all 3 at the rate for 3. The copy must be made before the erase, which invalidates
    // the iterator.
    CartLine bumped = same->copyWith({.unitPrice = productUnitPrice(*product, wholesale, qty), .qty = qty});
    // A bumped line moves to the bottom, where the cashier looks.
    lines.erase(same);
    lines.push_back(std::move(bumped));
  }
  setLines(std::move(lines));
  beep(PosSoundEvent::qtyUp);
  display_.pushLeanBridge();
  scheduleCoalesce();
  return {.outcome = added ? ScanOutcome::added : ScanOutcome::bumped};
}

// The pointer leads into state_.lines and is dead after the next replaceState(); take what is
// needed from it before calling anything that changes the cart.
const CartLine* TillController::lineById(const std::string& lineId) const {
  const auto line =
      std::find_if(state_.lines.begin(), state_.lines.end(), [&](const CartLine& l) { return l.lineId == lineId; });
  return line == state_.lines.end() ? nullptr : &*line;
}

// An unknown line, or a counter service asked to grow, is ignored without a sound. Otherwise a
// result of zero or less removes the line: 3 with a delta of -1 stays as 2, while 0.5 with -1
// goes.
void TillController::bumpQty(const std::string& lineId, double delta) {
  const CartLine* line = lineById(lineId);
  if (!line || (line->isShopService() && delta > 0)) return;
  // A counter service comes out whole: it never keeps a part of its unit.
  const double qty = line->isShopService() ? 0 : line->qty + delta;
  if (qty > 0) {
    beep(delta > 0 ? PosSoundEvent::qtyUp : PosSoundEvent::qtyDown);
    setQty(lineId, qty);
  } else {
    beep(PosSoundEvent::removeLine);
    removeLineInternal(lineId);
  }
}

// Makes no sound itself, so bumpQty() can choose one. Zero or less removes the line, and this is
// also the only change a counter service accepts.
void TillController::setQty(const std::string& lineId, double qty) {
  // A counter service was keyed once, with its amount and reference: a
  // second unit would charge for a service never given.
  if (const CartLine* line = lineById(lineId); line && line->isShopService() && qty > 0) return;
  if (qty <= 0) {
    removeLineInternal(lineId);
    return;
  }
  reach_.priority().markScan();
  const bool wholesale = shared_.wholesaleModeProvider.value();
  const CatalogIndex& index = shared_.catalog.catalogIndexProvider();
  std::vector<CartLine> lines = state_.lines;
  for (auto& line : lines) {
    if (line.lineId != lineId) continue;
    const Product* product = index.byId(line.productId);
    // A line whose product is no longer in the catalogue keeps the unit price it has; others are
    // priced again, as the price may depend on the quantity.
    line =
        line.copyWith({.unitPrice = product ? productUnitPrice(*product, wholesale, qty) : line.unitPrice, .qty = qty});
  }
  setLines(std::move(lines));
  display_.pushLeanBridge();
  scheduleCoalesce();
}

void TillController::removeLine(const std::string& lineId) {
  beep(PosSoundEvent::removeLine);
  removeLineInternal(lineId);
}

// The silent removal shared by the callers, each of which decides on its own sound. An unknown id
// leaves the lines as they were but still replaces the state and queues a pricing.
void TillController::removeLineInternal(const std::string& lineId) {
  std::vector<CartLine> lines;
  for (const auto& line : state_.lines) {
    if (line.lineId != lineId) lines.push_back(line);
  }
  setLines(std::move(lines));
  display_.pushLeanBridge();
  scheduleCoalesce();
}

void TillController::clearCart(ClearOptions options) {
  // The pending pricing is cancelled first, so it does not run later for a cart that is already
  // gone.
  cancelCoalesce();
  if (options.withGrace) reach_.priority().markClearCart();
  // Must come before the reset below, after which the cart would always look empty and the sound
  // would never play.
  if (options.playSound && !state_.lines.empty()) beep(PosSoundEvent::clearCart);
  replaceState(CartState::initial());
  // Gift hints and delivery details live outside CartState, so each is reset here or it would
  // carry over to the next customer. Wholesale mode is left as it is.
  shared_.promoGiftHintsProvider.set({});
  shared_.deliveryFeeProvider.set(0.0);
  shared_.deliveryKmProvider.set(std::nullopt);
  shared_.deliveryCourierIdProvider.set(std::nullopt);
  shared_.deliveryCourierNameProvider.set(std::nullopt);
  shared_.deliveryCommissionProvider.set(std::nullopt);
  if (options.showIdle) display_.pushIdle();
}

// Touches only the member fields: the totals are not marked dirty and no pricing is queued here.
void TillController::setMember(const MemberFields& member) {
  if (!member.id) {
    replaceState(state_.copyWith({.clearMember = true}));
  } else {
    replaceState(state_.copyWith({.memberId = member.id,
                                  .memberPhone = member.phone,
                                  .memberName = member.name,
                                  .memberPoints = member.points}));
  }
  display_.pushLeanBridge();
}

// A discount keyed by hand takes the place of a coupon, so the coupon is dropped along with its
// amount. A cart of services only gets 0 whatever was keyed.
void TillController::setCartDiscount(double amount) {
  if (!allow(StaffPermission::discount)) return;
  // The recalculation clamps the total; the amount is kept as given.
  const double discount = state_.isServiceOnly() ? 0.0 : amount;
  replaceState(state_.copyWith({.cartDiscount = discount, .totalsDirty = true, .clearCoupon = true}));
  scheduleCoalesce();
}

Future<std::optional<std::string>> TillController::applyCouponCode(std::string code) {
  if (!allow(StaffPermission::discount)) co_return std::string("ไม่มีสิทธิ์ให้ส่วนลด");
  // Taken as a copy, so both coupon calls use the same shop even if the session changes between
  // them.
  const auto session = shared_.sessionProvider.value();
  if (!session) co_return std::string("ยังไม่ได้เข้าสู่ระบบ");
  const std::string normalized = ReceiptCouponStore::normalizeCode(code);
  if (normalized.empty()) co_return std::string("ใส่รหัสคูปอง");
  const double goods = state_.goodsSubtotal();
  if (state_.isServiceOnly() || goods <= kEpsilon) co_return std::string("คูปองใช้กับสินค้าเท่านั้น ไม่ใช้กับบริการ");
  const bool isMember = SaleCompletionService::isMemberBuyer(state_);
  // This copy keeps the flag itself alive across the waits, even if the controller is destroyed
  // meanwhile.
  const auto alive = alive_;

  auto validation = coupons_.validateForRedeem(normalized, isMember, session->storeId, goods);
  const std::optional<std::string> refusal = co_await validation;
  if (refusal) co_return refusal;
  // The validation answers only with a refusal or none, so the coupon is read separately for its
  // amount and code.
  auto reading = coupons_.lookup(session->storeId, normalized);
  const std::optional<IssuedCoupon> coupon = co_await reading;
  if (!coupon) co_return std::string("ไม่พบรหัสคูปอง");
  // The flag is tested first because disposed_ belongs to the controller and may be read only
  // while that exists. Nothing is put on a cart that has closed, and the caller gets no reason.
  if (!*alive || disposed_) co_return std::nullopt;
  // Into the cart as it is now: the cashier may have scanned meanwhile.
  replaceState(
      state_.copyWith({.cartDiscount = coupon->discountAmount, .couponCode = coupon->code, .totalsDirty = true}));
  scheduleCoalesce();
  co_return std::nullopt;
}

void TillController::clearCoupon() {
  replaceState(state_.copyWith({.cartDiscount = 0.0, .totalsDirty = true, .clearCoupon = true}));
  scheduleCoalesce();
}

// The mode is stored before the empty-cart exit, so it also holds for products scanned later.
int TillController::applyWholesaleMode(bool on) {
  shared_.wholesaleModeProvider.set(on);
  if (state_.lines.empty()) return 0;
  const CatalogIndex& index = shared_.catalog.catalogIndexProvider();
  int changed = 0;
  std::vector<CartLine> lines = state_.lines;
  for (auto& line : lines) {
    const Product* product = index.byId(line.productId);
    if (!product) continue;
    const double price = productUnitPrice(*product, on, line.qty);
    // Counts only real price moves: 20 to 18 counts, 20 to 20 does not. The list price is
    // refreshed either way, and lines without a catalogue product are skipped.
    if (std::abs(price - line.unitPrice) > kEpsilon) ++changed;
    line = line.copyWith({.unitPrice = price, .listPrice = product->price});
  }
  setLines(std::move(lines));
  display_.pushLeanBridge();
  scheduleCoalesce();
  return changed;
}

// Lines are appended as they come and never merged with ones already in the cart, even for the
// same service.
void TillController::addServiceLines(const std::vector<CartLine>& added) {
  if (added.empty()) return;
  if (!allow(StaffPermission::sell)) return;
  reach_.priority().markScan();
  std::vector<CartLine> lines = state_.lines;
  lines.insert(lines.end(), added.begin(), added.end());
  CartState::Patch patch;
  // Discounts and coupons are for goods only.
  if (onlyServicesOrDelivery(lines)) {
    patch.cartDiscount = 0.0;
    patch.clearCoupon = true;
  }
  setLines(std::move(lines), patch);
  beep(PosSoundEvent::qtyUp);
  display_.pushLeanBridge(true);
  scheduleCoalesce();
}

void TillController::dispose() {
  cancelCoalesce();
  disposed_ = true;
  *alive_ = false;
  changes_.close();
}

HeldBill TillController::holdBill() {
  // Prices the cart before anything is read from it, so the bill does not carry the rough subtotal
  // of a pricing still waiting.
  const CartTotals totals = coalesceNow();
  const double vat = vatForSale(shared_.shopSettingsProvider.value(), totals.discount);
  // The till is reachable only with a session.
  const std::optional<StoreSession>& session = shared_.sessionProvider.value();
  HeldBill bill = heldBillOf(state_, {totals.subtotal, totals.discount, totals.total, vat},
                             session ? session->storeId : std::string(), clock_.now(), newUuidV4());
  beep(PosSoundEvent::holdBill);
  clearCart({.playSound = false, .withGrace = false});
  return bill;
}

// The state is replaced before the display push, which shows the cart as it then stands; the
// queued pricing later replaces the held totals.
void TillController::restoreHeld(const HeldBill& bill) {
  replaceState(recalledCart(bill));
  beep(PosSoundEvent::recallBill);
  display_.pushLeanBridge();
  scheduleCoalesce();
}

Future<TillSaleAnswer> TillController::completeSale(TillSaleRequest request) {
  return sales_.completeSale(std::move(request));
}

Future<Sale> TillController::completeSale(std::vector<PaymentSplit> payments, std::optional<bool> printPromptPayQr,
                                          double change, CompleteSaleOptions options) {
  TillTenders tenders{.payments = std::move(payments),
                      .change = change,
                      .printPromptPayQr = printPromptPayQr,
                      .options = std::move(options)};
  // The tenders are captured by value and copied out on each call, so settle does not depend on
  // this coroutine's locals and may be asked more than once.
  auto answering = completeSale(TillSaleRequest{.settle = [tenders] { return tenders; }});
  const TillSaleAnswer answer = co_await answering;
  // An answer with neither a sale nor a refusal still fails, with the fixed text, so a caller
  // never receives an empty sale.
  if (!answer.sale) throw StateError(answer.refusal.value_or("the till closed during the sale"));
  co_return *answer.sale;
}

int64_t TillController::earnedSalePoints(const std::vector<CartLine>& lines, const ShopSettings& settings) const {
  return sales_.earnedSalePoints(lines, settings);
}

}  // namespace tamberlo
