/*
 * Brings the in-memory shop settings in line with the signed-in session, and saves edits made to
 * them. Hydration starts from the current settings, lays the loaded profile, the local account and
 * the stored devices over them, and then publishes the result, the session's name and the customer
 * display. After each wait it checks that the same session is still active, and otherwise gives up
 * without publishing. Saving checks the shop and the user's rights first, and publishes only after
 * the device has stored the profile. Non-owners are shown settings without the channel token, so
 * the save paths put the stored one back before writing.
 */
#include "services/settings/shop_settings_hydration.hpp"

#include <memory>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "services/bridge/shop_logo_base64.hpp"
#include "services/settings/default_shop_profile.hpp"
#include "services/settings/demo_profile.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

// Returns a reference to one of its arguments, so the result must be used while they live. When
// both are blank the first comes back unchanged.
const std::string& preferNonEmpty(const std::string& a, const std::string& b) {
  if (!isBlank(a)) return a;
  if (!isBlank(b)) return b;
  return a;
}

// PromptPay details do not count here: a shop that has entered just those still takes its address
// and tax data from the account.
bool hasLocalIdentity(const ShopSettings& s) {
  return !isBlank(s.address) || !isBlank(s.phone) || !isBlank(s.taxId) || !isBlank(s.taxCompanyName);
}

const std::string& unlessBlank(const std::string& preferred, const std::string& fallback) {
  return isBlank(preferred) ? fallback : preferred;
}

// Turns an exception thrown by the call itself into a failed future. The caller can then start the
// work early and meet either kind of failure where it awaits.
Future<void> started(const std::function<Future<void>()>& start) {
  try {
    return start();
  } catch (...) {
    return Future<void>::error(std::current_exception());
  }
}

// Started without being waited for; its failure is its own.
template <class T>
void detach(Future<T> work) {
  work.onComplete([](const Future<T>&) {});
}

// Settings a finished save was lent: moved out when nobody else still
// holds them, copied otherwise.
ShopSettings takeBack(std::shared_ptr<ShopSettings> lent) {
  // The count includes this parameter, so callers must move their pointer in for it to reach 1.
  // Moving out while another holder is still reading would empty the settings under it.
  if (lent.use_count() == 1) return std::move(*lent);
  return *lent;
}

// What the shop's local account keeps of its profile.
ShopProfileFields accountFieldsOf(const ShopSettings& saved) {
  // The channel token and the pictures are not among these fields, so they do not reach the
  // account this way.
  return {.address = saved.address,
          .branchName = saved.branchName,
          .pricesIncludeVat = saved.pricesIncludeVat,
          .printLogoOnSlip = saved.printLogoOnSlip,
          .printPromptPayOnSlip = saved.printPromptPayOnSlip,
          .printTaxOnSlip = saved.printTaxOnSlip,
          .promptPayId = saved.promptPayId,
          .promptPayName = saved.promptPayName,
          .shopPhone = saved.phone,
          .taxCompanyName = saved.taxCompanyName,
          .taxId = saved.taxId,
          .vatEnabled = saved.vatEnabled,
          .vatRate = saved.vatRate};
}

// Rethrows to find the type, so the pointer must not be null. The message is left out of the
// result.
std::string errorKind(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const TimeoutError&) {
    return "TimeoutError";
  } catch (const StateError&) {
    return "StateError";
  } catch (...) {
    return "Exception";
  }
}

}  // namespace

