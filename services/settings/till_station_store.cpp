/*
 * Keeps this till's number on the device and in a cloud document per shop that lists the tills by
 * device id. ensureForStore answers from the device when the shop is already claimed; otherwise it
 * claims a number in the cloud, or falls back to one hashed from the device id. The cloud changes
 * are transactions that read the device map, choose or check a number and write the map back, so
 * two tills claiming at once do not both take the same free number. The stored number and the
 * claimed shop belong together, and the number is stored first. Demo shops stay off the cloud.
 */
#include "services/settings/till_station_store.hpp"

#include <algorithm>
#include <set>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/codec/utf8.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using std::chrono::milliseconds;

// A typed number another till of the shop holds.
class StationHeldError : public StateError {
 public:
  using StateError::StateError;
};

DocumentPath pathOf(const std::string& shop) {
  return DocumentPath(std::string(TillStationStore::kCollection) + "/" + shop);
}

// The lowest number no other till holds.
std::optional<int> lowestFree(const std::map<std::string, ordered_json>& devices, const std::string& me) {
  // This till's own entry is skipped, so its present number counts as free for it. With others on
  // 1, 2 and 4 the answer is 3; entries without a valid code hold nothing.
  std::set<int> held;
  for (const auto& [id, entry] : devices) {
    if (id == me) continue;
    if (auto code = TillStationStore::codeOf(entry)) held.insert(*code);
  }
  for (int code = 1; code <= TillStationStore::kMaxCode; ++code) {
    if (!held.contains(code)) return code;
  }
  return std::nullopt;
}

bool heldByOther(const std::map<std::string, ordered_json>& devices, const std::string& me, int code) {
  for (const auto& [id, entry] : devices) {
    // An entry without a valid code yields nullopt, which equals no number, so it blocks nobody.
    if (id != me && TillStationStore::codeOf(entry) == code) return true;
  }
  return false;
}

std::string failureText(const std::exception& e) { return e.what(); }

}  // namespace

// Takes 64 bits so that a large stored or typed number is clamped before it is narrowed to int: 0
// becomes 1, and anything above kMaxCode becomes kMaxCode.
int TillStationStore::clampCode(int64_t number) { return static_cast<int>(std::clamp<int64_t>(number, 1, kMaxCode)); }

std::string TillStationStore::twoDigits(int64_t number) {
  const int code = clampCode(number);
  return (code < 10 ? "0" : "") + std::to_string(code);
}

// Hashes the id's UTF-16 units with factor 31, modulo 2^31, and maps the result to 1 through
// kMaxCode. With 99 numbers, "ab" gives 97 * 31 + 98 = 3105, remainder 36, number 37. The same id
// gives the same number without any stored state, but two ids can share one.
int TillStationStore::offlineStableCode(std::string_view deviceId) {
  constexpr uint64_t kModulus = uint64_t{1} << 31;
  uint64_t h = 0;
  auto step = [&h](uint32_t unit) { h = (h * 31 + unit) % kModulus; };
  for (char32_t point : decodeUtf8(deviceId)) {
    // A code point beyond 16 bits counts as its two surrogates: 0x1F600 leaves 0xF600 and is
    // hashed as 0xD83D, then 0xDE00.
    if (point > 0xFFFF) {
      const uint32_t rest = point - 0x10000;
      step(0xD800 + (rest >> 10));
      step(0xDC00 + (rest & 0x3FF));
    } else {
      step(point);
    }
  }
  return static_cast<int>(h % kMaxCode) + 1;
}

// Reads any JSON number and drops its fraction, so 2.7 is 2. A missing, non-numeric or
// out-of-range code means the entry holds no number.
std::optional<int> TillStationStore::codeOf(const ordered_json& entry) {
  auto code = entry.find("code");
  if (code == entry.end() || !code->is_number()) return std::nullopt;
  const double value = code->get<double>();
  // Written as a negated range so that NaN is refused too; the upper bound lets 99.5 through as 99
  // when kMaxCode is 99.
  if (!(value >= 1 && value < kMaxCode + 1)) return std::nullopt;
  return static_cast<int>(value);
}

// A missing or malformed device list reads as empty, and single entries that are not objects are
// left out, so callers can look up fields without checking the type again.
std::map<std::string, ordered_json> TillStationStore::parseDevices(const ordered_json& document) {
  std::map<std::string, ordered_json> devices;
  auto found = document.find("devices");
  if (found == document.end() || !found->is_object()) return devices;
  for (const auto& [id, entry] : found->items()) {
    if (entry.is_object()) devices.emplace(id, entry);
  }
  return devices;
}

