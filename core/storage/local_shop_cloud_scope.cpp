/*
 * Answers whether a shop is device-only from its marker in storage, and keeps the shops found so
 * in knownLocal_ for the rest of the run. The asynchronous check fills that set and requireCloud
 * refuses on its answer. The synchronous check reads the set alone, so it can refuse a shop only
 * after isDeviceOnly has found its marker or installForNewAccount has recorded it.
 */
#include "core/storage/local_shop_cloud_scope.hpp"

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "core/shop_code.hpp"

namespace tamberlo {

namespace {

constexpr const char* kDeviceOnlyRefusal = "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์";

std::string markerKey(const std::string& code) { return std::string(kLocalShopScopeMarkers.prefix) + code; }

}  // namespace

Future<bool> LocalShopCloudScope::isDeviceOnly(std::string storeId) {
  const std::string code = digitsOnly(storeId);
  if (knownLocal_.contains(code)) co_return true;
  // Demo and other ids that are no shop code never touch the disk.
  if (!isShopCode(code)) co_return false;
  const std::optional<std::string> marker = co_await storage_.read(markerKey(code));
  // A missing marker is not remembered, so the next call reads storage again and notices a marker
  // written since.
  if (!marker) co_return false;
  // Unexpected text fails the call instead of counting as no marker, so requireCloud throws too
  // and the cloud stays closed.
  if (*marker != kLocalShopScopeMarkers.marker) throw StateError("อ่านขอบเขตข้อมูลร้านไม่ได้ กรุณาลองใหม่");
  knownLocal_.insert(code);
  co_return true;
}

Future<void> LocalShopCloudScope::requireCloud(std::string storeId) {
  const bool deviceOnly = co_await isDeviceOnly(std::move(storeId));
  if (deviceOnly) throw StateError(kDeviceOnlyRefusal);
}

void LocalShopCloudScope::requireKnownCloud(std::string_view storeId) const {
  if (knownLocal_.contains(digitsOnly(storeId))) throw StateError(kDeviceOnlyRefusal);
}

Future<void> LocalShopCloudScope::installForNewAccount(std::string storeId) {
  const std::string code = digitsOnly(storeId);
  if (!isShopCode(code) || DemoShop::isDemo(code)) throw StateError("รหัสร้านไม่ถูกต้อง");
  const std::string key = markerKey(code);
  co_await storage_.write(key, std::string(kLocalShopScopeMarkers.marker));
  const std::optional<std::string> readBack = co_await storage_.read(key);
  if (readBack != kLocalShopScopeMarkers.marker) {
    throw StateError("บันทึกขอบเขตข้อมูลร้านไม่ได้ ยังไม่เปิดร้าน");
  }
  // Reached only after the read-back matched; a failed write or a mismatch leaves the set
  // unchanged.
  knownLocal_.insert(code);
}

}  // namespace tamberlo