ShopSettings mergeAuthIdentity(const ShopSettings& settings, const ShopAuthAccount& account) {
  ShopSettings merged = settings;
  // The name and the two PromptPay fields are filled one by one, each from the account only when
  // the settings have no usable value.
  merged.shopName = preferRealShopName(settings.shopName, account.shopName);
  merged.promptPayId = preferNonEmpty(settings.promptPayId, account.promptPayId);
  merged.promptPayName = preferNonEmpty(settings.promptPayName, account.promptPayName);
  const bool accountKnows = account.hasShopIdentity() || !isBlank(account.shopName) || !isBlank(account.promptPayId);
  // The remaining fields go as a group. Settings that hold just a phone number keep their blank
  // address and their own VAT rate, so that one shop's details are not mixed from two sources.
  if (hasLocalIdentity(settings) || !accountKnows) return merged;
  merged.address = unlessBlank(account.address, settings.address);
  merged.phone = unlessBlank(account.shopPhone, settings.phone);
  merged.taxId = unlessBlank(account.taxId, settings.taxId);
  merged.taxCompanyName = unlessBlank(account.taxCompanyName, settings.taxCompanyName);
  merged.branchName = unlessBlank(account.branchName, settings.branchName);
  // Flags and the rate have no blank state that would show them as unset. They are taken as they
  // are, which is why the account must first have been found to know something about the shop.
  merged.vatEnabled = account.vatEnabled;
  merged.vatRate = account.vatRate;
  merged.pricesIncludeVat = account.pricesIncludeVat;
  merged.printTaxOnSlip = account.printTaxOnSlip;
  merged.printLogoOnSlip = account.printLogoOnSlip;
  merged.printPromptPayOnSlip = account.printPromptPayOnSlip;
  return merged;
}

// A field missing from this list can be changed by any signed-in user, so a new owner-only field
// has to be added here. Non-owners hold an empty token on both sides, which compares equal and
// does not block their saves.
bool changesOwnerOnlyFields(const ShopSettings& c, const ShopSettings& n, bool logoChanged) {
  return logoChanged || c.shopName != n.shopName || c.address != n.address || c.phone != n.phone ||
         c.shopLat != n.shopLat || c.shopLng != n.shopLng || c.taxCompanyName != n.taxCompanyName ||
         c.taxId != n.taxId || c.branchName != n.branchName || c.vatEnabled != n.vatEnabled || c.vatRate != n.vatRate ||
         c.pricesIncludeVat != n.pricesIncludeVat || c.printTaxOnSlip != n.printTaxOnSlip ||
         c.logoBytes != n.logoBytes || c.receiptHeader != n.receiptHeader || c.receiptFooter != n.receiptFooter ||
         c.approxCostPercent != n.approxCostPercent || c.pointsPerBaht != n.pointsPerBaht ||
         c.promptPayId != n.promptPayId || c.promptPayName != n.promptPayName ||
         c.printPromptPayOnSlip != n.printPromptPayOnSlip || c.lineChannelAccessToken != n.lineChannelAccessToken ||
         !PaymentChannel::ownerSettingsUnchanged(c.paymentChannels, n.paymentChannels);
}

ShopSettings settingsForSession(const ShopSettings& current, const StoreSession& session) {
  const ShopSettings c = protectDemoProfile(current);
  // The same shop keeps all its settings and takes the session's spelling of the id and its name.
  if (normalizePhone(c.storeId) == normalizePhone(session.storeId)) {
    return protectDemoProfile(c.copyWith({.storeId = session.storeId, .shopName = session.storeName}));
  }
  // Another shop starts from the default profile, so that the previous shop's address, logo or
  // token is not carried over.
  ShopSettings fresh = defaultShopProfile(session.storeId).copyWith({.shopName = session.storeName});
  // The devices belong to the till and follow it from shop to shop, but not into or out of a demo.
  if (!DemoShop::isDemo(c.storeId) && !DemoShop::isDemo(session.storeId)) {
    fresh.slipPrinter = c.slipPrinter;
    fresh.stickerPrinter = c.stickerPrinter;
    fresh.idCardReader = c.idCardReader;
  }
  return protectDemoProfile(fresh);
}