std::string TillStationStore::heldByAnotherMessage(int number) {
  return "เลขเครื่องขาย " + twoDigits(number) + " มีเครื่องอื่นในร้านใช้อยู่แล้ว — เลือกเลขอื่น";
}

std::string TillStationStore::localNow() const { return cloud_.clock.now().toLocal().toIso8601String(); }

// Lays the three current fields over base; other fields of base survive, which claimIn uses to
// carry an existing entry forward.
ordered_json TillStationStore::entry(int code, ordered_json base) const {
  base["code"] = clampCode(code);
  base["updatedAt"] = localNow();
  base["platform"] = kPlatform;
  return base;
}

// Every change of a real shop's number goes through here so that the history used by timeline()
// follows it. Throws when the number cannot be stored, and callers must then not record the shop
// as claimed.
void TillStationStore::storeCode(int number) {
  // Read before the write below, which would otherwise replace the old number the history needs. A
  // till with no stored number counts as having been 1.
  const int previous = clampCode(preferences_.getInt(pref_keys::kTillStationCode).value_or(1));
  if (!preferences_.setInt(pref_keys::kTillStationCode, clampCode(number))) {
    throw StateError("till station number not stored");
  }
  const auto changes = TillStationTimeline::recorded(
      TillStationTimeline::parse(preferences_.getString(pref_keys::kTillStationHistory).value_or("")), previous,
      clampCode(number), cloud_.clock.now());
  // The number itself is stored; a history that is not only costs the
  // close form an earlier number's bills.
  if (!changes.empty()) preferences_.setString(pref_keys::kTillStationHistory, TillStationTimeline::write(changes));
}

TillStationTimeline TillStationStore::timeline() const {
  return TillStationTimeline(
      clampCode(preferences_.getInt(pref_keys::kTillStationCode).value_or(1)),
      TillStationTimeline::parse(preferences_.getString(pref_keys::kTillStationHistory).value_or("")));
}

// Looks in memory, then in the preferences, and only then makes an id: "dev_" and the 32 hex
// digits of a UUID. When storing fails it answers the shared fallback id instead of raising.
Future<std::string> TillStationStore::deviceId() {
  if (deviceId_) co_return *deviceId_;
  try {
    const std::string stored = trimWhitespace(preferences_.getString(pref_keys::kTillDeviceId).value_or(""));
    if (!stored.empty()) {
      deviceId_ = stored;
      co_return stored;
    }
    std::string made = newUuidV4();
    std::erase(made, '-');
    made = "dev_" + made;
    const bool kept =
        co_await deletionGuardedSetString(cloud_.fence, preferences_, std::string(pref_keys::kTillDeviceId), made);
    // Only an id that was stored is remembered. One that was not would be lost on restart and list
    // this till a second time, so the next call tries again instead.
    if (kept) {
      deviceId_ = made;
      co_return made;
    }
  } catch (const std::exception&) {
  }
  co_return std::string(kFallbackDeviceId);
}

Future<int> TillStationStore::load() {
  co_return clampCode(preferences_.getInt(pref_keys::kTillStationCode).value_or(1));
}

// Reads through the transaction, not the plain document call, so that a change by another till
// before the commit is noticed. A shop without a document has an empty map.
Future<TillStationStore::Devices> TillStationStore::readDevices(Transaction& transaction, std::string shop) {
  const DocumentSnapshot snapshot = co_await transaction.get(pathOf(shop));
  co_return snapshot.exists ? parseDevices(cloudMapToJson(snapshot.data)) : Devices{};
}

// Expects the whole map, other tills included, because the device list is written as one value.
Future<CloudValue> TillStationStore::writeDevices(Transaction& transaction, std::string shop, Devices devices) {
  ordered_json listed = ordered_json::object();
  for (auto& [id, value] : devices) listed[id] = std::move(value);
  // Checked inside the transaction body and before set, so a throw here leaves the document
  // unwritten.
  co_await cloud_.fence.assertCloudWritable(shop);
  transaction.set(pathOf(shop),
                  cloudMapFromJson(ordered_json{{"storeId", shop}, {"updatedAt", localNow()}, {"devices", listed}}));
  co_return CloudValue();
}

