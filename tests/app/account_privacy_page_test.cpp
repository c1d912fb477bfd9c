/*
 * Drives the account privacy page from the login page and checks the policy link, the contact
 * address and the two deletion panels. PrivacyWorld mounts the login page, opens the privacy page
 * by its button and hands over the deletion coordinators a test supplies. The owner world adds a
 * fake deletion server and the local world a device-only shop, each passing its coordinator into
 * that same opening step. Tests then act by widget name and let the harness run pending work
 * before they look, since the answers arrive through futures.
 */
#include "features/auth/account_privacy_page.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "domain/models/common/build_settings.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "tests/app/auth_world.hpp"
#include "tests/support/account_deletion_world.hpp"

namespace tamberlo {
namespace {

using testing::AuthWorld;

const QSize kPhone(390, 844);
const QSize kDesktop(1280, 720);

QString sizeName(QSize size) { return QString("%1x%2").arg(size.width()).arg(size.height()); }

// The login page with the privacy page pushed over it by its button, as the
// composition root pushes it; coordinators only where a test gives them.
struct PrivacyWorld {
  struct Coordinators {
    std::shared_ptr<AccountDeletionCoordinator> owner;
    std::shared_ptr<LocalAccountDeletionCoordinator> local;
  };

  explicit PrivacyWorld(QSize size = kDesktop) : auth(size) {}

  // The navigation hook has to be replaced before loginPage takes the navigation, as the button's
  // click runs that hook. Returns the page found by name after the push has settled.
  AccountPrivacyPage* open(Coordinators given = {}) {
    // The hook keeps a holder rather than the coordinators themselves, and the push moves them out
    // of it. The stored hook then keeps no coordinator alive, which the lifetime test at the end
    // relies on. A second push by the same hook would build a page without coordinators.
    auto held = std::make_shared<Coordinators>(std::move(given));
    AuthNavigation navigation = auth.navigation();
    navigation.pushAccountPrivacy = [this, held](QWidget* from) {
      PosNavigator::of(from)->push(new AccountPrivacyPage({.launcher = auth.launcher,
                                                           .session = auth.hub.sessionProvider,
                                                           .backToLogin = [this] { auth.went.push_back("/login"); },
                                                           .ownerDeletion = std::move(held->owner),
                                                           .localDeletion = std::move(held->local)}));
    };
    auth.harness.mount(auth.auth->loginPage(navigation));
    auth.click("login_privacy");
    auth.harness.settle();
    return auth.find<AccountPrivacyPage>("AccountPrivacyPage");
  }

  // False for a missing widget as well as a hidden one, so a test using it does not depend on
  // which of the two the page chose.
  bool shown(const char* name) const {
    QWidget* widget = auth.find(name);
    return widget && widget->isVisible();
  }
  QString text(const char* name) const {
    if (auto* label = auth.find<QLabel>(name)) return label->text();
    return "<none>";
  }
  // Clicks the widget and lets what it starts run.
  void tap(const char* name) {
    // Settling first lets pending widgets appear before the lookup. The 400 ms step then moves the
    // harness's time on for delayed work, and the second settle runs what that released.
    auth.harness.settle();
    auth.click(name);
    auth.harness.advance(std::chrono::milliseconds(400));
    auth.harness.settle();
  }
  // Settles until `done`: the local clean-up plans on worker threads.
  bool settleUntil(const std::function<bool()>& done) {
    // The limit is real time, not the harness's clock, because worker threads advance only in real
    // time. The short sleep gives them room between rounds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      auth.harness.settle();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }

  AuthWorld auth;
};

TEST(AccountPrivacyPage, WithoutCoordinatorsShowsThePolicyTheRecoveryLineAndTheAddressOnly) {
  for (QSize size : {kPhone, kDesktop}) {
    PrivacyWorld world(size);
    AccountPrivacyPage* page = world.open();
    ASSERT_NE(page, nullptr);
    for (const char* name :
         {"privacy_policy_link", "deletion_not_enabled", "support_contact_email", "support_contact_copy"}) {
      EXPECT_TRUE(world.shown(name)) << name;
    }
    EXPECT_EQ(world.text("deletion_not_enabled"), "ระบบลบบัญชีในแอปยังไม่เปิดใช้งาน");
    EXPECT_EQ(world.text("support_contact_email").toStdString(), buildSettings().supportContactEmail);
    EXPECT_FALSE(world.shown("privacy_link_failure"));
    EXPECT_EQ(world.auth.find("owner_account_deletion_panel"), nullptr);
    EXPECT_EQ(world.auth.find("local_account_deletion_panel"), nullptr);
    world.auth.harness.savePng("privacy_" + sizeName(size));
  }
}

TEST(AccountPrivacyPage, ThePolicyOpensInTheBrowserAndARefusalIsShownUntilALaunchWorks) {
  PrivacyWorld world;
  world.open();
  world.auth.launcher.refuse = true;
  world.auth.click("privacy_policy_link");
  world.auth.harness.settle();
  EXPECT_EQ(world.auth.launcher.opened, (std::vector<std::string>{"https://tamberlo.web.app/privacy.html"}));
  EXPECT_TRUE(world.shown("privacy_link_failure"));
  EXPECT_EQ(world.text("privacy_link_failure"), "เปิดลิงก์ไม่ได้ กรุณาลองใหม่");
  world.auth.launcher.refuse = false;
  world.auth.click("privacy_policy_link");
  world.auth.harness.settle();
  EXPECT_FALSE(world.shown("privacy_link_failure"));
}

TEST(AccountPrivacyPage, CopyPutsTheAddressOnTheClipboardWithASnackBar) {
  PrivacyWorld world;
  world.open();
  world.auth.click("support_contact_copy");
  world.auth.harness.settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), buildSettings().supportContactEmail);
  auto texts = world.auth.harness.window().findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* l) { return l->text() == "คัดลอกอีเมลแล้ว"; }));
}

