#pragma once

#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/shop_services_composition.hpp"
#include "core/storage/durable_text_store.hpp"
#include "features/auth/auth_context.hpp"
#include "features/auth/sign_in_providers.hpp"
#include "platform/cloud/cloud_auth.hpp"
#include "platform/social/google_sign_in_client.hpp"
#include "platform/social/native_apple_sign_in.hpp"
#include "services/auth/secret_protector.hpp"
#include "services/catalog/central/catalog_contribution_store.hpp"
#include "services/catalog/central_images.hpp"
#include "services/catalog/images/product_image_cache.hpp"
#include "services/catalog/images/product_image_cloud_store.hpp"
#include "services/catalog/partner_seed/kelmo_shop_seed.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/catalog/shop_category_order_store.hpp"
#include "services/catalog/shop_shelf_order_store.hpp"
#include "services/cloud_sync/cloud_sync_services.hpp"
#include "services/cloud_sync/shop_cloud_sync.hpp"
#include "services/settings/delivery_courier_store.hpp"

namespace tamberlo {

// The platform objects and shared services the sign-in screens stand on.
struct AuthCompositionParts {
  Preferences& preferences;
  CloudSyncServices cloud;
  ShopCloudSync& listSync;
  CloudAuth& auth;
  ShopPasswordAuthService& shopPassword;
  SecretProtector& protector;
  ShopServicesComposition& hub;
  ShopSettingsHydration& settings;
  SessionPersistence& sessions;
  UrlLauncher& launcher;
  const AssetBundle& assets;
};

// Sign-in and the catalogue load of the program: the one local shop account
// store, the platform directory, the catalogue bootstrap with the shelf, and
// the screens of "/login", "/boot" and "/register-shop" with the demo day
// around every page.
class AuthComposition {
 public:
  explicit AuthComposition(AuthCompositionParts parts);
  AuthComposition(const AuthComposition&) = delete;
  AuthComposition& operator=(const AuthComposition&) = delete;

  AuthContext& context() { return context_; }
  ShopAuthStore& accounts() { return accounts_; }
  ShelfState& shelf() { return shelf_; }
  CatalogBootstrap& catalog() { return catalog_; }
  ShopProductPatchStore& patches() { return patches_; }
  DeliveryCourierStore& couriers() { return couriers_; }
  SignInProviders signInProviders();
  // The program's one platform store; the first call starts its hydration.
  PlatformStore& platformStoreProvider();
  // The program's one contribution queue, hydrating from the start.
  CatalogContributionStore& catalogContributionStoreProvider() { return contributions_; }
  CentralImages& centralImages() { return centralImages_; }
  SocialAuthService& social() { return social_; }
  ProductImageCodec& photoCodec() { return photoCodec_; }
  KelmoShopSeed& kelmoSeed() { return kelmoSeed_; }

  QWidget* loginPage(AuthNavigation navigation);
  QWidget* bootPage(AuthNavigation navigation);
  QWidget* registerShopPage(AuthNavigation navigation, const QString& email);
  // The demo day around the main window's pages.
  QWidget* demoDaily(QWidget* child, std::function<void()> onReset);
  // The maintenance notice and device reports around the main window's pages.
  QWidget* system(QWidget* child);
  // Ends the shop session on this device and removes the stored one.
  void signOut();

 private:
  AuthCompositionParts parts_;
  ShopAuthStore accounts_;
  // This platform has no Sign in with Apple of its own; Google goes through
  // the cloud authentication's provider flow.
  UnavailableAppleSignIn nativeApple_;
  CloudGoogleSignIn google_;
  SocialAuthService social_;
  PlatformStore platform_;
  DurableTextStore durable_;
  CatalogContributionStore contributions_;
  ProductImageCache imageCache_;
  CentralImages centralImages_;
  ProductImageCodec photoCodec_;
  ProductImageCloudStore photos_;
  ShopProductPatchStore patches_;
  ShopShelfOrderStore shelves_;
  ShopCategoryOrderStore categories_;
  DeliveryCourierStore couriers_;
  ShelfState shelf_;
  CatalogBootstrapCoordinator coordinator_;
  CatalogBootstrap catalog_;
  KelmoShopSeed kelmoSeed_;
  AuthContext context_;
};

}  // namespace tamberlo
