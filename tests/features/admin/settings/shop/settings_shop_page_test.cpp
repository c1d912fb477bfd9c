/*
 * Exercises the shop profile page and its security section against real sign-in stores, a
 * simulated cloud password server and a simulated Google sign-in. A test chooses the account
 * regime first (none, local password or cloud password), then opens the page and works it by
 * object name. Profile saves arrive in the persisted list, while password, two-factor, enrolment
 * and linking results are read from the account store, the server's recorded requests and the
 * dialogs' error texts. Many tests change the signed-in staff member midway, because each pending
 * action has to stop when the owner who began it is no longer there.
 */
#include "features/admin/settings/shop/settings_shop_page.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "features/admin/parts/settings_section_card.hpp"
#include "features/admin/settings/security/shop_password_enrollment_card.hpp"
#include "features/admin/settings/security/shop_security_cards.hpp"
#include "features/admin/settings/security/shop_social_link_card.hpp"
#include "features/admin/settings/security/totp_dialogs.hpp"
#include "services/auth/totp.hpp"
#include "services/settings/demo_profile.hpp"
#include "tests/features/admin/shop_security_world.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/dialogs/shop_password_factor_dialog.hpp"

namespace tamberlo {
namespace {

using testing::ShopPasswordServer;
using testing::ShopSecurityWorld;

constexpr const char* kOwnerOnlyText = "เจ้าของร้านเท่านั้นที่ตั้งค่าข้อมูลร้านและบัญชีได้";
// Seven characters: enough for the local rule of at least 4, yet short of the 8 that the cloud
// password page asks for in a new one.
constexpr const char* kLocalPassword = "secret1";
// A recognisable marker, so the tests can search widgets, notices and log lines for it.
constexpr const char* kLineToken = "line-token-do-not-show";

// Answers the next pick; none is a cancel.
class ShopLogoPicker : public ImagePicker {
 public:
  // Holds a reference to the fixture's nextPick and not a copy, so a test can change the answer
  // between two taps. The optional must therefore outlive the picker.
  explicit ShopLogoPicker(std::optional<ImageBytes>& next) : next_(next) {}
  Future<std::optional<ImageBytes>> pickImage(ImageSource, const ImagePickRequest& request) override {
    // Kept so that a test can check the size and quality the page asked for.
    asked = request;
    return Future<std::optional<ImageBytes>>::value(next_);
  }
  ImagePickRequest asked;

 private:
  std::optional<ImageBytes>& next_;
};

// Encodes a plain square as a real PNG. At 600 pixels a side it is wider than the 384 the page
// asks of the picker, so the codec has scaling to do.
ImageBytes logoPngOf(QColor color, int side = 600) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ImageBytes(bytes.begin(), bytes.end());
}

// The shop profile page, opened from its route's builder, over the device's
// real sign-in stores and the profile as stored.
class ShopProfileTest : public ::testing::Test {
 protected:
  explicit ShopProfileTest(QSize size = {1280, 720}) : world(size) {}