// Keeps the number this device already has in the list, otherwise takes the lowest free one. When
// all are held it uses the hashed number, which another till then shares. The answer is the number
// written.
Future<CloudValue> TillStationStore::claimIn(Transaction& transaction, std::string shop, std::string me) {
  Devices devices = co_await readDevices(transaction, shop);
  auto own = devices.find(me);
  const std::optional<int> kept = own != devices.end() ? codeOf(own->second) : std::nullopt;
  const int code = kept ? *kept : lowestFree(devices, me).value_or(offlineStableCode(me));
  // A kept number also keeps the entry's other fields; a new number starts a fresh entry.
  devices[me] = kept ? entry(code, own->second) : entry(code);
  co_await writeDevices(transaction, shop, std::move(devices));
  co_return CloudValue(code);
}

// A number another till holds moves to the lowest free one; with all 99
// held the number stays and the clash is reported.
Future<CloudValue> TillStationStore::publishIn(Transaction& transaction, std::string shop, std::string me, int wanted) {
  Devices devices = co_await readDevices(transaction, shop);
  int code = wanted;
  bool clash = false;
  // Example: wanting 2 while others hold 1 and 2 writes 3 with clash false. The caller compares
  // the returned code with the one it wanted to learn of the move.
  if (heldByOther(devices, me, wanted)) {
    const auto free = lowestFree(devices, me);
    clash = !free;
    code = free.value_or(wanted);
  }
  devices[me] = entry(code);
  co_await writeDevices(transaction, shop, std::move(devices));
  co_return CloudValue(CloudMap{{"code", code}, {"clash", clash}});
}

// Refuses a held number instead of moving to a free one, since it was chosen by hand. The throw
// comes before the write, and its own error type lets save() tell it from a cloud failure.
Future<CloudValue> TillStationStore::saveIn(Transaction& transaction, std::string shop, std::string me, int code) {
  Devices devices = co_await readDevices(transaction, shop);
  if (heldByOther(devices, me, code)) throw StationHeldError(heldByAnotherMessage(code));
  devices[me] = entry(code);
  co_await writeDevices(transaction, shop, std::move(devices));
  co_return CloudValue();
}

Future<CloudValue> TillStationStore::removeIn(Transaction& transaction, std::string shop, std::string target) {
  Devices devices = co_await readDevices(transaction, shop);
  // An id that is not listed causes no write, so removing the same till twice succeeds.
  if (devices.erase(target) > 0) co_await writeDevices(transaction, shop, std::move(devices));
  co_return CloudValue();
}

// Answers nullopt for a demo shop, a cloud that is not ready or a failed transaction;
// ensureForStore then falls back to the hashed number.
Future<std::optional<int>> TillStationStore::claimCloud(std::string shop) {
  if (DemoShop::isDemo(shop) || !cloudReady()) co_return std::nullopt;
  try {
    const std::string me = co_await deviceId();
    CloudDocuments& documents = cloud_.cloud.documents;
    // Captures shop and me by value, and the call below copies the body, so nothing refers to
    // locals and each attempt starts from the same inputs.
    auto body = [this, shop, me](Transaction& transaction) { return claimIn(transaction, shop, me); };
    const CloudValue code =
        co_await cloud_.retry.call([&documents, body] { return documents.runTransaction(body); },
                                   {.label = "till.claim", .timeout = milliseconds(15000), .storeId = shop});
    co_return static_cast<int>(code.asInt());
  } catch (const std::exception& e) {
    cloud_.logger.debug("till claimCloud failed: " + failureText(e));
  }
  co_return std::nullopt;
}

// Logs failures instead of raising them, because ensureForStore starts it without waiting for the
// result.
Future<void> TillStationStore::publishClaim(int number, std::string shop) {
  if (DemoShop::isDemo(shop) || !cloudReady() || shop.empty()) co_return;
  try {
    const std::string me = co_await deviceId();
    const int wanted = clampCode(number);
    CloudDocuments& documents = cloud_.cloud.documents;
    auto body = [this, shop, me, wanted](Transaction& transaction) { return publishIn(transaction, shop, me, wanted); };
    const CloudValue result =
        co_await cloud_.retry.call([&documents, body] { return documents.runTransaction(body); },
                                   {.label = "till.publish", .timeout = milliseconds(15000), .storeId = shop});
    const int code = static_cast<int>(result.asMap().at("code").asInt());
    if (result.asMap().at("clash").asBool()) {
      cloud_.logger.debug("till publishClaim: every station number is held, keeping " + twoDigits(code));
    }
    // Another till had the number: this one prints the free number from
    // its next receipt, as long as it still holds its claim for this shop.
    if (code != wanted && preferences_.getString(pref_keys::kTillClaimedStore) == shop) storeCode(code);
  } catch (const std::exception& e) {
    cloud_.logger.debug("till publishClaim failed: " + failureText(e));
  }
}

