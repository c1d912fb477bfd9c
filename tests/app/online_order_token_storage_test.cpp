/*
 * Checks that a token kept, emptied or typed on the online-order settings page is what the till
 * finds after a restart. One TokenOpening stands for one run of the till over the SQLite file in
 * the temporary folder. To reopen, the fixture destroys it and builds another, while the folder,
 * the cloud store and the clock live on. Saving uses both the scheduler and background work, so
 * the helpers advance one and wait for the other in turn.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/hub_page_parts.hpp"
#include "app/shop_settings_composition.hpp"
#include "features/admin/settings/shop/online_order_settings_page.hpp"
#include "platform/async/background_work.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "platform/time/clock.hpp"
#include "services/auth/session_persistence.hpp"
#include "services/auth/shop_password_auth_service.hpp"
#include "services/settings/line_token_vault.hpp"
#include "tests/support/cloud_sync_world.hpp"
#include "tests/support/silent_url_launcher.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo::testing {
namespace {

constexpr const char* kTokenShop = "0812223333";
constexpr const char* kStoredToken = "tok-STORED-0001";

// One opening of the program's shop settings over a SQLite file: its own
// preferences, hub and settings composition, as a start of the till builds them.
struct TokenOpening {
  TokenOpening(const std::filesystem::path& folder, WidgetHarness& harness, EmbeddedCloudStore& store, Clock& clock,
               Logger& logger)
      : preferences((folder / "prefs.sqlite").string(), logger),
        till(harness.scheduler(), store, clock, logger, folder),
        shopPassword(ShopPasswordAuthService::cloudSteps(till.client.auth(), till.client.functions()), till.scope,
                     harness.scheduler()),
        sessions({.preferences = preferences,
                  .fence = till.fence,
                  .deviceScope = deviceScope,
                  .scheduler = harness.scheduler(),
                  .clock = clock,
                  .logger = logger,
                  .initializeCloud = [] { return Future<bool>::value(false); },
                  .auth = till.client.auth(),
                  .shopPassword = shopPassword}),
        hub(preferences, till.fence, harness.scheduler(), clock, logger),
        settings(preferences, till.services(), AppSupportDirectory(folder), deviceScope, hub, sessions),
        tokens(preferences, till.fence, settings.protector(), logger) {
    // The session is set directly, without a sign-in. Its shop id is the key under which the tests
    // write and read the token.
    hub.sessionProvider.set(StoreSession{.storeId = kTokenShop,
                                         .storeName = "ร้านป้าแดง",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .isAdmin = true,
                                         .staffRole = StaffRole::owner});
    hub.isShopOwnerProvider().set(true);
  }

  // Fields are built in the order they stand here, whatever the order of the initializer list.
  // Later ones take earlier ones: sessions uses the till and shopPassword, settings uses the hub
  // and sessions, and tokens uses the protector from settings. Moving a field can hand out one
  // that is not built yet.
  SqlitePreferences preferences;
  CloudTill till;
  DeviceSettingsScope deviceScope;
  ShopPasswordAuthService shopPassword;
  SessionPersistence sessions;
  ShopServicesComposition hub;
  ShopSettingsComposition settings;
  // Shares the preferences and the protector with the settings, so it can read back what a
  // settings write stored.
  LineTokenVault tokens;
};

// The online-order page saves through the program's own settings write, so
// the token it keeps is what the vault reads once the till opens again.
class OnlineOrderTokenStorageTest : public ::testing::Test {
 protected:
  // The till closed and started again over the same file.
  void reopen() {
    while (harness.navigator().depth() > 0) harness.navigator().remove(harness.navigator().top());
    harness.settle();
    waitForBackgroundWork(&harness.scheduler());
    // The pages are gone and pending work is done by now, since both may still use the opening.
    // The reset comes first because make_unique alone would build the new opening while the old
    // one still had the file open.
    opening.reset();
    opening = std::make_unique<TokenOpening>(temp.path(), harness, cloudStore, clock, logger);
    // The constructor has set the session, so it can be dereferenced here. Loading runs to its
    // end, so callers find the stored settings in the hub.
    settle(opening->settings.hydrateShopSettings(*opening->hub.sessionProvider.value()));
  }
  template <class T>
  void settle(Future<T> future) {
    // Allows 400 turns of 50 ms, which is 20 s of virtual time. Background results may need
    // another turn of the scheduler, so both are served in each round. A future that stays open
    // fails the assertion and does not hang the test.
    for (int i = 0; i < 400 && !future.isDone(); ++i) {
      harness.advance(std::chrono::milliseconds(50));
      waitForBackgroundWork(&harness.scheduler());
    }
    ASSERT_TRUE(future.isDone());
  }
  OnlineOrderSettingsPage* openPage() {
    // The page refers to the hub of the current opening, so it must be taken down before that
    // opening is destroyed; reopen() keeps this order.
    auto* page = harness.mount(new OnlineOrderSettingsPage(
        {.shared = opening->hub,
         .checks = settingChecksOver(opening->hub),
         .display = opening->hub.customerDisplayBridgeProvider(),
         .scheduler = harness.scheduler(),
         .urls = urls,
         .build = BuildSettings{},
         .persistShopSettings =
             [this](ShopSettings next) { return opening->settings.hydration().persistShopSettings(std::move(next)); },
         .leave = [] {}}));
    harness.settle();
    return page;
  }
  void storeToken(const std::string& token) { settle(opening->tokens.write(kTokenShop, token)); }

  TempFolder temp;
  WidgetHarness harness{QSize(1280, 720)};
  MemoryLogger logger;
  FixedClock clock{DateTime::local(2026, 12, 15, 10, 0, 0)};
  EmbeddedCloudStore cloudStore{harness.scheduler()};
  testing::SilentUrlLauncher urls;
  std::unique_ptr<TokenOpening> opening;
};

TEST_F(OnlineOrderTokenStorageTest, TheKeptEmptiedOrTypedTokenIsWhatTheVaultReadsAfterReopening) {
  // A null typed text skips the editing, so the mask is still in the field on saving and must not
  // replace the token. An empty one clears the field, which removes the token.
  const struct {
    const char* name;
    const char* typed;  // none: the mask is left alone
    const char* stored;
  } cases[] = {
      {"mask kept", nullptr, kStoredToken},
      {"emptied", "", ""},
      {"typed", "tok-NEW-0002", "tok-NEW-0002"},
  };
  for (const auto& c : cases) {
    reopen();
    // Every case starts from the same token, whatever the case before left. It is written past the
    // page, straight to the vault, and the reopening then loads it as a start would.
    storeToken(kStoredToken);
    reopen();
    OnlineOrderSettingsPage* page = openPage();
    QLineEdit* token = page->findChild<QLineEdit*>("online_orders_token");
    ASSERT_TRUE(token) << c.name;
    EXPECT_EQ(token->text(), OnlineOrderSettingsPage::kTokenMask) << c.name;
    if (c.typed) {
      token->setFocus();
      token->end(false);
      // QLineEdit emits textEdited for key presses but not for clear(). The Backspace therefore
      // makes the emptied case an edit by hand too, as typing an empty text sends no keys.
      QTest::keyClick(token, Qt::Key_Backspace);
      token->clear();
      QTest::keyClicks(token, c.typed);
    }
    page->findChild<QLineEdit*>("online_orders_line_id")->setText("@shop");
    page->save();
    // The test takes no result from save(), so it gives the write a fixed 40 turns, 2 s of virtual
    // time, before closing the till.
    for (int i = 0; i < 40; ++i) {
      harness.advance(std::chrono::milliseconds(50));
      waitForBackgroundWork(&harness.scheduler());
    }
    reopen();
    EXPECT_EQ(opening->tokens.read(kTokenShop), c.stored) << c.name;
    EXPECT_EQ(opening->hub.shopSettingsProvider.value().lineChannelAccessToken, c.stored) << c.name;
    // Parts of the tokens are searched for, so a log line with a shortened token that still has
    // this part is caught as well.
    EXPECT_FALSE(logger.contains("STORED")) << c.name;
    EXPECT_FALSE(logger.contains("NEW-0002")) << c.name;
  }
}

}  // namespace
}  // namespace tamberlo::testing