  // Puts the staff rows and the shop profile in place and signs the owner in. No sign-in account
  // is stored here, so a test that needs one calls localAccount() or cloudAccount() itself.
  void SetUp() override {
    // Each staff member gets the PIN 1234, stored as a hash. The tests type that PIN wherever the
    // owner's is asked for.
    const auto row = [](const char* id, const char* name, StaffRole role) {
      return ShopStaff{.id = id,
                       .storeId = ShopSecurityWorld::kShop,
                       .name = name,
                       .role = role,
                       .pinHash = ShopAuthStore::hashPassword("1234"),
                       .code = "",
                       .active = true,
                       .createdAt = DateTime::utc(2026, 1, 1)};
    };
    for (const ShopStaff& staff :
         {row("st_owner", "เจ้าของ", StaffRole::owner), row("st_mgr", "ผู้จัดการ", StaffRole::admin),
          row("st_c1", "แคชเชียร์", StaffRole::cashier)}) {
      world.await(store().upsert(staff));
    }
    // The rate and the cost percent are both fractional, so the tests can see how each is
    // formatted and what a field falls back to on bad input.
    world.hub.shopSettingsProvider.set(
        world.hub.shopSettingsProvider.value().copyWith({.storeId = ShopSecurityWorld::kShop,
                                                         .shopName = "ร้านป้าแดง",
                                                         .vatRate = 0.075,
                                                         .approxCostPercent = 80.5,
                                                         .lineChannelAccessToken = kLineToken}));
    signInAs("st_owner", StaffRole::owner);
  }
  StaffStore& store() { return world.hub.staffStoreProvider(); }
  // Replaces the session at once, without a loop turn, so a test can switch staff in the middle of
  // a running action. Both the owner and the admin role count as isAdmin, so isAdmin alone does
  // not mark the owner.
  void signInAs(const char* staffId, StaffRole role, std::string shop = ShopSecurityWorld::kShop) {
    world.hub.sessionProvider.set(StoreSession{.storeId = shop,
                                               .storeName = "ร้านป้าแดง",
                                               .staffId = staffId,
                                               .staffName = staffId,
                                               .isAdmin = role != StaffRole::cashier,
                                               .staffRole = role});
  }
  // The shop's account on this device as an earlier start stored it.
  void storeAccount(ShopAuthAccount account) {
    // The shop code serves as both store id and phone, and whatever the caller put there is
    // overwritten.
    account.storeId = account.phone = ShopSecurityWorld::kShop;
    nlohmann::ordered_json json = account.toJson();
    // The secret is replaced by its protected form, as the store keeps it on disk. The raw one
    // must not reach the preferences.
    json["totpSecret"] = world.protector.protect(account.totpSecret);
    // Written past the store, straight into the preferences, so it takes effect at the next
    // hydrate. Call this before open(), which hydrates.
    world.accountPreferences->setString(pref_keys::kShopAuth, nlohmann::ordered_json::array({json}).dump());
  }
  // A shop on the device-only password. The server is told to report that regime too; a test about
  // a mismatch has to change the server afterwards.
  void localAccount(bool totp = false, std::string secret = {}) {
    storeAccount({.passwordHash = ShopAuthStore::hashPassword(kLocalPassword),
                  .shopName = "ร้านป้าแดง",
                  .email = "owner@example.com",
                  .totpSecret = secret,
                  .totpEnabled = totp});
    world.server.serveMode(false);
  }
  // The shop on the cloud password, signed in as its principal.
  void cloudAccount(bool totp = false) {
    // The store has to be loaded before a session can be remembered in it.
    world.await(world.accounts.hydrate());
    world.await(
        world.accounts.rememberPasswordSession([] { return true; }, {.storeId = ShopSecurityWorld::kShop,
                                                                     .principalUid = world.server.principal(),
                                                                     .credentialVersion = ShopPasswordServer::kVersion,
                                                                     .totpEnabled = totp,
                                                                     .ownerStaffId = "st_owner"}));
    world.signInToCloud(world.server.principal());
    // The server's view of two-factor is kept equal to the account's, so both sides start out in
    // agreement.
    world.server.totpEnabled = totp;
    world.server.serveUpdate();
  }
  // Loads the account store, then mounts the page. Tests that need an account or other settings
  // must prepare them before this call.
  SettingsShopPage* open() {
    world.await(world.accounts.hydrate());
    page = world.harness.mount(new SettingsShopPage({.security = world.security(),
                                                     .makePicker = [this](QWidget*) -> std::unique_ptr<ImagePicker> {
                                                       auto picker = std::make_unique<ShopLogoPicker>(nextPick);
                                                       // The page owns the picker; the raw pointer is kept
                                                       // only to read what was asked of it.
                                                       pickers.push_back(picker.get());
                                                       return picker;
                                                     },
                                                     .codec = codec,
                                                     .persistShopSettings =
                                                         [this](ShopSettings next, bool logoChanged) {
                                                           // Records the save without publishing it to the
                                                           // settings provider. The profile as loaded therefore
                                                           // stays what SetUp or the test stored, however many
                                                           // saves follow.
                                                           persisted.emplace_back(next, logoChanged);
                                                           return Future<bool>::value(persistAnswer);
                                                         },
                                                     .back = [] {}}));
    world.harness.settle();
    return page;
  }
  // Finds a widget by name only while it is visible, and gives null otherwise, so the same call
  // serves to check that something is hidden.
  template <class W = QWidget>
  W* shown(const char* name) {
    return world.visible<W>(name);
  }
  // Clicks and then lets the work it started finish. A missing widget throws with its name instead
  // of crashing on a null pointer. Tests that need to act before the work ends click the widget
  // directly.
  void tap(const char* name) {
    QWidget* widget = shown(name);
    if (!widget) throw std::logic_error(std::string("nothing shown as ") + name);
    world.harness.click(widget);
    world.settleFor();
  }
  // Replaces the whole text of a single-line or multi-line field. Setting text by code works on
  // read-only and disabled fields as well, so this does not show that a user could type there.
  void type(const char* name, const QString& text) {
    if (auto* line = shown<QLineEdit>(name)) {
      line->setText(text);
    } else if (auto* lines = shown<QPlainTextEdit>(name)) {
      lines->setPlainText(text);
    } else {
      throw std::logic_error(std::string("no field ") + name);
    }
  }
  // Saves and returns the latest settings handed to the persist callback; when none have arrived
  // at all it throws.
  ShopSettings saveAndTake() {
    tap("shop_profile_save");
    if (persisted.empty()) throw std::logic_error("nothing persisted");
    return persisted.back().first;
  }
  std::optional<ShopAuthAccount> account() { return world.accounts.byStoreId(ShopSecurityWorld::kShop); }
  // The one-time code for a time step relative to now: 0 is the current step, -1 the one before.
  // It uses the world's simulated clock, the same one the dialogs get, so a code does not run out
  // while the test is working.
  std::string codeAt(const std::string& secret, int stepsFromNow) {
    const int64_t step = world.cloud.clock.now().millisecondsSinceEpoch() / 1000 / Totp::kStepSeconds;
    return Totp::hotp(Totp::base32Decode(secret), static_cast<uint64_t>(step + stepsFromNow));
  }
  template <class D>
  D* dialog() {
    // A closed dialog may still be a child of the window, so visibility decides and not mere
    // existence.
    for (D* d : world.harness.window().findChildren<D*>()) {
      if (d->isVisible()) return d;
    }
    return nullptr;
  }
  void savePng(const QString& name) {
    // Moves the simulated clock on so that no notice covers the picture; the window size goes into
    // the name to keep the two layouts apart.
    world.harness.advance(std::chrono::seconds(5));  // notices gone
    const QSize size = world.harness.window().size();
    world.harness.savePng(QString("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
  }

  // Must stay above the codec, which takes the world's scheduler when it is built; members are
  // initialised in the order of declaration.
  ShopSecurityWorld world;
  ProductImageCodec codec{world.harness.scheduler()};
  SettingsShopPage* page = nullptr;
  std::optional<ImageBytes> nextPick;
  std::vector<ShopLogoPicker*> pickers;
  // One entry for each call of the persist callback: the settings, and whether the page reported a
  // changed logo.
  std::vector<std::pair<ShopSettings, bool>> persisted;
  bool persistAnswer = true;
};

TEST_F(ShopProfileTest, TheSaveTable) {
  open();
  EXPECT_EQ(shown<QLineEdit>("shop_profile_vat_rate")->text(), "7.50");
  EXPECT_EQ(shown<QLineEdit>("shop_profile_cost_percent")->text(), "80.5");
  struct Case {
    const char* field;
    QString typed;
    std::function<void(const ShopSettings&)> check;
  };
  // Text that is no number keeps the stored value, and numbers out of range are limited: 150 gives
  // a rate of 1.0, -5 gives 0 and a cost of 250 gives 100. A blank shop name keeps the old one, a
  // blank branch becomes the head office and a blank company name is stored empty. The outer
  // spaces of the address go, but its line break stays.
  const Case cases[] = {
      {"shop_profile_vat_rate", "abc", [](const ShopSettings& s) { EXPECT_DOUBLE_EQ(s.vatRate, 0.075); }},
      {"shop_profile_vat_rate", "150", [](const ShopSettings& s) { EXPECT_DOUBLE_EQ(s.vatRate, 1.0); }},
      {"shop_profile_vat_rate", "-5", [](const ShopSettings& s) { EXPECT_DOUBLE_EQ(s.vatRate, 0.0); }},
      {"shop_profile_vat_rate", " 7 ", [](const ShopSettings& s) { EXPECT_DOUBLE_EQ(s.vatRate, 0.07); }},
      {"shop_profile_cost_percent", "", [](const ShopSettings& s) { EXPECT_DOUBLE_EQ(s.approxCostPercent, 80.5); }},
      {"shop_profile_cost_percent", "250", [](const ShopSettings& s) { EXPECT_DOUBLE_EQ(s.approxCostPercent, 100); }},
      {"shop_profile_name", "  ", [](const ShopSettings& s) { EXPECT_EQ(s.shopName, "ร้านป้าแดง"); }},
      {"shop_profile_name", " ร้านใหม่ ", [](const ShopSettings& s) { EXPECT_EQ(s.shopName, "ร้านใหม่"); }},
      {"shop_profile_branch", " ", [](const ShopSettings& s) { EXPECT_EQ(s.branchName, "สำนักงานใหญ่"); }},
      {"shop_profile_tax_company", " ", [](const ShopSettings& s) { EXPECT_EQ(s.taxCompanyName, ""); }},
      {"shop_profile_address", " 1 ถนน\nสาย 2 ", [](const ShopSettings& s) { EXPECT_EQ(s.address, "1 ถนน\nสาย 2"); }},
  };
  // All cases run on one open page, so fields typed earlier keep their text; a check therefore
  // looks only at its own field.
  for (const Case& c : cases) {
    type(c.field, c.typed);
    const ShopSettings saved = saveAndTake();
    c.check(saved);
    EXPECT_EQ(saved.storeId, ShopSecurityWorld::kShop) << c.field;
    EXPECT_EQ(saved.lineChannelAccessToken, kLineToken) << "a save carries the LINE token untouched";
    // No logo was touched, so the logo flag has to stay false, whichever text was edited.
    EXPECT_FALSE(persisted.back().second);
  }
  EXPECT_EQ(world.noticeText(), "บันทึกข้อมูลร้านแล้ว · ซิงค์ไปทุกเครื่องอัตโนมัติ (เครื่องอื่นกด「ซิงค์」หรือเปิดแอปใหม่)");
}

TEST_F(ShopProfileTest, OpeningTextsOfTheStoredNumbers) {
  // Rates are fractions shown as percent: a whole percent has no decimals and others have two, so
  // 0.075 reads 7.50. The cost is a percent already and shows one decimal at most.
  const std::pair<double, const char*> rates[] = {{0.07, "7"}, {0.075, "7.50"}, {0.1, "10"}};
  for (const auto& [rate, text] : rates) EXPECT_EQ(SettingsShopPage::vatRateText(rate), text);
  const std::pair<double, const char*> costs[] = {{80, "80"}, {80.5, "80.5"}, {0, "0"}};
  for (const auto& [cost, text] : costs) EXPECT_EQ(SettingsShopPage::costPercentText(cost), text);
}

TEST_F(ShopProfileTest, VatOffDisablesItsFieldsYetSavesThem) {
  open();
  auto* vat = shown<QCheckBox>("shop_profile_vat_enabled");
  // The fields have to be enabled before they can be edited as a user would, so VAT goes on first
  // and off again just before the save.
  vat->setChecked(true);
  shown<QCheckBox>("shop_profile_prices_include_vat")->setChecked(false);
  type("shop_profile_vat_rate", "10");
  vat->setChecked(false);
  EXPECT_FALSE(shown<QLineEdit>("shop_profile_vat_rate")->isEnabled());
  EXPECT_FALSE(shown<QCheckBox>("shop_profile_prices_include_vat")->isEnabled());
  const ShopSettings saved = saveAndTake();
  EXPECT_FALSE(saved.vatEnabled);
  // The 10 typed while VAT was on is stored as 0.1 although its field is disabled, so switching
  // VAT on later brings the rate back.
  EXPECT_DOUBLE_EQ(saved.vatRate, 0.1);
  EXPECT_FALSE(saved.pricesIncludeVat);
}

TEST_F(ShopProfileTest, LogoPickRemoveAndSave) {
  open();
  // With no picture prepared the picker answers none, which stands for a cancelled choice.
  nextPick.reset();
  tap("shop_profile_pick_logo");
  EXPECT_EQ(pickers.at(0)->asked.maxWidth, 384);
  EXPECT_EQ(pickers.at(0)->asked.quality, 78);
  EXPECT_FALSE(page->hasLogo()) << "a cancel gives none";
  // Three bytes that are no image: the pick itself succeeds and the reading has to fail.
  nextPick = ImageBytes{1, 2, 3};
  tap("shop_profile_pick_logo");
  // The picture is read on a worker.
  world.runUntil([&] { return !world.noticeText().isEmpty(); });
  EXPECT_EQ(world.noticeText(), "อ่านรูปไม่ได้ — ลองเลือกรูปอื่น");
  EXPECT_FALSE(page->hasLogo());
  nextPick = logoPngOf(Qt::red);
  tap("shop_profile_pick_logo");
  world.runUntil([&] { return page->hasLogo(); });
  ASSERT_TRUE(page->hasLogo());
  EXPECT_TRUE(shown("shop_profile_remove_logo"));
  ShopSettings saved = saveAndTake();
  ASSERT_TRUE(saved.logoBytes);
  // 61,440 bytes is 60 × 1024, the upper limit for the logo that goes into the saved profile.
  EXPECT_LE(saved.logoBytes->size(), 61440u);
  tap("shop_profile_remove_logo");
  EXPECT_FALSE(shown("shop_profile_remove_logo"));
  saved = saveAndTake();
  EXPECT_FALSE(saved.logoBytes);
  EXPECT_TRUE(persisted.back().second) << "a removed logo is a logo change";
}

TEST_F(ShopProfileTest, AStoredLogoThatCannotBeReadStopsTheSave) {
  // Two bytes that cannot be decoded, placed in the stored profile before opening. The save has to
  // read the logo again and must stop there, without persisting the other fields.
  world.hub.shopSettingsProvider.set(world.hub.shopSettingsProvider.value().copyWith({.logoBytes = ImageBytes{9, 9}}));
  open();
  tap("shop_profile_save");
  EXPECT_EQ(world.noticeText(), "อ่านโลโก้ไม่ได้ — กรุณาเลือกรูปใหม่");
  EXPECT_TRUE(persisted.empty());
}

TEST_F(ShopProfileTest, AFailedSaveSaysSoAndTwoTapsStartTwoSaves) {
  open();
  persistAnswer = false;
  // Clicked without the settling that tap() does, so the second button, in the app bar, is pressed
  // before the first save has been waited for. Both saves reach the callback and both are refused.
  world.harness.click(shown("shop_profile_save"));
  page->findChild<PosAppBarSaveButton*>()->button()->click();
  world.settleFor();
  EXPECT_EQ(persisted.size(), 2u);
  EXPECT_EQ(world.noticeText(), "บันทึกไม่สำเร็จ — ตรวจการเชื่อมต่อแล้วลองใหม่");
}

TEST_F(ShopProfileTest, AStaffSwitchWhileTheLogoIsCompressedStoresNothing) {
  world.hub.shopSettingsProvider.set(
      world.hub.shopSettingsProvider.value().copyWith({.logoBytes = logoPngOf(Qt::blue)}));
  open();
  // Straight to the button, no loop turn between: the compressed logo can
  // come back only after the switch.
  shown<QPushButton>("shop_profile_save")->click();
  // By now the save has begun as the owner. When the compressed logo comes back the page must look
  // at the session again, find a cashier and persist nothing.
  signInAs("st_c1", StaffRole::cashier);
  world.settleFor();
  EXPECT_TRUE(persisted.empty());
  EXPECT_TRUE(shown("shop_owner_settings_notice"));
}

TEST_F(ShopProfileTest, OnlyTheOwnerWhoOpenedItSeesThePage) {
  for (auto [staff, role] : {std::pair{"st_mgr", StaffRole::admin}, std::pair{"st_c1", StaffRole::cashier}}) {
    signInAs(staff, role);
    open();
    EXPECT_TRUE(shown("shop_owner_settings_notice")) << staff;
    EXPECT_FALSE(shown("shop_profile_save")) << staff;
    // Takes the mounted page away so that the next one opens alone; otherwise both would answer to
    // the same object names.
    world.harness.navigator().remove(world.harness.navigator().top());
  }
  signInAs("st_owner", StaffRole::owner);
  open();
  // Unsaved text, left in the field to see whether it outlives the time during which another staff
  // member is signed in.
  type("shop_profile_name", "ยังพิมพ์อยู่");
  EXPECT_FALSE(shown("shop_owner_settings_notice"));
  signInAs("st_mgr", StaffRole::admin);
  world.harness.settle();
  EXPECT_TRUE(shown("shop_owner_settings_notice"));
  EXPECT_EQ(shown<QLabel>("shop_owner_settings_notice")->text(), kOwnerOnlyText);
  // Called directly because the save button is hidden behind the owner text. The method has to
  // check for itself who is signed in.
  page->save();
  world.settleFor();
  EXPECT_TRUE(persisted.empty());
  signInAs("st_owner", StaffRole::owner);
  world.harness.settle();
  EXPECT_EQ(shown<QLineEdit>("shop_profile_name")->text(), "ยังพิมพ์อยู่") << "typed text kept";
}

TEST_F(ShopProfileTest, TheLineTokenIsInNoWidget) {
  // An account is stored so that the security cards are filled as well and become part of the
  // search.
  localAccount();
  open();
  saveAndTake();
  // Goes through hidden children too, since text in an invisible field is still in the widget
  // tree. Labels, line edits and plain text edits are read; for other widgets the text stays
  // empty.
  for (QWidget* w : world.harness.window().findChildren<QWidget*>()) {
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) text = p->toPlainText();
    EXPECT_FALSE(text.contains(kLineToken)) << w->objectName().toStdString();
  }
  EXPECT_FALSE(world.noticeText().contains(kLineToken));
  for (const auto& line : world.logger.lines()) EXPECT_EQ(line.find(kLineToken), std::string::npos);
}

TEST_F(ShopProfileTest, TheSecuritySectionByWhoIsSignedIn) {
  localAccount();
  open();
  auto* cards = page->findChild<ShopSecurityCards*>();
  EXPECT_TRUE(shown("system_notifications_card"));
  // The cards carry the shop and the staff member in their object names, so a different owner or
  // shop cannot be mistaken for the same card.
  const QString suffix = QString(ShopSecurityWorld::kShop) + ":st_owner";
  for (const QString& prefix : {"shop_password_enrollment:", "shop_password:", "shop_2fa:"}) {
    EXPECT_TRUE(shown((prefix + suffix).toUtf8().constData())) << prefix.toStdString();
  }
  QWidget* before = shown(("shop_password:" + suffix).toUtf8().constData());
  shown<QLineEdit>("change_password_current")->setText("typed");
  world.hub.sessionProvider.set(world.hub.sessionProvider.value()->copyWith({.staffName = "renamed"}));
  world.harness.settle();
  // Comparing pointers shows that the card was kept and not rebuilt alike, so a mere change of the
  // staff name does not lose what is being typed.
  EXPECT_EQ(shown(("shop_password:" + suffix).toUtf8().constData()), before) << "same shop and staff: same cards";

  signInAs("st_mgr", StaffRole::admin);
  world.harness.settle();
  EXPECT_EQ(cards->cardsKey(), "other");
  signInAs("st_owner", StaffRole::owner);
  world.harness.settle();
  // Coming back as the owner gives new cards: a password typed before the switch must not wait
  // there for whoever signs in next.
  EXPECT_EQ(shown<QLineEdit>("change_password_current")->text(), "") << "the cards start afresh";
}

TEST_F(ShopProfileTest, TheDemoShopShowsItsFixedPinAndNothingToChange) {
  signInAs("st_demo_owner", StaffRole::owner, std::string(DemoShop::kShopCode));
  open();
  EXPECT_EQ(page->findChild<ShopSecurityCards*>()->cardsKey(), "demo");
  ASSERT_TRUE(shown("demo_shop_security_card"));
  // The subtitle must show the demo PIN in plain text, as the demo shop has no password of its own
  // to change.
  EXPECT_EQ(shown<SettingsSectionCard>("demo_shop_security_card")->subtitleLabel()->text(),
            "รหัสผ่านและ PIN พนักงาน: 7052");
  for (const char* hidden : {"change_password_save", "totp_enable", "shop_password_enroll", "social_link_google"}) {
    EXPECT_FALSE(shown(hidden)) << hidden;
  }
}

// The demo shop's fixed profile replaces its identity on every save: each
// field the page still lets the owner change is stored as typed, and each
// one it would replace is shown as stored and cannot be changed.
TEST_F(ShopProfileTest, TheDemoShopOffersOnlyWhatItStores) {
  const std::string demoShop(DemoShop::kShopCode);
  // The demo settings replace those of SetUp before the page opens, so that what the page shows is
  // what the demo profile would store.
  world.hub.shopSettingsProvider.set(demoDefaultSettings(demoShop));
  signInAs("st_demo_owner", StaffRole::owner, demoShop);
  open();
  struct Case {
    const char* field;
    QString typed;
    std::function<QString(const ShopSettings&)> stored;
  };
  // Makes a reader for a string member of the settings from a pointer to that member; the pointer
  // is captured by value and so outlives this call.
  const auto text = [](std::string ShopSettings::*field) {
    return [field](const ShopSettings& s) { return QString::fromStdString(s.*field); };
  };
  const Case cases[] = {
      {"shop_profile_name", "ร้านของฉัน", text(&ShopSettings::shopName)},
      {"shop_profile_address", "1 ถนนสุขุมวิท", text(&ShopSettings::address)},
      {"shop_profile_phone", "0899999999", text(&ShopSettings::phone)},
      {"shop_profile_tax_company", "บริษัท ของฉัน จำกัด", text(&ShopSettings::taxCompanyName)},
      {"shop_profile_tax_id", "1234567890123", text(&ShopSettings::taxId)},
      {"shop_profile_branch", "สาขา 2", text(&ShopSettings::branchName)},
      {"shop_profile_footer", "ขอบคุณค่ะ", text(&ShopSettings::receiptFooter)},
      {"shop_profile_vat_rate", "10", [](const ShopSettings& s) { return SettingsShopPage::vatRateText(s.vatRate); }},
      {"shop_profile_cost_percent", "65",
       [](const ShopSettings& s) { return SettingsShopPage::costPercentText(s.approxCostPercent); }},
  };
  // The VAT fields are disabled while VAT is off, which would make the rate look like a field that
  // the demo profile locks.
  shown<QCheckBox>("shop_profile_vat_enabled")->setChecked(true);
  // A field can be locked by being disabled or by being read-only, and both count as not editable.
  const auto editable = [&](const char* field) {
    QWidget* widget = shown(field);
    if (!widget) throw std::logic_error(std::string("no field ") + field);
    auto* line = qobject_cast<QLineEdit*>(widget);
    auto* lines = qobject_cast<QPlainTextEdit*>(widget);
    return widget->isEnabled() && !(line && line->isReadOnly()) && !(lines && lines->isReadOnly());
  };
  for (const Case& c : cases) {
    // type() would also write into a locked field, so the check has to come first to act as a user
    // could.
    if (editable(c.field)) type(c.field, c.typed);
  }
  EXPECT_TRUE(editable("shop_profile_vat_rate")) << "VAT and cost survive the demo profile";
  EXPECT_TRUE(editable("shop_profile_cost_percent"));
  EXPECT_FALSE(editable("shop_profile_tax_id"));
  EXPECT_FALSE(editable("shop_profile_footer"));
  ASSERT_TRUE(shown("shop_profile_pick_logo"));
  EXPECT_FALSE(shown("shop_profile_pick_logo")->isEnabled()) << "the demo profile clears any logo";

  // Applies the demo profile to what the page handed over, which gives the settings as they end up
  // stored.
  const ShopSettings stored = protectDemoProfile(saveAndTake());
  for (const Case& c : cases) {
    // An editable field has to be stored as typed and a locked one as it is shown, so the page may
    // not promise a change that the demo profile would undo.
    const QString onPage = editable(c.field)
                               ? c.typed
                               : (shown<QLineEdit>(c.field) ? shown<QLineEdit>(c.field)->text()
                                                            : shown<QPlainTextEdit>(c.field)->toPlainText());
    EXPECT_EQ(c.stored(stored), onPage) << c.field;
  }
  EXPECT_EQ(world.noticeText(), "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์");
}

TEST_F(ShopProfileTest, TheNotificationSwitchSaysWhenItsChoiceWasNotStored) {
  open();
  auto* optIn = shown<QCheckBox>("system_notifications_switch");
  EXPECT_TRUE(optIn->isChecked());
  EXPECT_TRUE(optIn->isEnabled());
  // The switch starts on. The first click turns it off with the write working, and the second
  // turns it on while writes fail.
  optIn->click();
  world.settleFor();
  EXPECT_EQ(world.noticeText(), "ปิดแจ้งเตือนของระบบแล้ว");
  world.cloud.a.preferences.failWrites(true);
  optIn->click();
  world.settleFor();
  EXPECT_EQ(world.noticeText(), "บันทึกไม่สำเร็จ — ลองใหม่");
  EXPECT_TRUE(optIn->isChecked()) << "the value stays in memory";
  world.cloud.a.preferences.failWrites(false);
}

TEST_F(ShopProfileTest, LocalPasswordTable) {
  localAccount();
  open();
  struct Case {
    const char* current;
    const char* next;
    const char* confirm;
    const char* notice;
  };
  // Each row fails one check later in the form, and the last succeeds. " ab " and " ab" both trim
  // to "ab", so they match and fail on length. "newpass " matches "newpass" for the same reason.
  // The successful row has to stay last, because afterwards the current password is no longer the
  // one the other rows type.
  const Case cases[] = {
      {kLocalPassword, "abcd", "abce", "รหัสผ่านใหม่กับยืนยันไม่ตรงกัน"},
      {kLocalPassword, " ab ", " ab", "รหัสผ่านใหม่ต้องอย่างน้อย 4 ตัว"},
      {"wrong", "abcdef", "abcdef", "รหัสผ่านปัจจุบันไม่ถูกต้อง"},
      {kLocalPassword, kLocalPassword, kLocalPassword, "รหัสผ่านใหม่ต้องต่างจากรหัสเดิม"},
      {kLocalPassword, "newpass ", "newpass", "เปลี่ยนรหัสผ่านร้านแล้ว"},
  };
  for (const Case& c : cases) {
    type("change_password_current", c.current);
    type("change_password_new", c.next);
    type("change_password_confirm", c.confirm);
    tap("change_password_save");
    EXPECT_EQ(world.noticeText(), c.notice) << c.next;
  }
  EXPECT_TRUE(ShopAuthStore::verifySecret("newpass", account()->passwordHash)) << "trimmed here";
  EXPECT_EQ(shown<QLineEdit>("change_password_new")->text(), "");
  EXPECT_FALSE(shown("security_ordinary_login")) << "cloud regime only";
  EXPECT_EQ(shown<QLabel>("change_password_new_help")->text(), "อย่างน้อย 4 ตัว");

  // A new start over the same file.
  SqlitePreferences file(world.accountsFile);
  // A second store reads the same file from scratch, so the new password has to have been written
  // and not merely held in memory.
  ShopAuthStore again(file, world.cloud.a.fence, world.cloud.a.scope, world.protector, world.cloud.clock);
  world.await(again.hydrate());
  EXPECT_TRUE(ShopAuthStore::verifySecret("newpass", again.byStoreId(ShopSecurityWorld::kShop)->passwordHash));
}

TEST_F(ShopProfileTest, ADeviceNotYetAwareOfTheCloudPasswordRefusesALocalChange) {
  localAccount();
  // Comes after localAccount(), which sets the server to the local regime. The device now holds a
  // local account while the server says that the shop uses the cloud password.
  world.server.serveMode(true);
  open();
  type("change_password_current", kLocalPassword);
  type("change_password_new", "abcdef");
  type("change_password_confirm", "abcdef");
  tap("change_password_save");
  EXPECT_EQ(world.noticeText(), "ร้านนี้เปิดใช้รหัสข้ามเครื่องแล้ว กรุณาออกแล้วเข้าด้วยรหัสร้านและรหัสผ่านอีกครั้ง ก่อนเปลี่ยนความปลอดภัย");
  // The old password still opens the account: the typed current password was right, so the refusal
  // came from the server's regime alone.
  EXPECT_TRUE(ShopAuthStore::verifySecret(kLocalPassword, account()->passwordHash));
}

TEST_F(ShopProfileTest, CloudPasswordChangeWithAndWithoutOrdinaryLogin) {
  cloudAccount();
  open();
  EXPECT_EQ(shown<QLabel>("change_password_new_help")->text(), "อย่างน้อย 8 ตัว ไม่ตัดช่องว่าง");
  type("change_password_current", "old pass");
  // One trailing space makes the two entries differ. The local regime would trim it away, while
  // here a space is part of the password.
  type("change_password_new", "newpass1 ");
  type("change_password_confirm", "newpass1");
  tap("change_password_save");
  EXPECT_EQ(world.noticeText(), "รหัสผ่านใหม่กับยืนยันไม่ตรงกัน") << "as typed in the cloud regime";

  // The same change is sent twice, without and with ordinary login; the requests must differ by
  // the loginMode entry alone.
  for (bool ordinary : {false, true}) {
    type("change_password_current", "old pass");
    type("change_password_new", "newpass12");
    type("change_password_confirm", "newpass12");
    shown<QCheckBox>("security_ordinary_login")->setChecked(ordinary);
    tap("change_password_save");
    // The change does not go out straight from the card. The factor dialog first collects the
    // owner's PIN, and here no code, as two-factor is off.
    ASSERT_TRUE(dialog<ShopPasswordFactorDialog>());
    type("shop_password_owner_pin", "1234");
    tap("shop_password_factors_continue");
    EXPECT_EQ(world.noticeText(), "เปลี่ยนรหัสผ่านร้านแล้ว") << ordinary;
    // The map is compared whole, so an extra entry in the request would fail as well as a missing
    // one.
    CloudMap expected{{"storeId", ShopSecurityWorld::kShop},
                      {"currentPassword", "old pass"},
                      {"ownerPin", "1234"},
                      {"newPassword", "newpass12"}};
    if (ordinary) expected["loginMode"] = "password";
    EXPECT_EQ(world.server.requestsTo("updateShopPasswordSecurity").back(), expected);
  }
  // After the server accepts, the account on this device takes the new password too, so both stay
  // in step.
  EXPECT_TRUE(ShopAuthStore::verifySecret("newpass12", account()->passwordHash));

  const size_t before = world.server.requests.size();
  // A wrong current password still leads to the factor dialog, since in the cloud regime it is the
  // server that judges it.
  type("change_password_current", "x");
  type("change_password_new", "newpass13");
  type("change_password_confirm", "newpass13");
  tap("change_password_save");
  tap("shop_password_factors_cancel");
  EXPECT_EQ(world.server.requests.size(), before) << "a cancelled factor dialog sends nothing";
  EXPECT_TRUE(shown<QPushButton>("change_password_save")->isEnabled());
}

TEST_F(ShopProfileTest, AnUpdateThatMayHaveCompletedLeavesTheAccountAsItWas) {
  cloudAccount();
  // An error that leaves the outcome open: the server may have changed the password before the
  // answer was lost. The device must then neither take over the new password nor claim that the
  // old one still holds.
  world.server.failWith = "security_update_may_have_completed";
  open();
  // A copy, so the revision compared later is the one from before the attempt.
  const ShopAuthAccount before = *account();
  type("change_password_current", "old pass");
  type("change_password_new", "newpass12");
  type("change_password_confirm", "newpass12");
  tap("change_password_save");
  type("shop_password_owner_pin", "1234");
  tap("shop_password_factors_continue");
  EXPECT_EQ(world.noticeText(), "การตั้งค่าอาจเปลี่ยนแล้ว กรุณาเข้าสู่ระบบด้วยรหัสผ่านใหม่และ OTP ปัจจุบันก่อนลองอีกครั้ง");
  EXPECT_EQ(account()->revision.value, before.revision.value);
  // The form keeps the new password, so the owner can still read or resend what may already be in
  // force.
  EXPECT_EQ(shown<QLineEdit>("change_password_new")->text(), "newpass12");
}

TEST_F(ShopProfileTest, LocalTwoFactorEnrolmentAcceptsNeighbouringStepsOnly) {
  localAccount();
  open();
  tap("totp_enable");
  auto* enroll = dialog<TotpEnrollDialog>();
  ASSERT_TRUE(enroll);
  // The secret is stored as soon as the dialog opens, with two-factor still off, and becomes
  // active only after a code made from it is confirmed.
  const std::string secret = account()->totpSecret;
  // 32 base32 characters of 5 bits each make a 160-bit secret.
  ASSERT_EQ(secret.size(), 32u);
  EXPECT_FALSE(account()->totpEnabled) << "pending";
  EXPECT_EQ(shown<QLabel>("totp_enroll_secret")->text().toStdString(), Totp::formatSecret(secret));
  tap("totp_enroll_copy");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), secret);
  // Two steps away on either side lies outside the accepted window, and the same dialog has to
  // stay open with an error.
  for (int step : {-2, 2}) {
    type("totp_enroll_code", QString::fromStdString(codeAt(secret, step)));
    tap("totp_enroll_confirm");
    ASSERT_EQ(dialog<TotpEnrollDialog>(), enroll) << step;
    EXPECT_EQ(enroll->errorText(), "รหัสไม่ถูกต้องหรือหมดอายุ — ลองรหัสล่าสุดจากแอป");
  }
  for (int step : {-1, 1}) {
    // Neighbouring steps are tried on separate dialogs with the same secret and clock, because an
    // accepted code on the real one would finish the enrolment and close it.
    TotpEnrollDialog probe(secret, {}, world.cloud.clock);
    probe.findChild<QLineEdit*>("totp_enroll_code")->setText(QString::fromStdString(codeAt(secret, step)));
    probe.submit();
    EXPECT_EQ(probe.errorText(), "") << step;
  }
  type("totp_enroll_code", QString::fromStdString(codeAt(secret, 0)));
  tap("totp_enroll_confirm");
  EXPECT_FALSE(dialog<TotpEnrollDialog>());
  EXPECT_EQ(world.noticeText(), "เปิด 2FA แล้ว — ล็อกอินครั้งถัดไปต้องกรอกรหัส");
  EXPECT_TRUE(account()->totpEnabled);
  EXPECT_EQ(shown<QLabel>("totp_status")->text(), "สถานะ: เปิดใช้งานแล้ว");