std::string activeShopHeaderName(const ShopSettings& settings, const StoreSession& session) {
  if (DemoShop::isDemo(session.storeId)) return std::string(DemoShop::kStoreName);
  const std::string id = normalizePhone(settings.storeId);
  // The settings may still be those of a previous shop, so their name counts only when the ids
  // agree. Two ids that normalize to nothing are not taken as a match.
  if (!id.empty() && id == normalizePhone(session.storeId))
    return preferRealShopName(settings.shopName, session.storeName);
  return preferRealShopName(std::string(), session.storeName);
}

ShopSettingsHydration::ShopSettingsHydration(ShopSettingsHolders holders, ShopSettingsServices services)
    : holders_(std::move(holders)), services_(services) {
  // Captures a pointer to the profile store, which must outlive the loader.
  loaders_.shopProfileLoaderProvider = [profiles = &services_.profiles](StoreSession session,
                                                                        bool requireCloudSuccess) {
    // The order of arguments differs from the loader's own. The name and the id are both strings,
    // so swapping them would still compile.
    return profiles->loadOrRecover(requireCloudSuccess, session.storeName, session.storeId);
  };
  // Stand-in until the receipt-coupon store is built: nothing to load.
  loaders_.shopReceiptCouponLoaderProvider = [](std::string) { return Future<void>::done(); };
  // Stand-in until the boot and login services clear other days' demo data.
  loaders_.removeExpiredDemoCache = [](std::string) { return Future<void>::done(); };
}

// A callback that is not set counts as consent, while a missing session does not.
bool ShopSettingsHydration::stillActive(const StoreSession& session, const HydrateOptions& options) const {
  if (options.mounted && !options.mounted()) return false;
  if (options.authorize && !options.authorize()) return false;
  const auto& current = holders_.session.value();
  return current && current->sameActor(session);
}

// With no owner callback set the viewer counts as a non-owner and the token is cleared.
ShopSettings ShopSettingsHydration::forViewer(ShopSettings settings) const {
  if (!holders_.isShopOwner || !holders_.isShopOwner()) settings.lineChannelAccessToken.clear();
  return settings;
}

void ShopSettingsHydration::syncCustomerDisplayShopName() {
  try {
    LocalCustomerDisplayBridge* bridge = holders_.customerDisplay ? holders_.customerDisplay() : nullptr;
    if (!bridge) return;
    const ShopSettings& settings = holders_.settings.value();
    const auto& session = holders_.session.value();
    const std::string name = resolveCustomerDisplayShopName(
        session ? std::optional<std::string>(session->storeName) : std::nullopt, settings.shopName);
    // Without a name the display keeps what it shows, branding included.
    if (name.empty()) return;
    // The shop's branding under the display's name, built in one copy.
    bridge->pushLean(bridge->current().copyWith({.shopName = name, .shopLogoB64 = shopLogoBase64(settings)}));
  } catch (const std::exception& e) {
    services_.logger.debug(std::string("sync CD shopName failed: ") + e.what());
  }
}

// Takes every failure, so a coupon that cannot be loaded does not stop hydration.
Future<void> ShopSettingsHydration::awaitCoupon(Future<void> coupon) {
  try {
    co_await coupon;
  } catch (...) {
    services_.logger.debug("coupon settings hydrate failed (" + errorKind(std::current_exception()) + ")");
  }
}