// Three answers: true when listed, false when the document was read and lacks this till, and
// nullopt when the cloud could not tell. Callers must keep the last two apart.
Future<std::optional<bool>> TillStationStore::cloudHasDevice(std::string shop) {
  if (DemoShop::isDemo(shop)) co_return true;
  if (!cloudReady()) co_return std::nullopt;
  try {
    const std::string me = co_await deviceId();
    CloudDocuments& documents = cloud_.cloud.documents;
    const DocumentPath path = pathOf(shop);
    const DocumentSnapshot snapshot =
        co_await cloud_.retry.call([&documents, path] { return documents.get(path); },
                                   {.label = "till.hasDevice", .timeout = milliseconds(8000), .storeId = shop});
    if (!snapshot.exists) co_return false;
    co_return parseDevices(cloudMapToJson(snapshot.data)).contains(me);
  } catch (const std::exception&) {
  }
  co_return std::nullopt;
}

Future<void> TillStationStore::refreshClaimInBackground(int number, std::string shop) {
  try {
    const std::optional<bool> listed = co_await cloudHasDevice(shop);
    // Only a definite false matches; nullopt goes on to publish. A till removed from the list
    // forgets its claim but keeps its number, and the next ensureForStore claims again. Publishing
    // here would put the removed till straight back.
    if (listed == false) {
      preferences_.remove(pref_keys::kTillClaimedStore);
      co_return;
    }
    co_await publishClaim(number, shop);
  } catch (const std::exception& e) {
    cloud_.logger.debug("till claim refresh: " + failureText(e));
  }
}

// The number to use in this shop, tried in order: the claim stored on the device, a cloud claim,
// the hashed number. A failure along the way is logged and ends in the stored number, or 1 when
// there is none.
Future<int> TillStationStore::ensureForStore(std::string shopId) {
  if (DemoShop::isDemo(shopId)) {
    // Demo shops have a number of their own per shop, so trying one leaves the real till number
    // and its claim untouched.
    co_return clampCode(preferences_.getInt(pref_keys::perShop(pref_keys::kDemoTillCodePrefix, shopId)).value_or(1));
  }
  const std::string shop = normalizePhone(shopId);
  if (shop.empty()) co_return co_await load();
  try {
    const auto claimed = preferences_.getString(pref_keys::kTillClaimedStore);
    const auto stored = preferences_.getInt(pref_keys::kTillStationCode);
    // A stored number counts only with a claim for this same shop; one claimed for another shop
    // may be held by a different till here.
    if (stored && claimed == shop) {
      const int code = clampCode(*stored);
      // Not awaited, so the till gets its number without waiting for the network. A move to
      // another number shows up in later calls.
      refreshClaimInBackground(code, shop);
      co_return code;
    }
    const std::optional<int> claimedCode = co_await claimCloud(shop);
    // The hashed number is provisional: another till may hold it until a publication reaches the
    // cloud.
    const int code = claimedCode ? *claimedCode : offlineStableCode(co_await deviceId());
    // The number before the shop: a failure between them leaves the device
    // unclaimed.
    storeCode(code);
    const bool kept =
        co_await deletionGuardedSetString(cloud_.fence, preferences_, std::string(pref_keys::kTillClaimedStore), shop);
    if (!kept) throw StateError("till claimed shop not stored");
    // Needed only when the cloud gave no number. It must follow the stored claim, because
    // publishClaim changes the stored number only while the claim names this shop.
    if (!claimedCode) publishClaim(code, shop);
    co_return code;
  } catch (const std::exception& e) {
    cloud_.logger.debug("till ensureForStore failed: " + failureText(e));
  }
  co_return co_await load();
}

// Sets a number typed by hand. The cloud goes first: a number held by another till raises and
// leaves the device unchanged, while any other cloud failure is logged and the number is still
// stored locally.
Future<void> TillStationStore::save(int number, std::optional<std::string> shopId) {
  const int code = clampCode(number);
  const std::string given = shopId.value_or("");
  if (DemoShop::isDemo(given)) {
    preferences_.setInt(pref_keys::perShop(pref_keys::kDemoTillCodePrefix, given), code);
    co_return;
  }
  const std::string shop = normalizePhone(given);
  if (!shop.empty() && cloudReady()) {
    try {
      const std::string me = co_await deviceId();
      CloudDocuments& documents = cloud_.cloud.documents;
      auto body = [this, shop, me, code](Transaction& transaction) { return saveIn(transaction, shop, me, code); };
      co_await cloud_.retry.call([&documents, body] { return documents.runTransaction(body); },
                                 {.label = "till.publish", .timeout = milliseconds(15000), .storeId = shop});
    } catch (const StationHeldError&) {
      // Caught ahead of the general handler below, which would swallow the refusal and store the
      // held number.
      throw;
    } catch (const std::exception& e) {
      // Kept offline: the next publication moves it off a held number.
      cloud_.logger.debug("till publishClaim failed: " + failureText(e));
    }
  }
  try {
    storeCode(code);
    if (!shop.empty()) {
      co_await deletionGuardedSetString(cloud_.fence, preferences_, std::string(pref_keys::kTillClaimedStore), shop);
    }
  } catch (const std::exception& e) {
    cloud_.logger.debug("till save failed: " + failureText(e));
  }
}