  SqlitePreferences file(world.accountsFile);
  // Reads the raw stored text and not the store, which would hand out the secret already
  // unprotected.
  EXPECT_EQ(file.getString(pref_keys::kShopAuth)->find(secret), std::string::npos) << "the secret is protected on disk";
  ShopAuthStore again(file, world.cloud.a.fence, world.cloud.a.scope, world.protector, world.cloud.clock);
  world.await(again.hydrate());
  // The second store can unprotect the secret only because it is given the same protector.
  EXPECT_EQ(again.byStoreId(ShopSecurityWorld::kShop)->totpSecret, secret) << "and comes back after a new start";
  EXPECT_TRUE(again.byStoreId(ShopSecurityWorld::kShop)->totpEnabled);

  tap("totp_disable");
  ASSERT_TRUE(dialog<TotpDisableDialog>());
  type("totp_disable_password", "wrong");
  type("totp_disable_code", QString::fromStdString(codeAt(secret, 0)));
  tap("totp_disable_confirm");
  EXPECT_EQ(dialog<TotpDisableDialog>()->errorText(), "รหัสผ่านไม่ถูกต้อง");
  // Only the password is typed again; the valid code entered above is still in its field.
  type("totp_disable_password", kLocalPassword);
  tap("totp_disable_confirm");
  EXPECT_FALSE(dialog<TotpDisableDialog>());
  EXPECT_EQ(world.noticeText(), "ปิด 2FA แล้ว");
  EXPECT_FALSE(account()->totpEnabled);
  // Switching off also erases the secret, so enrolling again starts with a new one.
  EXPECT_EQ(account()->totpSecret, "");
  // Runs at the end so that the log covers enrolling, refused codes, a wrong password and
  // switching off.
  for (const std::string& line : world.logger.lines()) {
    EXPECT_EQ(line.find(secret), std::string::npos) << "no log line holds the secret";
    EXPECT_EQ(line.find(kLocalPassword), std::string::npos) << "nor the password";
  }
}