Future<ShopSettings> ShopSettingsHydration::hydrateShopSettings(StoreSession session, HydrateOptions options) {
  ShopSettings settings = settingsForSession(holders_.settings.value(), session);
  // Kept because a loaded profile replaces the settings as a whole and does not include the
  // printers.
  const ShopSettings first = settings;
  // A run that is no longer wanted answers with the published settings and leaves the holders
  // alone. The same test follows each wait below.
  if (!stillActive(session, options)) co_return holders_.settings.value();
  const std::string& storeId = session.storeId;
  if (DemoShop::isDemo(storeId)) {
    // Finished before the profile loader runs, so the loader does not race the clearing of demo
    // data.
    co_await loaders_.removeExpiredDemoCache(storeId);
    if (!stillActive(session, options)) co_return holders_.settings.value();
    if (StaffStore* staff = services_.staff ? services_.staff() : nullptr) co_await staff->reloadForLogin(storeId);
    if (!stillActive(session, options)) co_return holders_.settings.value();
  }
  // Started ahead of the profile so the two overlap, and awaited near the end. The id is captured
  // by value because an early return can end this coroutine first.
  const Future<void> coupon = started([this, storeId] { return loaders_.shopReceiptCouponLoaderProvider(storeId); });

  const std::optional<ShopSettings> loaded =
      co_await loaders_.shopProfileLoaderProvider(session, options.requireCloudSuccess);
  if (!stillActive(session, options)) co_return holders_.settings.value();
  if (loaded) {
    settings = *loaded;
    // The store works with the normalized id; the session's own spelling is put back for the
    // comparisons made elsewhere.
    settings.storeId = storeId;
    settings.shopName = preferRealShopName(loaded->shopName, session.storeName);
    settings.slipPrinter = first.slipPrinter;
    settings.stickerPrinter = first.stickerPrinter;
  } else if (!DemoShop::isDemo(storeId)) {
    // The saves below must not drop a token the device still keeps.
    settings.lineChannelAccessToken = services_.profiles.storedToken(normalizePhone(storeId));
  }

  ShopAuthStore* accounts = services_.accounts ? services_.accounts() : nullptr;
  std::optional<ShopAuthAccount> account;
  if (accounts) {
    // The accounts must be loaded before the lookup below can find one.
    co_await accounts->hydrate();
    if (!stillActive(session, options)) co_return holders_.settings.value();
    account = accounts->byStoreId(storeId);
  }
  if (account) {
    const ShopSettings merged = mergeAuthIdentity(settings, *account);
    // Saved only when the account added something, so that an ordinary sign-in causes no extra
    // write and push. The save works on its own copy, and later changes to `settings` do not reach
    // it.
    if (!(merged == settings)) {
      detach(services_.profiles.save(merged));
      settings = merged;
    }
  }
  // Three names are tried in order: the settings', the session's, the account's. The name is saved
  // only if that changed it.
  std::string name = preferRealShopName(settings.shopName, session.storeName);
  name = preferRealShopName(name, account ? trimWhitespace(account->shopName) : std::string());
  if (!isBlank(name) && name != settings.shopName) {
    settings.shopName = name;
    detach(services_.profiles.save(settings));
  }
  // The other direction: a real shop name is written back to the account. Both sides are trimmed,
  // so "Cafe " and "Cafe" do not cause an update.
  if (account && !isBootstrapShopName(settings.shopName) &&
      trimWhitespace(account->shopName) != trimWhitespace(settings.shopName)) {
    co_await accounts->updateShopProfile(settings.shopName, storeId, {});
    if (!stillActive(session, options)) co_return holders_.settings.value();
  }

  const auto printers = co_await services_.printers.load(storeId);
  if (!stillActive(session, options)) co_return holders_.settings.value();
  // Devices stored for this shop replace the ones carried over from the current settings; with
  // none stored, those stay.
  if (printers) {
    settings.slipPrinter = printers->slip;
    settings.stickerPrinter = printers->sticker;
    settings.idCardReader = printers->idCardReader;
  }
  // The idle lock is off everywhere.
  if (settings.sessionLockMinutes != 0) {
    settings.sessionLockMinutes = 0;
    detach(services_.profiles.save(settings));
  }
  // Stations and delivery load in the background, as nothing in the result depends on them.
  detach(services_.stations.ensureForStore(storeId));
  detach(services_.delivery.load(storeId));
  co_await awaitCoupon(coupon);
  if (!stillActive(session, options)) co_return holders_.settings.value();

  // The token is cleared last, after the saves above have been given their copies. Clearing it
  // sooner would hand an empty token to the vault.
  const ShopSettings result = forViewer(protectDemoProfile(settings));
  holders_.settings.set(result);
  // Copied, because the holder is given a new session a few lines below.
  const auto current = holders_.session.value();
  if (current && current->storeName != result.shopName) {
    const StoreSession renamed = current->copyWith({.storeName = result.shopName});
    holders_.session.set(renamed);
    if (services_.saveSession) co_await services_.saveSession(renamed);
    // The settings are already published at this point, so they are returned in place of the
    // holder's value.
    if (!stillActive(session, options)) co_return result;
  }
  syncCustomerDisplayShopName();
  co_return result;
}

