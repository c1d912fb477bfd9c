/*
 * Writes the shop's map point and its delivery rates, which live in two places. storePoint stores
 * the coordinates in the shop's settings first and then, joined with the current rates, in the
 * delivery store; storeRates writes only the delivery store and fills in the point already known.
 * Delivery writes carry a predicate that asks again whether the page is shown and the owner is
 * still the one who opened it.
 */
#include "services/settings/shop_location_service.hpp"

#include "core/error_text.hpp"
#include "core/format/settings_number.hpp"
#include "platform/log/logger.hpp"
#include "services/settings/delivery_settings_store.hpp"

namespace tamberlo {
namespace {

using LocationOutcome = ShopLocationResult::Outcome;

// The shop the write goes to: the signed-in one, else the settings' own.
std::string locationStoreId(const ShopLocationService::Parts& parts, const ShopSettings& shop) {
  const auto& session = parts.session.value();
  return session ? session->storeId : shop.storeId;
}

// Captures copies instead of the two references, so the predicate stays valid however long the
// delivery store keeps it. It answers for the moment it is called, not for when it was made.
DeliverySettingsStore::Authorize ownerWhileShown(const ShopLocationService::Parts& parts,
                                                 const ShopLocationRequest& request) {
  return [isCurrentOwner = parts.isCurrentOwner, stillShown = request.stillShown, opening = request.opening] {
    return stillShown() && isCurrentOwner(opening);
  };
}

// Holds its own copy of the parts: the page may go meanwhile.
Future<ShopLocationResult> storeShopPoint(ShopLocationService::Parts parts, ShopLocationRequest request, double lat,
                                          double lng) {
  const ShopSettings next = parts.settings.value().copyWith({.shopLat = lat, .shopLng = lng});
  const bool saved = co_await parts.persistShopSettings(next);
  // Tested before the outcome of the write, so a failed save is not told once the page or owner
  // has gone. If the write succeeded, the settings hold the new point while the delivery store
  // keeps its old one.
  if (!request.stillShown() || !parts.isCurrentOwner(request.opening))
    co_return ShopLocationResult{.outcome = LocationOutcome::dropped};
  if (!saved)
    co_return ShopLocationResult{.outcome = LocationOutcome::refused,
                                 .message = ShopLocationService::kLocationNotStored};
  // The rates are asked for after the settings write, so a change loaded during that wait is not
  // overwritten by older values.
  const DeliveryMapSettings rates = request.rates().copyWith({.shopLat = lat, .shopLng = lng});
  // A throw here leaves the point already stored in the shop's settings.
  co_await parts.delivery.save(rates, ownerWhileShown(parts, request), locationStoreId(parts, next));
  co_return ShopLocationResult{.message = ShopLocationService::kLocationStored, .rates = rates};
}

Future<ShopLocationResult> storeShopRates(ShopLocationService::Parts parts, ShopLocationRequest request,
                                          DeliveryMapSettings draft) {
  const ShopSettings shop = parts.settings.value();
  const DeliveryMapSettings loaded = request.rates();
  DeliveryMapSettings record = draft;
  // The draft's own coordinates are replaced. The shop's settings come first and the loaded rates
  // fill a gap; the test is for presence, so a coordinate of 0 counts as set.
  record.shopLat = shop.shopLat ? shop.shopLat : loaded.shopLat;
  record.shopLng = shop.shopLng ? shop.shopLng : loaded.shopLng;
  std::exception_ptr failure;
  try {
    co_await parts.delivery.save(record, ownerWhileShown(parts, request), locationStoreId(parts, shop));
  } catch (...) {
    // Keeps the exception alive beyond the handler, so that it can be logged and answered as a
    // refusal below.
    failure = std::current_exception();
  }
  if (failure) {
    parts.logger.debug("save delivery rates failed: " + errorText(failure));
    co_return ShopLocationResult{.outcome = LocationOutcome::refused, .message = ShopLocationService::kRatesNotStored};
  }
  std::string told = "บันทึกเรทค่าส่งแล้ว · กม.ละ " + formatSettingsNumber(record.perKm) + " บาท · ซิงค์ไปทุกเครื่อง";
  co_return ShopLocationResult{.message = std::move(told), .rates = record};
}

}  // namespace

Future<ShopLocationResult> ShopLocationService::storePoint(ShopLocationRequest request, double lat, double lng) const {
  return storeShopPoint(parts_, std::move(request), lat, lng);
}

Future<ShopLocationResult> ShopLocationService::storeRates(ShopLocationRequest request,
                                                           DeliveryMapSettings draft) const {
  return storeShopRates(parts_, std::move(request), draft);
}

}  // namespace tamberlo