TEST_F(ShopProfileTest, ACancelledEnrolmentDropsThePendingSecret) {
  localAccount();
  open();
  tap("totp_enable");
  // Shows that a secret was in fact pending, without which the empty one after the cancel would
  // prove nothing.
  ASSERT_FALSE(account()->totpSecret.empty());
  tap("totp_enroll_cancel");
  EXPECT_EQ(world.noticeText(), "ยกเลิกการตั้ง 2FA");
  EXPECT_EQ(account()->totpSecret, "");
  EXPECT_TRUE(shown<QPushButton>("totp_enable")->isEnabled());
}

TEST_F(ShopProfileTest, SwitchingStaffTurnsAnOpenDialogIntoTheOwnerChangedOne) {
  localAccount();
  open();
  tap("totp_enable");
  ASSERT_TRUE(dialog<TotpEnrollDialog>());
  // The dialog shows the secret of the shop, so it must go away as soon as someone other than the
  // owner who opened it is signed in.
  signInAs("st_mgr", StaffRole::admin);
  world.settleFor();
  EXPECT_FALSE(dialog<TotpEnrollDialog>());
  EXPECT_TRUE(shown("owner_access_changed_dialog"));
  EXPECT_FALSE(account()->totpEnabled);
  tap("owner_access_changed_close");
  EXPECT_FALSE(shown("owner_access_changed_dialog"));
}