// The owner's deletion over the fake deletion server, on the harness's loop,
// for an owner with three shops.
struct OwnerPrivacyWorld : PrivacyWorld {
  explicit OwnerPrivacyWorld(QSize size = kDesktop)
      : PrivacyWorld(size),
        deletion(auth.harness.scheduler()),
        social({.auth = deletion.cloud.auth(),
                .google = google,
                .apple = apple,
                .logger = auth.logger,
                .random = [](size_t n) { return Bytes(n, 7); },
                .webBackOfficeHost = buildSettings().webBackOfficeHost}) {
    // storeIds and stores describe the same three shops and have to be changed together. The last
    // shop has an empty name, so the panel also meets that case.
    deletion.server.manifest["storeIds"] = testing::cloudTexts({testing::kShopOne, "0865556666", testing::kShopTwo});
    deletion.server.manifest["stores"] =
        CloudArray{CloudMap{{"storeId", testing::kShopOne}, {"name", "ร้านป้าแดง สาขาตลาด"}},
                   CloudMap{{"storeId", "0865556666"}, {"name", "ร้านป้าแดง สาขาวัด"}},
                   CloudMap{{"storeId", testing::kShopTwo}, {"name", ""}}};
  }
  void openWithOwner() {
    auto coordinator = AccountDeletionCoordinator::make(deletion.cloud.auth(), social, deletion.parts());
    // Taken before the coordinator is moved away, after which the local pointer is empty. It owns
    // nothing and is valid only while the coordinator lives.
    service = &coordinator->service;
    open({.owner = std::move(coordinator)});
  }
  // Google is chosen, the manifest arrives and the consent is given.
  void prepareAndConsent() {
    // The consent box is expected to be enabled once the manifest has arrived, so the order is
    // sign-in, check, tick. A failed ASSERT leaves just this helper; the calling test runs on.
    tap("deletion_google");
    auto* consent = auth.find<QCheckBox>("deletion_consent");
    ASSERT_NE(consent, nullptr);
    ASSERT_TRUE(consent->isEnabled());
    consent->setChecked(true);
    auth.harness.settle();
  }

  // social is built from the two sign-ins and the cloud's auth, so deletion, google and apple have
  // to stay declared above it: members are built in this order and destroyed in reverse.
  testing::DeletionWorld deletion;
  CloudGoogleSignIn google{deletion.cloud.auth()};
  UnavailableAppleSignIn apple;
  SocialAuthService social;
  AccountDeletionService* service = nullptr;
};

