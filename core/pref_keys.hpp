#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Every preference key and key prefix, spelled once. Stores, the key
// migration and the write fence all read their names from here.
namespace tamberlo::pref_keys {

inline constexpr std::string_view kCurrentPrefix = "tamberlo_";
// Keys of installations made before the rename.
inline constexpr std::string_view kLegacyPrefix = "marquel_";

inline constexpr std::string_view kPrefsMigrated = "tamberlo_prefs_migrated_v1";

// Per-shop kinds: prefix + shop code.
inline constexpr std::string_view kShopProfilePrefix = "tamberlo_shop_profile_v1_";
inline constexpr std::string_view kSupportPrefix = "tamberlo_support_v1_";
inline constexpr std::string_view kProductPatchesPrefix = "tamberlo_product_patches_v1_";
inline constexpr std::string_view kShelfOrderPrefix = "tamberlo_shelf_order_v1_";
inline constexpr std::string_view kCategoryOrderPrefix = "tamberlo_category_order_v1_";
inline constexpr std::string_view kStockCountDraftPrefix = "tamberlo_stock_count_draft_v1_";
inline constexpr std::string_view kStockCountAppliedPrefix = "tamberlo_stock_count_applied_v1_";
// The products whose patch stock this device last wrote, with the order of
// each write (a JSON object by product id).
inline constexpr std::string_view kStockEditMarksPrefix = "tamberlo_stock_edit_marks_v1_";
inline constexpr std::string_view kPromotionsPrefix = "tamberlo_promotions_v1_";
inline constexpr std::string_view kPurchaseTaxesPrefix = "tamberlo_purchaseTaxes_v1_";
inline constexpr std::string_view kDeliveryMapPrefix = "tamberlo_delivery_map_v1_";
inline constexpr std::string_view kReceiptCouponSettingsPrefix = "tamberlo_receipt_coupon_settings_v1_";
inline constexpr std::string_view kReceiptCouponsPrefix = "tamberlo_receipt_coupons_v1_";
inline constexpr std::string_view kDeliveryCouriersPrefix = "tamberlo_delivery_couriers_v1_";
inline constexpr std::string_view kProductImagesPrefix = "tamberlo_product_images_v1_";
inline constexpr std::string_view kCentralImageOriginPrefix = "tamberlo_central_image_origin_";
inline constexpr std::string_view kDeviceShelfSize = "tamberlo_device_shelf_size_v1";
inline constexpr std::string_view kDeviceShelfSizePrefix = "tamberlo_device_shelf_size_v1_";
inline constexpr std::string_view kPendingReturnPrefix = "tamberlo_pending_return_v1_";
inline constexpr std::string_view kBeamPendingPrefix = "tamberlo_beam_pending_v1_";
inline constexpr std::string_view kDevicePaymentQrPrefix = "tamberlo_device_payment_qr_v1_shop_";
inline constexpr std::string_view kDeviceMerchantQrPrefix = "tamberlo_device_merchant_qr_v1_shop_";
inline constexpr std::string_view kSaleCloudBackfillPrefix = "tamberlo_sale_cloud_backfill_v2_";
inline constexpr std::string_view kInventoryAlertDedupePrefix = "tamberlo_inv_alert_dedupe_v1_";
// The shop's messaging-channel access token, protected by the device key;
// never part of the profile JSON.
inline constexpr std::string_view kLineTokenPrefix = "tamberlo_line_channel_token_v1_";

// The till rail's order on this device: a string list written directly,
// outside the fence, under this + store id with no product prefix.
inline constexpr std::string_view kTillMenuOrderPrefix = "till_menu_order_v1_";
// Each shop's card-terminal settings, and the mark of settings saved here
// that have not reached the shop's cloud profile yet.
inline constexpr std::string_view kEdcSettingsPrefix = "tamberlo_edc_settings_v1_";
inline constexpr std::string_view kEdcSettingsUnpushedPrefix = "tamberlo_edc_settings_unpushed_v1_";
// Per-shop printer records of former versions: prefix + shop id.
inline constexpr std::string_view kLegacyPrinterSettingsPrefix = "tamberlo_printer_settings_v1_";
inline constexpr std::string_view kLegacyMarquelPrinterSettingsPrefix = "marquel_printer_settings_v1_";

// Every per-shop prefix, in the order the fence and the clean-up test them.
inline constexpr std::array kPerShopPrefixes = {
    kShopProfilePrefix,          kSupportPrefix,
    kProductPatchesPrefix,       kShelfOrderPrefix,
    kCategoryOrderPrefix,        kStockCountDraftPrefix,
    kPromotionsPrefix,           kPurchaseTaxesPrefix,
    kDeliveryMapPrefix,          kReceiptCouponSettingsPrefix,
    kReceiptCouponsPrefix,       kDeliveryCouriersPrefix,
    kProductImagesPrefix,        kCentralImageOriginPrefix,
    kDeviceShelfSizePrefix,      kPendingReturnPrefix,
    kBeamPendingPrefix,          kDevicePaymentQrPrefix,
    kDeviceMerchantQrPrefix,     kSaleCloudBackfillPrefix,
    kInventoryAlertDedupePrefix, kLineTokenPrefix,
    kTillMenuOrderPrefix,        kEdcSettingsPrefix,
    kEdcSettingsUnpushedPrefix,  kLegacyPrinterSettingsPrefix,
    kStockCountAppliedPrefix,    kStockEditMarksPrefix,
};

// Product-patch deletion marks: kProductPatchesPrefix + code + this + anything.
inline constexpr std::string_view kProductPatchesDeletedInfix = "_deleted_";
// Receipt sequences: this + code + "_" + anything.
inline constexpr std::string_view kReceiptSeqPrefix = "tamberlo_receipt_seq_v1_";
// Member point-card tokens: this + code + ":" + member id.
inline constexpr std::string_view kMemberPointCardPrefix = "member_point_card_v1:";
// The last image-cache command a device report ran: this + code + "_" +
// device id.
inline constexpr std::string_view kImageCacheCommandPrefix = "tamberlo_image_cache_command_";
// An accounting share: this + code + "_" + the share's token.
inline constexpr std::string_view kAccountingSharePrefix = "tamberlo_accounting_share_v1_";

// Per-shop families whose keys go on after the code: prefix + code +
// separator + anything.
struct ContinuedShopPrefix {
  std::string_view prefix;
  char separator;
};
inline constexpr std::array kPerShopContinuedPrefixes = {
    ContinuedShopPrefix{kReceiptSeqPrefix, '_'},
    ContinuedShopPrefix{kMemberPointCardPrefix, ':'},
    ContinuedShopPrefix{kImageCacheCommandPrefix, '_'},
    ContinuedShopPrefix{kAccountingSharePrefix, '_'},
};

// Shared lists: one JSON array holding the rows of every shop.
inline constexpr std::string_view kShopAuth = "tamberlo_shop_auth_v1";
inline constexpr std::string_view kCatalogContributions = "tamberlo_catalog_contributions_v1";
// The sale history's former form, one array of every sale; read once and
// moved into rows of kSaleRowPrefix.
inline constexpr std::string_view kSaleQueue = "tamberlo_sale_queue_v1";
// The members and their two histories in their former form, one array each
// of every shop; read once and moved into the member row kinds below.
inline constexpr std::string_view kMembers = "tamberlo_members_v1";
inline constexpr std::string_view kMemberPointsHistory = "tamberlo_member_points_history_v1";
inline constexpr std::string_view kMemberCreditHistory = "tamberlo_member_credit_history_v1";
inline constexpr std::string_view kExpenses = "tamberlo_expenses_v1";
inline constexpr std::string_view kStockWithdraw = "tamberlo_stock_withdraw_v1";
inline constexpr std::string_view kServiceContacts = "tamberlo_service_contacts_v1";
inline constexpr std::string_view kNotifications = "tamberlo_notifications_v1";
inline constexpr std::string_view kAfterSales = "tamberlo_after_sales_v1";
inline constexpr std::string_view kTaxBuyers = "tamberlo_tax_buyers_v1";
inline constexpr std::string_view kCashShifts = "tamberlo_cash_shifts_v1";
// The accounting shares' former form, one array of every shop's; read once
// and moved into keys of kAccountingSharePrefix.
inline constexpr std::string_view kAccountingShares = "tamberlo_accounting_shares_v1";
inline constexpr std::string_view kStaff = "tamberlo_staff_v1";

inline constexpr std::array kSharedListKeys = {
    kShopAuth,   kCatalogContributions, kSaleQueue,       kMembers,       kMemberPointsHistory, kMemberCreditHistory,
    kExpenses,   kStockWithdraw,        kServiceContacts, kNotifications, kAfterSales,          kTaxBuyers,
    kCashShifts, kAccountingShares,     kStaff,
};

// A JSON object keyed by shop code.
inline constexpr std::string_view kMemberDeletions = "tamberlo_member_deletions_v1";
// A JSON object: "dirty", "deleted", "dirtyByStore", "deletedByStore", "knownStores".
inline constexpr std::string_view kStaffPending = "tamberlo_staff_pending_v1";

// A device flag: show shop notifications through the operating system.
inline constexpr std::string_view kSystemNotifications = "tamberlo_system_notifications_v1";

// Single records of one shop.
inline constexpr std::string_view kShopSession = "tamberlo_shop_session_v1";
inline constexpr std::string_view kShopProfileDeviceLast = "tamberlo_shop_profile_device_last_v1";
inline constexpr std::string_view kSaleJournalV1Prefix = "tamberlo_sale_journal_v1_";
inline constexpr std::string_view kSaleJournalV2Prefix = "tamberlo_sale_journal_v2_";
// The sale history, one row per sale: this + the sale's journal suffix.
inline constexpr std::string_view kSaleRowPrefix = "tamberlo_sale_row_v1_";
// Members, points events and credit events, one row each: prefix + the
// normalised shop code + "_" + the row's id.
inline constexpr std::string_view kMemberRowPrefix = "tamberlo_member_row_v1_";
inline constexpr std::string_view kMemberPointsRowPrefix = "tamberlo_member_points_row_v1_";
inline constexpr std::string_view kMemberCreditRowPrefix = "tamberlo_member_credit_row_v1_";
// The rows their stores hold: read from the file when needed, never kept
// twice in the preferences' own cache.
inline std::vector<std::string> storeHeldRowPrefixes() {
  return {std::string(kSaleRowPrefix), std::string(kMemberRowPrefix), std::string(kMemberPointsRowPrefix),
          std::string(kMemberCreditRowPrefix)};
}
// A product's stock level as the till's ledger last moved it (sales, voids,
// bill edits, returns, withdrawals), one row each: prefix + the normalised
// shop code + "_" + the product id.
inline constexpr std::string_view kStockLevelRowPrefix = "tamberlo_stock_level_row_v1_";
// The device's order of its local stock writes: the last number given, an int.
inline constexpr std::string_view kStockWriteSequence = "tamberlo_stock_write_seq_v1";

// Device bindings to one shop: the value is a shop code.
inline constexpr std::string_view kTillClaimedStore = "tamberlo_till_claimed_store_v1";
inline constexpr std::string_view kDeliveryMapOwner = "tamberlo_delivery_map_owner_v1";
inline constexpr std::string_view kDeliveryMap = "tamberlo_delivery_map_v1";

// Per-device settings. Printers and the ID-card reader: one record shared
// by every real shop, this + "_demo_" + the id for each demo shop id.
inline constexpr std::string_view kDevicePrinterSettings = "tamberlo_device_printer_settings_v1";
// Payment QR pictures and merchant QR payloads: base + "_shop_" + the
// URI-encoded shop id (kDevicePaymentQrPrefix, kDeviceMerchantQrPrefix).
inline constexpr std::string_view kDevicePaymentQr = "tamberlo_device_payment_qr_v1";
inline constexpr std::string_view kDeviceMerchantQr = "tamberlo_device_merchant_qr_v1";

// Till stations: this device's id, the station number for real shops, and
// per demo id (prefix + the id as given) the demo shop's number.
inline constexpr std::string_view kTillDeviceId = "tamberlo_till_device_id_v1";

// Device reports to the operator: this device's id; the last image-cache
// command run per command key is kImageCacheCommandPrefix, above.
inline constexpr std::string_view kDiagnosticsDeviceId = "tamberlo_diagnostics_device_id";
inline constexpr std::string_view kTillStationCode = "tamberlo_till_station_code_v1";
// The station numbers this device held and since when (a JSON list).
inline constexpr std::string_view kTillStationHistory = "tamberlo_till_station_history_v1";
inline constexpr std::string_view kDemoTillCodePrefix = "tamberlo_demo_till_code_";

// The owner's record of a finished account deletion; never cleaned up.
inline constexpr std::string_view kAccountDeletionReceipt = "tamberlo_account_deletion_receipt_v2";

// prefix + shop code.
inline std::string perShop(std::string_view prefix, std::string_view storeId) {
  std::string key(prefix);
  key += storeId;
  return key;
}

// The key under the current prefix: a legacy key is renamed, any other key
// is returned as it is.
inline std::string withCurrentPrefix(std::string_view key) {
  if (!key.starts_with(kLegacyPrefix)) return std::string(key);
  std::string renamed(kCurrentPrefix);
  renamed += key.substr(kLegacyPrefix.size());
  return renamed;
}

// Local sign-in: the administrator session (read only) and the platform
// directory's shared lists.
inline constexpr std::string_view kSuperAdminSession = "tamberlo_superadmin_session_v1";
inline constexpr std::string_view kPlatformShops = "tamberlo_platform_shops_v1";
inline constexpr std::string_view kPlatformBranches = "tamberlo_platform_branches_v1";
// The platform store's own keys, written directly: the settings (only
// read), the central catalogue while it has at most 800 rows, the seed
// version and the last approved pull.
inline constexpr std::string_view kPlatformSettings = "tamberlo_platform_settings_v1";
inline constexpr std::string_view kPlatformCatalog = "tamberlo_platform_catalog_v1";
inline constexpr std::string_view kCentralSeedVersion = "tamberlo_central_seed_version_v1";
inline constexpr std::string_view kApprovedCentral = "tamberlo_approved_central_v1";
// The sent catalogue contributions' submission ids, a string list written
// directly.
inline constexpr std::string_view kCatalogContributionsSent = "tamberlo_catalog_contributions_v1_sent";
// The partner shop's last verified seed document.
inline constexpr std::string_view kKelmoCatalogSnapshot = "tamberlo_kelmo_catalog_snapshot_v1";

// Card terminals: this device's Beam Bolt+ terminal id (shared by every
// shop on the device) and the device-wide settings of former versions
// (only noticed, never read); each shop's settings are per-shop keys.
inline constexpr std::string_view kBeamTerminal = "tamberlo_beam_terminal_v1";
inline constexpr std::string_view kDeviceEdcSettingsLegacy = "tamberlo_device_edc_settings_v1";

// The customer display's latest snapshot, read by a display in another process.
inline constexpr std::string_view kCustomerDisplay = "tamberlo_customer_display_v1";
// The customer's latest reply typed on the display, for the till to consume.
inline constexpr std::string_view kCustomerDisplayReply = "tamberlo_customer_display_reply_v1";

// The device's sound settings; no shop id, they belong to the device.
inline constexpr std::string_view kPosSoundSettings = "pos_sound_settings_v2";

}  // namespace tamberlo::pref_keys