TEST_F(ShopProfileTest, CloudTwoFactorOnAndOff) {
  cloudAccount();
  open();
  tap("totp_enable");
  ASSERT_TRUE(dialog<CloudTotpDialog>());
  EXPECT_FALSE(shown("cloud_security_current_otp")) << "two-factor is off";
  EXPECT_TRUE(shown("cloud_security_new_otp"));
  // In the cloud regime the new secret is taken from the dialog, since the account on this device
  // does not hold it before the server has agreed.
  const std::string secret = shown<QLabel>("cloud_security_secret")->text().toStdString();
  type("cloud_security_password", "old pass");
  type("cloud_security_pin", "1234");
  type("cloud_security_new_otp", QString::fromStdString(codeAt(secret, 0)));
  tap("cloud_security_save");
  EXPECT_FALSE(dialog<CloudTotpDialog>());
  // The new secret goes out together with a code made from it, which proves to the server that the
  // authenticator app was set up. No current code is sent, as two-factor was off.
  EXPECT_EQ(world.server.requestsTo("updateShopPasswordSecurity").back(),
            (CloudMap{{"storeId", ShopSecurityWorld::kShop},
                      {"currentPassword", "old pass"},
                      {"ownerPin", "1234"},
                      {"newTotp", CloudMap{{"enabled", true}, {"secret", secret}, {"code", codeAt(secret, 0)}}}}));
  EXPECT_TRUE(account()->cloudPasswordTotpEnabled);

  // The simulated server does not follow the request by itself, so its state is set by hand before
  // switching off again.
  world.server.totpEnabled = true;
  tap("totp_disable");
  ASSERT_TRUE(dialog<CloudTotpDialog>());
  EXPECT_TRUE(shown("cloud_security_current_otp"));
  EXPECT_FALSE(shown("cloud_security_new_otp"));
  type("cloud_security_password", "old pass");
  type("cloud_security_pin", "1234");
  // Not computed from the secret: the device passes the current code on as typed and leaves its
  // check to the server.
  type("cloud_security_current_otp", "123456");
  tap("cloud_security_save");
  EXPECT_EQ(world.server.requestsTo("updateShopPasswordSecurity").back(),
            (CloudMap{{"storeId", ShopSecurityWorld::kShop},
                      {"currentPassword", "old pass"},
                      {"ownerPin", "1234"},
                      {"totpCode", "123456"},
                      {"newTotp", CloudMap{{"enabled", false}, {"disabledConfirmed", true}}}}));
  EXPECT_FALSE(account()->cloudPasswordTotpEnabled);
}