TEST(OwnerAccountDeletionPanel, ConsentThenDeleteThenYesSubmitsOnce) {
  for (QSize size : {kPhone, kDesktop}) {
    OwnerPrivacyWorld world(size);
    world.openWithOwner();
    ASSERT_NE(world.auth.find("owner_account_deletion_panel"), nullptr);
    EXPECT_FALSE(world.shown("deletion_not_enabled"));
    world.prepareAndConsent();
    auto* submit = world.auth.find<QPushButton>("account_deletion_submit");
    ASSERT_NE(submit, nullptr);
    EXPECT_TRUE(submit->isEnabled());
    world.auth.harness.savePng("deletion_owner_" + sizeName(size));
    world.tap("account_deletion_submit");
    world.tap("confirm_yes");
    EXPECT_EQ(world.deletion.server.requests, 1);
    EXPECT_EQ(world.text("account_deletion_status"), "รับคำขอแล้ว · ยังยกเลิกได้");
    EXPECT_NE(world.auth.find("account_deletion_cancel"), nullptr);
    EXPECT_EQ(world.auth.find("account_deletion_submit"), nullptr);
  }
}

TEST(OwnerAccountDeletionPanel, NamesTheSignedInShopWhenTheListLeavesItOut) {
  OwnerPrivacyWorld world;
  StoreSession session;
  session.storeId = "0899999999";
  world.auth.hub.sessionProvider.set(session);
  world.openWithOwner();
  world.tap("deletion_google");
  EXPECT_EQ(world.text("deletion_current_shop_excluded"), "ร้าน 0899999999 ไม่อยู่ในรายชื่อนี้ และจะไม่ถูกลบจากคลาวด์");
  // Switching to a listed shop with the page still open has to remove the line, so the panel must
  // follow the session and not only read it at opening.
  session.storeId = testing::kShopOne;
  world.auth.hub.sessionProvider.set(session);
  world.auth.harness.settle();
  EXPECT_EQ(world.auth.find("deletion_current_shop_excluded"), nullptr);
}

TEST(OwnerAccountDeletionPanel, AManifestRenewedWhileTheDialogIsOpenMakesYesDoNothing) {
  OwnerPrivacyWorld world;
  world.openWithOwner();
  world.prepareAndConsent();
  world.tap("account_deletion_submit");
  // A new digest makes this a different manifest from the one consented to. The service is asked
  // directly, while the dialog stays open.
  world.deletion.server.manifest["manifestDigest"] = std::string(64, 'e');
  auto renewed = world.service->prepare("google.com");
  world.auth.harness.settle();
  // The new manifest has to be in place before yes is pressed, otherwise the tap would still
  // confirm the old one and prove nothing.
  ASSERT_TRUE(renewed.isDone());
  world.tap("confirm_yes");
  EXPECT_EQ(world.deletion.server.requests, 0);
}

TEST(OwnerAccountDeletionPanel, CompletedButNotCleanedOffersOnlyACheckOfTheState) {
  OwnerPrivacyWorld world;
  world.openWithOwner();
  world.prepareAndConsent();
  world.tap("account_deletion_submit");
  world.tap("confirm_yes");
  world.deletion.server.status = "completed";
  // Writes start failing only after the request went through, so the account counts as deleted on
  // the server while the clean-up on the device can't finish.
  world.deletion.prefs.failWrites(true);
  world.tap("account_deletion_refresh");
  ASSERT_TRUE(world.settleUntil([&] { return world.auth.find("account_deletion_error") != nullptr; }));
  EXPECT_EQ(world.text("account_deletion_status"), "ลบบัญชีแล้ว · กำลังลบข้อมูลในเครื่อง");
  EXPECT_NE(world.auth.find("account_deletion_refresh"), nullptr);
  // No way back to the login while data remains on the device; the refresh button doubles as the
  // retry.
  EXPECT_EQ(world.auth.find("deletion_back_login"), nullptr);
  EXPECT_EQ(world.text("account_deletion_error"), "ลบบัญชีแล้ว แต่ข้อมูลในเครื่องยังลบไม่ครบ กดตรวจสถานะเพื่อลองต่อ");
  world.deletion.prefs.failWrites(false);
  world.tap("account_deletion_refresh");
  ASSERT_TRUE(world.settleUntil([&] { return world.auth.find("deletion_back_login") != nullptr; }));
  EXPECT_EQ(world.text("account_deletion_status"), "ลบบัญชีและข้อมูลตามขอบเขตที่ยืนยันแล้ว");
  world.tap("deletion_back_login");
  EXPECT_EQ(world.auth.went, (std::vector<std::string>{"/login"}));
}

// A device-only shop with its removal parts over the harness's loop.
struct LocalPrivacyWorld : PrivacyWorld {
  explicit LocalPrivacyWorld(QSize size = kDesktop) : PrivacyWorld(size) {}
  AccountPrivacyPage* openWithLocal() {
    // The credential holds a hash of 1234, so that is the password a removal needs. The purge
    // closure reads the purge member when it runs, so a test can put its own in beforehand.
    auto coordinator = LocalAccountDeletionCoordinator::make(
        "0823334444", LocalAccountDeletionParts{
                          .preferences = prefs,
                          .texts = texts,
                          .isOwner = [] { return true; },
                          .loadCredential =
                              [] {
                                return Future<std::optional<LocalAccountCredential>>::value(LocalAccountCredential{
                                    .storeId = "0823334444", .passwordHash = ShopAuthStore::hashPassword("1234")});
                              },
                          .purge = [this](std::string, std::vector<std::string>) { return purge(); }});
    // Only a weak pointer is kept before ownership moves to the page, so the test can watch the
    // coordinator's lifetime without prolonging it.
    local = coordinator;
    return open({.local = std::move(coordinator)});
  }

  std::function<Future<void>()> purge = [] { return Future<void>::done(); };
  std::weak_ptr<LocalAccountDeletionCoordinator> local;

  MemoryPreferences prefs;
  // The fence needs the temporary directory of auth, and texts needs both prefs and the fence, so
  // this order of members matters.
  testing::FenceWorld fences{auth.temp.path()};
  DurableTextStore texts{prefs, fences.fence};
};

TEST(LocalAccountDeletionPanel, AnEmptyPasswordIsPassedOnAndFailsAsAWrongOne) {
  for (QSize size : {kPhone, kDesktop}) {
    LocalPrivacyWorld world(size);
    world.openWithLocal();
    ASSERT_NE(world.auth.find("local_account_deletion_panel"), nullptr);
    world.tap("local_deletion_open");
    auto* password = world.auth.find<QLineEdit>("local_deletion_password");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));
    world.auth.harness.savePng("deletion_local_" + sizeName(size));
    // Nothing was typed: the panel passes the empty text on and gives the answer for a wrong
    // password. No receipt may be left by this refused attempt.
    world.tap("local_deletion_confirm");
    EXPECT_EQ(world.text("local_deletion_error"), "รหัสผ่านร้านไม่ถูกต้อง หรือบัญชีนี้ต้องยืนยันกับคลาวด์");
    EXPECT_FALSE(world.prefs.containsKey(LocalAccountDeletionService::receiptKey("0823334444")));
  }
}

// The removal's coroutine refers to its service after every wait: closing
// the page while it runs must not free the coordinator under it.
TEST(LocalAccountDeletionPanel, ARemovalRunningWhenThePageClosesKeepsItsCoordinatorUntilItEnds) {
  LocalPrivacyWorld world;
  Promise<void> purged;
  world.purge = [&purged] { return purged.future(); };
  QPointer<AccountPrivacyPage> page = world.openWithLocal();
  ASSERT_NE(page, nullptr);
  world.tap("local_deletion_open");
  auto* password = world.auth.find<QLineEdit>("local_deletion_password");
  ASSERT_NE(password, nullptr);
  password->setText("1234");
  world.tap("local_deletion_confirm");
  ASSERT_FALSE(world.local.expired());
  // lock() makes an owner for this statement only; keeping it in a variable would hold the
  // coordinator alive and spoil the checks below.
  ASSERT_TRUE(world.local.lock()->service.busy());

  PosNavigator::of(page)->pop();
  world.auth.harness.settle();
  // The page has to be gone first, else the next check could pass merely because the page still
  // holds the coordinator.
  ASSERT_TRUE(page.isNull());
  EXPECT_FALSE(world.local.expired());

  purged.setValue();
  world.auth.harness.settle();
  EXPECT_TRUE(world.local.expired());
  const auto receipt = world.prefs.getString(LocalAccountDeletionService::receiptKey("0823334444"));
  ASSERT_TRUE(receipt.has_value());
  EXPECT_NE(receipt->find("\"completed\""), std::string::npos) << *receipt;
}

}  // namespace
}  // namespace tamberlo