// Lists the tills most recently updated first. A failure, a blank shop or a cloud that is not
// ready gives an empty list, so an empty answer does not prove that the shop has no tills.
Future<std::vector<TillDeviceInfo>> TillStationStore::listDevices(std::string shopId) {
  if (DemoShop::isDemo(shopId)) {
    const int code = co_await ensureForStore(shopId);
    co_return std::vector<TillDeviceInfo>{
        {.deviceId = "demo-local", .code = code, .platform = kPlatform, .thisDevice = true}};
  }
  std::vector<TillDeviceInfo> rows;
  const std::string shop = normalizePhone(shopId);
  if (shop.empty() || !cloudReady()) co_return rows;
  try {
    const std::string me = co_await deviceId();
    CloudDocuments& documents = cloud_.cloud.documents;
    const DocumentPath path = pathOf(shop);
    const DocumentSnapshot snapshot =
        co_await cloud_.retry.call([&documents, path] { return documents.get(path); },
                                   {.label = "till.list", .timeout = milliseconds(12000), .storeId = shopId});
    const Devices devices = snapshot.exists ? parseDevices(cloudMapToJson(snapshot.data)) : Devices{};
    for (const auto& [id, value] : devices) {
      const auto code = codeOf(value);
      // An entry without a valid code is left out of the rows, though it stays in the document.
      if (!code) continue;
      TillDeviceInfo row{.deviceId = id, .code = *code, .thisDevice = id == me};
      auto platform = value.find("platform");
      if (platform != value.end() && !platform->is_null()) {
        // A platform that is not text is shown as its JSON form, so a stored 5 reads "5".
        row.platform = platform->is_string() ? platform->get<std::string>() : platform->dump();
      }
      auto updated = value.find("updatedAt");
      if (updated != value.end() && updated->is_string())
        row.updatedAt = DateTime::tryParse(updated->get<std::string>());
      rows.push_back(std::move(row));
    }
    const DateTime epoch = DateTime::fromMillisecondsSinceEpoch(0, true);
    // Comparing b before a puts the newest first. Rows without a readable time count as 1970 and
    // sink to the end, and equal times keep the map's order by device id.
    std::stable_sort(rows.begin(), rows.end(), [&epoch](const TillDeviceInfo& a, const TillDeviceInfo& b) {
      return b.updatedAt.value_or(epoch).isBefore(a.updatedAt.value_or(epoch));
    });
  } catch (const std::exception& e) {
    cloud_.logger.debug("till listDevices failed: " + failureText(e));
    // Drops rows gathered before the failure, so a partial list is not taken for the whole shop.
    rows.clear();
  }
  co_return rows;
}

// Unlike listDevices, raises when the ids are blank or the cloud is not ready, and lets cloud
// failures through, so the caller learns that the till is still listed. Demo shops have nothing to
// remove.
Future<void> TillStationStore::removeDevice(std::string deviceId, std::string shopId) {
  if (DemoShop::isDemo(shopId)) co_return;
  const std::string shop = normalizePhone(shopId);
  const std::string target = trimWhitespace(deviceId);
  if (shop.empty() || target.empty() || !cloudReady()) throw StateError(kRemoveFailed);
  CloudDocuments& documents = cloud_.cloud.documents;
  auto body = [this, shop, target](Transaction& transaction) { return removeIn(transaction, shop, target); };
  co_await cloud_.retry.call([&documents, body] { return documents.runTransaction(body); },
                             {.label = "till.remove", .timeout = milliseconds(15000), .storeId = shopId});
  const std::string me = co_await this->deviceId();
  // Removing this very till also drops its local claim. Otherwise ensureForStore would keep
  // answering from the device as if the till were still listed.
  if (target == me) preferences_.remove(pref_keys::kTillClaimedStore);
}

}  // namespace tamberlo