TEST_F(ShopProfileTest, EnrolmentChecksLocallyThenRetriesWithTheSameOperation) {
  localAccount();
  // The server expects the same user id that the simulated Google sign-in returns below; the two
  // have to match for the enrolment to go through.
  world.server.enrollUid = "g_owner";
  world.server.serveEnroll();
  world.google.next = EmbeddedUserRecord{.uid = "g_owner", .email = "owner@example.com", .providerIds = {"google.com"}};
  open();
  tap("shop_password_enroll");
  auto* enroll = dialog<EnrollmentDialog>();
  ASSERT_TRUE(enroll);
  // The id is made with the dialog and belongs to it, so each attempt from this dialog must carry
  // the same one.
  const std::string operation = enroll->operationId();
  EXPECT_FALSE(shown("enrollment_otp")) << "two-factor is off";
  type("enrollment_password", "wrong");
  type("enrollment_owner_pin", "1234");
  tap("enrollment_google");
  EXPECT_EQ(enroll->errorText(), "ตรวจรหัสผ่าน PIN เจ้าของร้าน และ OTP เดิมให้ถูกต้อง");
  // Password, PIN and code are checked on the device first, so a typing error costs neither a
  // sign-in window nor a request.
  EXPECT_EQ(world.google.calls, 0) << "nobody is asked before the local checks pass";

  type("enrollment_password", kLocalPassword);
  // The local checks pass now and the request itself fails, which leaves the dialog open for a
  // second attempt.
  world.server.failWith = "unavailable";
  tap("enrollment_google");
  EXPECT_EQ(enroll->errorText(), "เปิดใช้ไม่สำเร็จ ตรวจบัญชี Google / Apple ของเจ้าของร้านและการเชื่อมต่อ แล้วลองใหม่");
  world.server.failWith.clear();
  tap("enrollment_google");
  const auto sent = world.server.requestsTo("enrollShopPassword");
  // The failed request is recorded as well, so two entries are expected. Their equal operation ids
  // mark the second as a repeat of the first and not as a new enrolment.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].at("operationId"), sent[1].at("operationId"));
  EXPECT_EQ(sent[1].at("operationId"), CloudValue(operation));
  // Two-factor being off has to be stated and confirmed explicitly; it is not left out of the
  // request.
  EXPECT_EQ(sent[1].at("totp"), CloudValue(CloudMap{{"enabled", false}, {"disabledConfirmed", true}}));
  EXPECT_EQ(sent[1].at("ownerStaff"), CloudValue(CloudMap{{"id", "st_owner"}, {"name", "เจ้าของ"}}));
  EXPECT_EQ(sent[1].at("password"), CloudValue(kLocalPassword));
  EXPECT_FALSE(dialog<EnrollmentDialog>());
  EXPECT_TRUE(account()->cloudPasswordEnabled);
}

