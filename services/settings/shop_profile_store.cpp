/*
 * Keeps a shop's profile in step between device preferences, the token vault and the cloud
 * document. A save writes the device copy first and pushes to the cloud once that write has
 * landed, so its answer speaks for the device and not for the cloud. Sign-in goes through
 * loadOrRecover: the local profile is loaded, the cloud copy is merged over it, and failing both
 * an orphaned local copy is looked for. Ids are normalized at the entry points, because preference
 * keys and document paths are built from them as they are. Encoding and decoding of large profiles
 * is moved to a worker, through lambdas that own what they read.
 */
#include "services/settings/shop_profile_store.hpp"

#include "core/cloud/pending_cloud_read.hpp"
#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "services/bridge/shop_logo_base64.hpp"
#include "services/settings/demo_profile.hpp"
#include "services/settings/member_join_branding.hpp"
#include "services/settings/shop_profile_codec.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using std::chrono::milliseconds;

// Applied to the branding read and to the branding write separately, so the two together may wait
// up to 8 seconds.
constexpr milliseconds kBrandingTimeout{4000};
// The one source key from which canRecover accepts a profile that names no owner.
constexpr const char* kDemoSourceKey = "tamberlo_shop_profile_v1_store_demo";
constexpr const char* kLocalSaveFailed = "prefs rejected write";
// Profiles whose pictures (or whose texts) are this large are encoded and
// decoded on a worker: building or reading them takes milliseconds.
constexpr size_t kLoopCodecBytes = 32 * 1024;

using Texts = std::vector<std::pair<std::string, std::string>>;

// Measures without encoding, to choose between the loop and a worker. It adds up raw picture
// bytes, not their encoded text: a sum of 32767 stays on the loop, 32768 goes to a worker.
size_t pictureBytes(const ShopSettings& settings) {
  size_t bytes = settings.logoBytes ? settings.logoBytes->size() : 0;
  for (const auto& picture : settings.customerDisplayImages) bytes += picture.size();
  return bytes;
}

DocumentPath profilePath(const std::string& id) {
  return DocumentPath(std::string(ShopProfileStore::kCollection) + "/" + id);
}

// The kind of a failure, for the one debug line that may not carry its text.
std::string kindOf(const std::exception& e) {
  // The first matching type wins, and whatever matches none of the three is reported as a plain
  // Exception.
  if (dynamic_cast<const TimeoutError*>(&e)) return "TimeoutError";
  if (dynamic_cast<const CloudException*>(&e)) return "CloudException";
  if (dynamic_cast<const StateError*>(&e)) return "StateError";
  return "Exception";
}

// Parsing with exceptions turned off yields a discarded value on bad input, which is not an
// object. Empty text, broken JSON and valid JSON such as `[]` or `3` therefore all come back as
// nullopt.
std::optional<ordered_json> parseObject(const std::string& text) {
  ordered_json json = ordered_json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  return json;
}

// A missing key and a null both read as "". A value that is not a string is dumped, so an id
// stored as the number 812345678 still compares as the text "812345678".
std::string textOf(const ordered_json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return "";
  return trimWhitespace(found->is_string() ? found->get<std::string>() : found->dump());
}

// The bytes of a value's texts and raw data, nested ones included.
size_t textBytes(const CloudValue& value);

// Field names count too. This overload and the one for a single value call each other to walk
// nested maps, hence the declaration above.
size_t textBytes(const CloudMap& map) {
  size_t bytes = 0;
  for (const auto& [name, value] : map) bytes += name.size() + textBytes(value);
  return bytes;
}

size_t textBytes(const CloudValue& value) {
  switch (value.type()) {
    case CloudValue::Type::String:
      return value.asString().size();
    case CloudValue::Type::Bytes:
      return value.asBytes().bytes.size();
    case CloudValue::Type::Map:
      return textBytes(value.asMap());
    case CloudValue::Type::Array: {
      size_t bytes = 0;
      for (const CloudValue& item : value.asArray()) bytes += textBytes(item);
      return bytes;
    }
    // Numbers, flags and the like count as nothing: the sum is compared with the worker threshold
    // and need not be exact.
    default:
      return 0;
  }
}

// The member-branding document of a profile document, when it has one.
std::optional<CloudMap> brandingOf(const std::string& storeId, const ordered_json& document) {
  const auto projection = MemberJoinBranding::projectionFromCanonical(storeId, document);
  if (!projection) return std::nullopt;
  return cloudMapFromJson(*projection);
}

// The profile as stored under `id`: its id normalized, a demo shop's fixed
// fields guarded.
ShopSettings storedForm(ShopSettings settings, const std::string& id) {
  // The id is set before the demo guard runs, so the guard works on the id the profile will be
  // stored under.
  settings.storeId = id;
  return DemoShop::isDemo(id) ? protectDemoProfile(settings) : std::move(settings);
}

// An empty string counts as no token. The cloud form carries the key empty, so without this rule
// pullFromCloud would push the profile again after each read.
std::optional<std::string> tokenIn(const ordered_json& json) {
  auto found = json.find(ShopProfileCodec::kTokenKey);
  if (found == json.end() || !found->is_string() || found->get<std::string>().empty()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

// Takes the id as given. Callers here pass a normalized one; a differently written id could name
// another entry.
std::string ShopProfileStore::key(const std::string& storeId) {
  return pref_keys::perShop(pref_keys::kShopProfilePrefix, storeId);
}

std::string ShopProfileStore::localNow() const { return cloud_.clock.now().toLocal().toIso8601String(); }

// Holds back a profile that is still in its initial state. One filled field is enough: a bootstrap
// name with blank texts and VAT off still syncs once pointsPerBaht is above 0. A latitude counts
// only together with a longitude.
bool ShopProfileStore::shouldSyncToCloud(const ShopSettings& s) {
  if (normalizePhone(s.storeId).empty()) return false;
  const bool texts = !isBlank(s.promptPayId) || !isBlank(s.promptPayName) || !isBlank(s.address) || !isBlank(s.phone) ||
                     !isBlank(s.taxId) || !isBlank(s.taxCompanyName);
  return !isBootstrapShopName(s.shopName) || s.vatEnabled || texts || (s.shopLat && s.shopLng) || s.pointsPerBaht > 0 ||
         s.onlineOrdersEnabled || !isBlank(s.lineId) || (s.logoBytes && !s.logoBytes->empty());
}

// One filled field suffices. The result is worth 3 points when recover ranks its candidates.
bool ShopProfileStore::hasIdentityFields(const ShopSettings& s) {
  return !isBlank(s.address) || !isBlank(s.phone) || !isBlank(s.taxId) || !isBlank(s.taxCompanyName) ||
         !isBlank(s.promptPayId);
}

// The cloud JSON is decoded over the local profile. For the name, the cloud's is offered first and
// the local one is the fallback.
ShopSettings ShopProfileStore::mergeCloudProfile(const ordered_json& json, const std::optional<ShopSettings>& local,
                                                 const std::string& storeId) {
  ShopSettings merged = ShopProfileCodec::decodeProfile(json, storeId, local);
  if (local) merged.shopName = preferRealShopName(merged.shopName, local->shopName);
  // The token is never taken from the cloud.
  merged.lineChannelAccessToken = local ? local->lineChannelAccessToken : "";
  return merged;
}

ShopProfileStore::StoredProfile ShopProfileStore::readStored(ordered_json json, const std::string& storeId) {
  // The token is looked up while the JSON is still whole, before the next line may move it away.
  StoredProfile stored{.settings = ShopProfileCodec::decodeProfile(json, storeId), .token = tokenIn(json)};
  // The JSON is kept only when a token has to be cut out of it, since decodeLocal then writes it
  // back. Otherwise it is dropped here, on the worker if that is where this runs.
  if (stored.token) stored.json = std::move(json);
  return stored;
}

Future<ShopSettings> ShopProfileStore::decodeLocal(StoredProfile stored, std::string storeId) {
  ShopSettings settings = std::move(stored.settings);
  // Demo shops do not use the vault, so their settings leave here as decoded.
  if (DemoShop::isDemo(storeId)) co_return settings;
  // The vault is written first and the JSON is cleaned only if that succeeded. After a refused
  // vault write the profile still holds the token, and the next load tries the move again.
  if (stored.token && co_await tokens_.write(storeId, *stored.token)) {
    // Moved: the profile value keeps no copy of it.
    stored.json->erase(ShopProfileCodec::kTokenKey);
    co_await deletionGuardedSetString(cloud_.fence, preferences_, key(storeId), stored.json->dump());
  }
  // A token found in the JSON wins over the vault's, and it is returned even when the move was
  // refused.
  settings.lineChannelAccessToken = stored.token ? *stored.token : tokens_.read(storeId);
  co_return settings;
}

// Only a text naming the token is parsed: this copy is as large as the
// profile.
Future<void> ShopProfileStore::scrubDeviceLast() {
  const auto text = preferences_.getSharedString(pref_keys::kShopProfileDeviceLast);
  // The plain text search comes first, so a copy that does not mention the key costs no parse.
  if (!text || text->find(ShopProfileCodec::kTokenKey) == std::string::npos) co_return;
  auto json = parseObject(*text);
  const auto found = json ? tokenIn(*json) : std::nullopt;
  if (!found) co_return;
  const std::string owner = normalizePhone(textOf(*json, "storeId"));
  // Only an empty vault slot is filled: this copy may be older than the token the vault already
  // holds for that shop.
  if (!owner.empty() && tokens_.read(owner).empty()) co_await tokens_.write(owner, *found);
  json->erase(ShopProfileCodec::kTokenKey);
  co_await deletionGuardedSetString(cloud_.fence, preferences_, std::string(pref_keys::kShopProfileDeviceLast),
                                    json->dump());
}

Future<std::optional<ShopSettings>> ShopProfileStore::load(std::string storeId) {
  if (DemoShop::isDemo(storeId)) {
    // A demo id that normalizes to nothing falls back to the demo shop's fixed code, so the save
    // below has an id to work with.
    const std::string digits = normalizePhone(storeId);
    const std::string id = digits.empty() ? std::string(DemoShop::kShopCode) : digits;
    ShopSettings settings = demoDefaultSettings(id);
    // A stored copy is read back just for daily and isolated demo ids. Other demo ids start from
    // the defaults on each load.
    if (id.size() == DemoShop::kDailyIdLength || DemoShop::isIsolated(id)) {
      // A copy that fails to decode leaves the defaults in place, or what is stored would block
      // entry to the demo.
      try {
        if (auto json = parseObject(preferences_.getString(key(id)).value_or(""))) {
          settings = ShopProfileCodec::decodeProfile(*json, id);
        }
      } catch (const std::exception&) {
      }
    }
    // Loading a demo shop also writes: the result becomes the stored profile and the device-last
    // copy.
    co_await saveLocal(settings);
    co_return settings;
  }
  const std::string id = normalizePhone(storeId);
  if (id.empty()) co_return std::nullopt;
  try {
    // Runs before the shop's own entry is looked up, so the device-last copy is cleaned even when
    // this shop has no profile stored.
    co_await scrubDeviceLast();
    const std::shared_ptr<const std::string> text = preferences_.getSharedString(key(id));
    if (!text) co_return std::nullopt;
    // Captures the shared text and the id by value and calls a static method, so it can run on a
    // worker without touching this store.
    auto read = [text, id]() -> std::optional<StoredProfile> {
      auto json = parseObject(*text);
      if (!json) return std::nullopt;
      return readStored(std::move(*json), id);
    };
    std::optional<StoredProfile> stored;
    if (text->size() < kLoopCodecBytes) {
      stored = read();
    } else {
      Future<std::optional<StoredProfile>> reading = runInBackground(cloud_.scheduler, std::move(read));
      stored = co_await reading;
    }
    // Text that is not a JSON object ends here, while a value of the wrong kind throws in the
    // codec and is logged below. Both give nullopt.
    if (!stored) co_return std::nullopt;
    co_return co_await decodeLocal(std::move(*stored), id);
  } catch (const std::exception& e) {
    cloud_.logger.debug(std::string("shop profile load failed: ") + e.what());
  }
  co_return std::nullopt;
}

// Committed with the device-last copy in one write off the loop: both
// stored, or neither. With its pictures the text is over a megabyte, so it
// is encoded on a worker then.
Future<bool> ShopProfileStore::saveLocal(ShopSettings settings) {
  return saveLocal(std::make_shared<const ShopSettings>(std::move(settings)));
}

Future<bool> ShopProfileStore::saveLocal(std::shared_ptr<const ShopSettings> shared) {
  const std::string id = normalizePhone(shared->storeId);
  if (id.empty()) co_return false;
  try {
    // Shared, so the megabyte texts are moved on, never copied on the loop.
    auto encode = [shared, profileKey = key(id)] {
      std::string text = ShopProfileCodec::encodeProfile(*shared).dump();
      auto entries = std::make_shared<Texts>();
      // The text is copied into the first entry and moved into the second. Moving it first would
      // leave the other entry without its text.
      entries->emplace_back(profileKey, text);
      entries->emplace_back(std::string(pref_keys::kShopProfileDeviceLast), std::move(text));
      return entries;
    };
    std::shared_ptr<Texts> entries;
    // Both branches run the same encoder, so the stored text does not depend on the size of the
    // pictures.
    if (pictureBytes(*shared) < kLoopCodecBytes) {
      entries = encode();
    } else {
      Future<std::shared_ptr<Texts>> encoding = runInBackground(cloud_.scheduler, [shared, encode = std::move(encode)] {
        // The display shows this logo once the save lands: its text is
        // made here too, off the loop.
        shopLogoBase64(*shared);
        return encode();
      });
      entries = co_await encoding;
    }
    // Captures the two objects it needs and not this store. The guard decides when, and with which
    // entries, to call it.
    CommitStrings commit = [&preferences = preferences_, &scheduler = cloud_.scheduler](Texts batch) {
      return preferences.commitStrings(scheduler, std::move(batch), {});
    };
    const std::vector<bool> refused =
        co_await deletionGuardedCommitStrings(cloud_.fence, std::move(commit), std::move(*entries), kLocalSaveFailed);
    // The first flag belongs to the profile's own key, because encode puts that entry first.
    // Changing the order there would make this test report on the device-last copy.
    if (refused.front()) co_return false;
    // The vault follows after the profile has been committed. The token is handed over even when
    // it is empty, so a caller whose settings lack it must fill it in from the vault before
    // saving.
    if (!DemoShop::isDemo(shared->storeId)) co_await tokens_.write(id, shared->lineChannelAccessToken);
    co_return true;
  } catch (const std::exception& e) {
    cloud_.logger.debug(std::string("shop profile local save failed: ") + e.what());
  }
  co_return false;
}

// Normalizing happens before the settings are shared, while they can still be moved. The overload
// below then finds the id in order and makes no further copy, except for a demo shop.
Future<bool> ShopProfileStore::save(ShopSettings settings, bool logoChanged) {
  const std::string id = normalizePhone(settings.storeId);
  if (!id.empty()) settings = storedForm(std::move(settings), id);
  return save(std::make_shared<const ShopSettings>(std::move(settings)), logoChanged);
}

Future<bool> ShopProfileStore::save(std::shared_ptr<const ShopSettings> settings, bool logoChanged) {
  const std::string id = normalizePhone(settings->storeId);
  if (id.empty()) {
    cloud_.logger.debug("shop profile save skipped: empty storeId");
    co_return false;
  }
  if (settings->storeId != id || DemoShop::isDemo(id)) {
    // The caller's object is left as it was: the normalized form is a new one, and from here on
    // the local save and the push use that.
    settings = std::make_shared<const ShopSettings>(storedForm(*settings, id));
  }
  const bool ok = co_await saveLocal(settings);
  if (ok) {
    // Pushed without throwing, so a cloud failure is logged and save still answers true.
    co_await pushToCloud(std::move(settings), logoChanged, false);
  } else {
    cloud_.logger.debug("shop profile save failed: prefs rejected write");
  }
  co_return ok;
}

Future<void> ShopProfileStore::pushToCloud(ShopSettings settings, bool logoChanged, bool throwOnFailure) {
  return pushToCloud(std::make_shared<const ShopSettings>(std::move(settings)), logoChanged, throwOnFailure);
}

Future<void> ShopProfileStore::pushToCloud(std::shared_ptr<const ShopSettings> shared, bool logoChanged,
                                           bool throwOnFailure) {
  const std::string id = normalizePhone(shared->storeId);
  // Demo shops stay off the cloud without an error, even when the caller asked for failures to be
  // thrown.
  if (DemoShop::isDemo(shared->storeId)) co_return;
  try {
    // Asked before the cloud's availability, so that a device-only shop is a quiet no-op and not a
    // "not ready" error.
    if (!id.empty() && co_await cloud_.scope.isDeviceOnly(id)) co_return;
    if (id.empty() || !cloudAvailable()) {
      // Thrown inside the try on purpose of one exit: the handler below logs it and passes it on.
      if (throwOnFailure) throw StateError(kCloudNotReady);
      co_return;
    }
    // Nothing worth sending counts as success, also under throwOnFailure.
    if (!shouldSyncToCloud(*shared)) {
      cloud_.logger.debug("shop profile pushToCloud skipped (" + id + "): nothing cloud-worthy yet");
      co_return;
    }
    // Built on a worker when the pictures make it large, as the local text.
    auto build = [shared, id, logoChanged, now = localNow()] {
      // The time was taken in the capture list, on the loop, so the worker does not reach for the
      // clock. With logoChanged false the logo keys are left out, and the merging write below
      // keeps the ones already stored.
      const ShopSettings& s = *shared;
      return std::make_shared<const CloudMap>(cloudMapFromJson(ordered_json{
          {"storeId", id},
          {"updatedAt", now},
          {"profile", ShopProfileCodec::encodeCloudProfile(s, logoChanged)},
          {"promptPayId", s.promptPayId},
          {"promptPayName", s.promptPayName},
          {"shopName", s.shopName},
      }));
    };
    std::shared_ptr<const CloudMap> data;
    if (pictureBytes(*shared) < kLoopCodecBytes) {
      data = build();
    } else {
      Future<std::shared_ptr<const CloudMap>> building = runInBackground(cloud_.scheduler, std::move(build));
      data = co_await building;
    }
    // Let go of before the push: a caller that lent the settings takes them
    // back when this answers, while this frame still lives.
    shared.reset();
    CloudDocuments& documents = cloud_.cloud.documents;
    AccountDeletionLocalFence& fence = cloud_.fence;
    // The callback may run more than once, so it shares the built data instead of giving it away.
    // The deletion fence is asked inside it, ahead of each write, because the shop's state can
    // change between attempts.
    co_await cloud_.retry.call(
        [&documents, &fence, id, data] {
          return fence.assertCloudWritable(id).then(
              [&documents, id, data] { return documents.set(profilePath(id), *data, {.merge = true}); });
        },
        {.label = "shopProfile.push", .storeId = id});
    // Started after the write has finished and not waited for. It gets no document, so it reads
    // the stored one back: the data just pushed may lack the logo keys, while the merged document
    // has them.
    publishMemberBranding(id, std::nullopt);
  } catch (const std::exception& e) {
    cloud_.logger.debug("shop profile pushToCloud failed (" + id + "): " + e.what());
    if (throwOnFailure) throw;
  }
}

Future<void> ShopProfileStore::publishMemberBranding(std::string storeId, std::optional<ordered_json> canonical) {
  try {
    // Callers start this method without waiting, so failures end in the debug line below. The
    // scope is checked here and again before the write, since it may change while the read is
    // under way.
    co_await cloud_.scope.requireCloud(storeId);
    CloudDocuments& documents = cloud_.cloud.documents;
    std::optional<CloudMap> branding;
    if (canonical) {
      // A pull already holds the whole document and passes it in, which saves the second read.
      branding = brandingOf(storeId, *canonical);
    } else {
      DocumentSnapshot snapshot =
          co_await withTimeout(cloud_.scheduler, documents.get(profilePath(storeId), ReadSource::Server),
                               kBrandingTimeout, "memberBranding.read");
      // With no profile document there is nothing to project, and the branding document is left
      // alone.
      if (!snapshot.exists) co_return;
      // The profile's pictures make it a megabyte: read on a worker then.
      const bool large = textBytes(snapshot.data) >= kLoopCodecBytes;
      // The size was taken on the line above because this move empties the snapshot.
      const auto data = freedOffLoop(cloud_.scheduler, std::move(snapshot.data));
      Future<std::shared_ptr<std::optional<CloudMap>>> reading =
          offLoopWhen(large, cloud_.scheduler, [storeId, data] { return brandingOf(storeId, cloudMapToJson(*data)); });
      branding = std::move(*co_await reading);
    }
    if (!branding) co_return;
    co_await cloud_.scope.requireCloud(storeId);
    co_await withTimeout(
        cloud_.scheduler,
        documents.set(DocumentPath(std::string(kBrandingCollection) + "/" + storeId), std::move(*branding)),
        kBrandingTimeout, "memberBranding.write");
  } catch (const std::exception& e) {
    cloud_.logger.debug("member branding publish unavailable (" + kindOf(e) + ")");
  }
}

Future<std::optional<ShopSettings>> ShopProfileStore::pullFromCloud(std::string storeId,
                                                                    std::optional<ShopSettings> local,
                                                                    bool requireCloudSuccess) {
  if (DemoShop::isDemo(storeId)) {
    // A demo shop is answered without the cloud: the given profile with its fixed fields guarded,
    // or else the demo defaults.
    co_return local ? protectDemoProfile(*local) : demoDefaultSettings(normalizePhone(storeId));
  }
  const std::string id = normalizePhone(storeId);
  try {
    // Answers as if the cloud had no profile, even when the caller requires cloud success.
    if (!id.empty() && co_await cloud_.scope.isDeviceOnly(id)) co_return std::nullopt;
    if (id.empty() || !cloudAvailable()) {
      if (requireCloudSuccess) throw StateError(kCloudNotReady);
      co_return std::nullopt;
    }
    CloudDocuments& documents = cloud_.cloud.documents;
    // Created once, outside the retry callback, so that both attempts go through the same read
    // object.
    auto read = std::make_shared<PendingCloudRead<DocumentSnapshot>>(
        [&documents, id] { return documents.get(profilePath(id), ReadSource::Server); });
    const DocumentSnapshot snapshot = co_await cloud_.retry.call(
        [read] { return read->call(); },
        {.label = "shopProfile.pull", .maxAttempts = 2, .timeout = milliseconds(8000), .storeId = id});
    // An empty document counts as a missing one. In loadOrRecover that leads to the local profile
    // being pushed.
    if (!snapshot.exists || snapshot.data.empty()) co_return std::nullopt;
    const ordered_json document = cloudMapToJson(snapshot.data);
    auto nested = document.find("profile");
    // A document without an object under "profile" is read as the profile itself. Both sides are
    // references into `document`, so nothing is copied, and it must stay alive as long as
    // `profile` is used.
    const ordered_json& profile = nested != document.end() && nested->is_object() ? *nested : document;
    ShopSettings result = mergeCloudProfile(profile, local, id);
    // Without a local profile the merge leaves the token empty. It is filled in here because
    // loadOrRecover saves this result, and that save hands its token to the vault.
    if (!local) result.lineChannelAccessToken = tokens_.read(id);
    publishMemberBranding(id, document);
    // The order matters: at() throws for a missing key, and the first test has already ruled that
    // out. The second rejects a value that is not text, which textOf would have dumped.
    const bool cloudHasLogo =
        !textOf(profile, ShopProfileCodec::kLogoKey).empty() && profile.at(ShopProfileCodec::kLogoKey).is_string();
    // The cloud has no logo but the device does, and the merge carried it over, so the profile is
    // pushed with its logo. That push also empties the token, which is why the token case below is
    // an else.
    if (!cloudHasLogo && local && local->logoBytes && !local->logoBytes->empty() && result.logoBytes &&
        !result.logoBytes->empty()) {
      co_await pushToCloud(result, true, requireCloudSuccess);
    } else if (tokenIn(profile)) {
      // A token an older version wrote there: every till reads the profile.
      co_await pushToCloud(result, false, requireCloudSuccess);
    }
    co_return result;
  } catch (const std::exception& e) {
    cloud_.logger.debug(std::string("shop profile pullFromCloud failed: ") + e.what());
    // Without requireCloudSuccess a failed pull looks to the caller the same as a missing
    // document.
    if (requireCloudSuccess) throw;
  }
  co_return std::nullopt;
}

// Decodes the text under the given id whoever it belongs to. Ownership is a separate question,
// which recover puts to canRecover.
Future<std::optional<ShopSettings>> ShopProfileStore::decodeRaw(std::string text, std::string storeId) {
  try {
    auto json = parseObject(text);
    if (!json) co_return std::nullopt;
    co_return ShopProfileCodec::decodeProfile(*json, storeId);
  } catch (const std::exception&) {
  }
  co_return std::nullopt;
}

bool ShopProfileStore::canRecover(const std::string& text, const std::string& storeId, const std::string& name,
                                  const std::string& sourceKey) const {
  const auto json = parseObject(text);
  if (!json) return false;
  const std::string owner = textOf(*json, "storeId");
  // A matching id settles it whatever the name. Recover's callers pass a normalized, non-empty
  // storeId, so a profile without an owner cannot match here.
  if (normalizePhone(owner) == storeId) return true;
  // The stored name is trimmed by textOf but `name` is compared as passed, so it must arrive
  // trimmed. A bootstrap name proves nothing, as many shops may share it.
  const bool nameMatches = !name.empty() && !isBootstrapShopName(name) && textOf(*json, "shopName") == name;
  if (owner == DemoShop::kLegacyId) return nameMatches;
  // The device-last check passes no source key, so a device-last copy without an owner is refused
  // here.
  if (owner.empty()) return sourceKey == kDemoSourceKey && nameMatches;
  // Another shop's id is refused even when the names agree, or two shops of the same name could
  // take over each other's tax and payment details.
  return false;
}

Future<std::optional<ShopSettings>> ShopProfileStore::recover(std::string storeId, std::string name) {
  try {
    const std::string last = preferences_.getString(pref_keys::kShopProfileDeviceLast).value_or("");
    if (!last.empty()) {
      auto settings = co_await decodeRaw(last, storeId);
      if (settings && canRecover(last, storeId, name)) {
        // Saved with the logo marked as changed, so the push includes the logo keys.
        co_await save(*settings, true);
        cloud_.logger.debug("shop profile: recovered device-last → " + storeId);
        co_return settings;
      }
    }
    std::optional<std::string> best;
    int bestScore = 0;
    for (const std::string& candidate : preferences_.keys()) {
      // The shop's own entry is skipped: recovery starts only after load got nothing usable from
      // it.
      if (!candidate.starts_with(pref_keys::kShopProfilePrefix) || candidate == key(storeId)) continue;
      const std::string value = preferences_.getString(candidate).value_or("");
      if (value.empty()) continue;
      const auto decoded = co_await decodeRaw(value, storeId);
      if (!decoded || !canRecover(value, storeId, name, candidate)) continue;
      // A name match gives 5, identity fields 3, and the legacy key 1 on top of either. A legacy
      // entry with the right name and an address scores 5 + 3 + 1 = 9; one with an address alone,
      // under another key, scores 3.
      int score = !name.empty() && trimWhitespace(decoded->shopName) == name ? 5 : 0;
      if (hasIdentityFields(*decoded)) score += 3;
      if (candidate.ends_with(DemoShop::kLegacyId) && score > 0) score += 1;
      // Strictly greater, so the first of equal candidates stays, and a score of 0 is not picked
      // at all.
      if (score > bestScore) {
        bestScore = score;
        best = value;
      }
    }
    if (best && bestScore >= 3) {
      auto settings = co_await decodeRaw(*best, storeId);
      if (settings) {
        co_await save(*settings, true);
        cloud_.logger.debug("shop profile: migrated orphaned blob → " + storeId);
        co_return settings;
      }
    }
  } catch (const std::exception& e) {
    cloud_.logger.debug(std::string("shop profile recover failed: ") + e.what());
  }
  co_return std::nullopt;
}

Future<std::optional<ShopSettings>> ShopProfileStore::loadOrRecover(bool requireCloudSuccess, std::string storeName,
                                                                    std::string storeId) {
  // Demo shops end here: load builds or reads their profile without asking the cloud.
  if (DemoShop::isDemo(storeId)) co_return co_await load(storeId);
  const std::string id = normalizePhone(storeId);
  if (id.empty()) co_return std::nullopt;
  // Loaded before the pull, which needs it as the base of the merge and as the source of the
  // token.
  const std::optional<ShopSettings> local = co_await load(id);
  // A device-only shop gets its local profile or nothing, and no recovery is tried.
  if (co_await cloud_.scope.isDeviceOnly(id)) co_return local;
  const std::optional<ShopSettings> cloud = co_await pullFromCloud(id, local, requireCloudSuccess);
  if (cloud) {
    // Saved on the device only: the content has just come from the cloud, and save would push it
    // back.
    co_await saveLocal(*cloud);
    co_return cloud;
  }
  if (local) {
    // The pull brought nothing, so the local profile is offered to the cloud, logo included.
    co_await pushToCloud(*local, true, requireCloudSuccess);
    co_return local;
  }
  // Reached when neither side has a profile. The name is trimmed because canRecover compares it
  // exactly.
  co_return co_await recover(id, trimWhitespace(storeName));
}

}  // namespace tamberlo