Future<bool> ShopSettingsHydration::persistShopSettings(ShopSettings settings, bool logoChanged) {
  const std::optional<StoreSession> session = holders_.session.value();
  if (!session || isBlank(session->storeId)) co_return false;
  const std::string shop = normalizePhone(session->storeId);
  const std::string target = normalizePhone(settings.storeId);
  // An empty id is accepted and becomes the session's below. Settings of another shop are refused,
  // since they would be stored over this one.
  if (!target.empty() && target != shop) co_return false;
  // Read before the first wait only: not copied, it is as large as the
  // pictures.
  const ShopSettings& current = holders_.settings.value();
  const bool owner = holders_.isShopOwner && holders_.isShopOwner();
  // One owner-only change rejects the whole save; the permitted part is not stored on its own.
  if (!owner && changesOwnerOnlyFields(current, settings, logoChanged)) co_return false;

  settings.storeId = trimWhitespace(session->storeId);
  // Only the owner changes the token, and only by editing it: everyone
  // else's saves, and saves over settings published without it, keep it.
  const bool tokenEdited = settings.lineChannelAccessToken != current.lineChannelAccessToken;
  ShopSettings saved = DemoShop::isDemo(settings.storeId) ? protectDemoProfile(settings) : std::move(settings);
  // A non-owner's settings carry an empty token, so the stored one is put back here. Without this
  // a save by staff would pass an empty token to the vault.
  if ((!owner || !tokenEdited) && !DemoShop::isDemo(saved.storeId)) {
    saved.lineChannelAccessToken = services_.profiles.storedToken(shop);
  }
  // `current` refers into the holder, whose value may be replaced during the wait below, so this
  // last comparison comes before it.
  const bool logoChangedNow = logoChanged || saved.logoBytes != current.logoBytes;
  // Lent to the store while it saves and taken back after: the pictures
  // are never copied on the way.
  auto lent = std::make_shared<ShopSettings>(std::move(saved));
  const bool ok = co_await services_.profiles.save(std::shared_ptr<const ShopSettings>(lent), logoChangedNow);
  if (!ok) co_return false;
  const auto now = holders_.session.value();
  // The session moved to another shop while saving. The profile is stored, hence true, but
  // publishing it would overwrite the new shop's settings.
  if (!now || now->storeId != session->storeId) co_return true;

  ShopSettings stored = takeBack(std::move(lent));
  // The name, the id and the account's fields are copied out first, because publishing moves
  // `stored` away.
  const std::string shopName = stored.shopName;
  const std::string storeId = stored.storeId;
  ShopProfileFields accountFields = accountFieldsOf(stored);
  holders_.settings.set(forViewer(std::move(stored)));
  syncCustomerDisplayShopName();
  if (session->storeName != shopName) {
    const StoreSession renamed = session->copyWith({.storeName = shopName});
    holders_.session.set(renamed);
    if (services_.saveSession) co_await services_.saveSession(renamed);
  }
  if (ShopAuthStore* accounts = services_.accounts ? services_.accounts() : nullptr) {
    co_await accounts->updateShopProfile(shopName, storeId, std::move(accountFields));
  }
  // The first sync ran while the session still had its old name. This one sees the renamed
  // session, which also feeds the displayed name.
  syncCustomerDisplayShopName();
  co_return true;
}

}  // namespace tamberlo