TEST_F(ShopProfileTest, GoogleSignInNeverCompletesOnThisPlatform) {
  localAccount();
  world.server.serveEnroll();
  // Makes the simulated sign-in behave as the real one does on this platform, where it does not
  // finish. Neither linking nor enrolment may then report success or change the account.
  world.google.likeThePlatform = true;
  open();
  tap("social_link_google");
  EXPECT_NE(world.noticeText(), "");
  EXPECT_FALSE(world.noticeText().startsWith("เชื่อม Gmail แล้ว"));
  EXPECT_EQ(account()->googleEmail, "");
  tap("shop_password_enroll");
  type("enrollment_password", kLocalPassword);
  type("enrollment_owner_pin", "1234");
  tap("enrollment_google");
  EXPECT_EQ(dialog<EnrollmentDialog>()->errorText(),
            "เปิดใช้ไม่สำเร็จ ตรวจบัญชี Google / Apple ของเจ้าของร้านและการเชื่อมต่อ แล้วลองใหม่");
  // The sign-in comes before the request, so its failure means that the server hears nothing.
  EXPECT_TRUE(world.server.requestsTo("enrollShopPassword").empty());
  EXPECT_FALSE(account()->cloudPasswordEnabled);
}

TEST_F(ShopProfileTest, EnrolmentWithTwoFactorOnSendsTheSecretAndTheCode) {
  const std::string secret = Totp::generateSecret();
  localAccount(true, secret);
  world.server.enrollUid = "g_owner";
  // The server is set to the same two-factor state as the local account, which the enrolment
  // carries over to the cloud.
  world.server.totpEnabled = true;
  world.server.serveEnroll();
  world.google.next = EmbeddedUserRecord{.uid = "g_owner", .email = "owner@example.com", .providerIds = {"google.com"}};
  open();
  tap("shop_password_enroll");
  type("enrollment_password", kLocalPassword);
  type("enrollment_owner_pin", "1234");
  // A code from two steps ago is too old for the local check, so no request goes out; the single
  // one counted below comes from the second try.
  type("enrollment_otp", QString::fromStdString(codeAt(secret, -2)));
  tap("enrollment_google");
  EXPECT_EQ(dialog<EnrollmentDialog>()->errorText(), "ตรวจรหัสผ่าน PIN เจ้าของร้าน และ OTP เดิมให้ถูกต้อง");
  type("enrollment_otp", QString::fromStdString(codeAt(secret, 0)));
  tap("enrollment_google");
  const auto sent = world.server.requestsTo("enrollShopPassword");
  ASSERT_EQ(sent.size(), 1u);
  // The existing secret is sent along with a code, so the owner's authenticator app keeps working
  // after the move to the cloud password.
  EXPECT_EQ(sent[0].at("totp"),
            CloudValue(CloudMap{{"enabled", true}, {"secret", secret}, {"code", codeAt(secret, 0)}}));
  EXPECT_TRUE(account()->cloudPasswordEnabled);
  EXPECT_TRUE(account()->cloudPasswordTotpEnabled);
}

TEST_F(ShopProfileTest, AStaffSwitchWhileTheSignInWaitsEnrolsNothing) {
  localAccount();
  world.server.enrollUid = "g_owner";
  world.server.serveEnroll();
  world.google.next = EmbeddedUserRecord{.uid = "g_owner", .email = "owner@example.com", .providerIds = {"google.com"}};
  // Keeps the sign-in open, so that the change of staff falls exactly between asking Google and
  // using its answer.
  world.google.hold = true;
  open();
  tap("shop_password_enroll");
  type("enrollment_password", kLocalPassword);
  type("enrollment_owner_pin", "1234");
  tap("enrollment_google");
  ASSERT_TRUE(world.google.held);
  signInAs("st_mgr", StaffRole::admin);
  world.settleFor();
  EXPECT_TRUE(shown("enrollment_owner_changed"));
  // The answer arrives only now, and it is a valid one. The enrolment has to notice that the owner
  // has gone and drop it.
  world.google.release();
  world.settleFor();
  EXPECT_TRUE(world.server.requestsTo("enrollShopPassword").empty());
  EXPECT_FALSE(account()->cloudPasswordEnabled);
}

TEST_F(ShopProfileTest, TwoActiveOwnersCannotEnrol) {
  // A copy of the owner's row under another id, with the same PIN. The typed PIN is right, so the
  // refusal comes from there being two active owners.
  ShopStaff second = *store().byId("st_owner");
  second.id = "st_owner2";
  world.await(store().upsert(second));
  localAccount();
  world.server.serveEnroll();
  open();
  tap("shop_password_enroll");
  type("enrollment_password", kLocalPassword);
  type("enrollment_owner_pin", "1234");
  tap("enrollment_apple");
  EXPECT_EQ(dialog<EnrollmentDialog>()->errorText(), "ตรวจรหัสผ่าน PIN เจ้าของร้าน และ OTP เดิมให้ถูกต้อง");
  EXPECT_TRUE(world.server.requestsTo("enrollShopPassword").empty());
}

// No account is stored here. Linking has to look for one before it asks Google, or a finished
// sign-in would have nowhere to be kept.
TEST_F(ShopProfileTest, GoogleLinkingNeedsALocalAccount) {
  world.google.next = EmbeddedUserRecord{.uid = "g_1", .email = " Owner@Gmail.com ", .providerIds = {"google.com"}};
  open();
  EXPECT_EQ(shown<QLabel>("social_address_google")->text(), "ยังไม่ได้เชื่อม");
  tap("social_link_google");
  EXPECT_EQ(world.noticeText(), "ไม่พบบัญชีร้านบนเครื่องนี้") << "no success without an account";
  EXPECT_EQ(world.google.calls, 0);
}

TEST_F(ShopProfileTest, GoogleLinkingAndRemovingTheShortcut) {
  localAccount();
  open();
  EXPECT_EQ(shown<QLabel>("social_address_apple")->text(), "owner@example.com") << "the account's e-mail";
  // No user is prepared yet, so the simulated sign-in ends like a cancelled one.
  tap("social_link_google");
  EXPECT_EQ(world.noticeText(), "") << "a cancelled sign-in says nothing";
  world.google.next = EmbeddedUserRecord{.uid = "g_1", .email = " Owner@Gmail.com ", .providerIds = {"google.com"}};
  tap("social_link_google");
  // The address comes back with spaces and capitals, and is trimmed and put into lower case before
  // it is stored and shown.
  EXPECT_EQ(world.noticeText(), "เชื่อม Gmail แล้ว: owner@gmail.com");
  EXPECT_EQ(account()->googleEmail, "owner@gmail.com");
  EXPECT_EQ(shown<QLabel>("social_address_google")->text(), "owner@gmail.com");

  tap("social_unlink_google");
  ASSERT_TRUE(dialog<SocialShortcutUnlinkDialog>());
  // Removing a link needs the shop's current password; a wrong one leaves the dialog open and the
  // link in place.
  type("social_unlink_password", "wrong");
  tap("social_unlink_confirm");
  EXPECT_EQ(dialog<SocialShortcutUnlinkDialog>()->errorText(), "รหัสผ่านร้านปัจจุบันไม่ถูกต้อง");
  type("social_unlink_password", kLocalPassword);
  tap("social_unlink_confirm");
  EXPECT_FALSE(dialog<SocialShortcutUnlinkDialog>());
  EXPECT_EQ(world.noticeText(), "ยกเลิกการเชื่อมเข้าร้านบนเครื่องนี้แล้ว");
  EXPECT_EQ(shown<QLabel>("social_address_google")->text(), "ยังไม่ได้เชื่อม");

  tap("social_unlink_apple");
  ASSERT_TRUE(shown("social_unlink_confirm"));
  // Replaces the account record while the unlink dialog is open. The dialog was opened for the
  // earlier record, so it must withdraw its confirm button.
  world.await(world.accounts.updateShopProfile("ร้านป้าแดง", ShopSecurityWorld::kShop, {.taxId = "1"}));
  world.settleFor();
  EXPECT_TRUE(shown("social_unlink_changed")) << "the account record was replaced";
  EXPECT_FALSE(shown("social_unlink_confirm"));
  tap("social_unlink_cancel");
  tap("social_unlink_apple");
  signInAs("st_c1", StaffRole::cashier);
  world.settleFor();
  EXPECT_TRUE(shown("social_unlink_changed")) << "another staff member signed in";
}

// Runs the profile fixture at each of the sizes below. The parameter is mixed in as an interface
// because the base is already a gtest Test.
class ShopProfileScreens : public ShopProfileTest, public ::testing::WithParamInterface<QSize> {
 protected:
  ShopProfileScreens() : ShopProfileTest(GetParam()) {}
};

TEST_P(ShopProfileScreens, Screens) {
  localAccount();
  open();
  savePng("shop_profile_local");
  tap("totp_enable");
  savePng("totp_enroll_dialog");
  // Each dialog is closed before the next step, as the page behind it could not be used otherwise;
  // cancelling also drops the pending secret.
  tap("totp_enroll_cancel");
  tap("shop_password_enroll");
  savePng("password_enroll_dialog");
  tap("enrollment_close");
  signInAs("st_mgr", StaffRole::admin);
  world.harness.settle();
  savePng("shop_profile_notice");
}

TEST_P(ShopProfileScreens, CloudScreen) {
  // With two-factor on, so that the picture shows the cloud cards in that state.
  cloudAccount(true);
  open();
  // The security section, as the owner scrolls to it.
  auto* scroll = page->findChild<QScrollArea*>();
  // The vertical margin of 400 pixels brings the surroundings of the save button into view and not
  // just the button itself.
  scroll->ensureWidgetVisible(shown("change_password_save"), 0, 400);
  savePng("shop_profile_cloud");
}

// A phone in portrait and a landscape screen, the two window sizes for which the pictures are
// kept.
INSTANTIATE_TEST_SUITE_P(Sizes, ShopProfileScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo
