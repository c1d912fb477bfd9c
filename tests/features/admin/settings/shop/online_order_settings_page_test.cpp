/*
 * Drives the online order settings page through its widgets and checks what it saves, what it
 * changes in the active settings, and what reaches the clipboard, the customer display and the URL
 * launcher. The fixture keeps the world, the recorded saves and the current page. A test must call
 * open() before the field, tap and save helpers, because they go through the page pointer. Saving
 * ends in a callback that records the settings and then answers with a value the test can set, so
 * failures can be played too.
 */
#include "features/admin/settings/shop/online_order_settings_page.hpp"
#include "app/hub_page_parts.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "services/bridge/local_customer_display_bridge.hpp"
#include "tests/support/share_page_world.hpp"
#include "ui/app_bar/pos_app_bar_save_button.hpp"
#include "ui/system/url_launcher.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

// The leak test searches for the SECRET part alone, so a shortened token that still holds this
// part is caught as well.
constexpr const char* kStoredToken = "tok-SECRET-1234567890";

// Records the address and returns a finished future, so a tap opens no browser and nothing is left
// to wait for.
class RecordingUrls : public UrlLauncher {
 public:
  std::vector<std::string> opened;
  Future<void> openUrl(const std::string& text) override {
    opened.push_back(text);
    return Future<void>::done();
  }
};

class OnlineOrderSettingsPageTest : public ::testing::Test {
 protected:
  // Each test starts signed in as the owner; one that needs another role calls asOwner(false)
  // before open().
  explicit OnlineOrderSettingsPageTest(QSize size = {1280, 720}) : world(size) {
    world.signIn();
    asOwner(true);
  }
  // The online orders permission is granted in both cases, so the owner flag is the only thing
  // that differs between the two roles.
  void asOwner(bool owner) {
    world.hub.isShopOwnerProvider().set(owner);
    world.hub.staffPermissionsProvider().set({StaffPermission::onlineOrders});
  }
  void storeToken(const std::string& token) {
    ShopSettings settings = world.hub.shopSettingsProvider.value();
    settings.lineChannelAccessToken = token;
    world.hub.shopSettingsProvider.set(settings);
  }
  // May be called several times in one test. The earlier page is removed and settled first, so
  // lookups over the whole window do not find its widgets. It removes the top of the navigator, so
  // nothing else may lie above the page at that moment.
  OnlineOrderSettingsPage* open() {
    if (page) {
      world.harness.navigator().remove(world.harness.navigator().top());
      world.harness.settle();
    }
    page = world.harness.mount(new OnlineOrderSettingsPage({.shared = world.hub,
                                                            .checks = settingChecksOver(world.hub),
                                                            .display = world.hub.customerDisplayBridgeProvider(),
                                                            .scheduler = world.harness.scheduler(),
                                                            .urls = urls,
                                                            .build = BuildSettings{},
                                                            .persistShopSettings =
                                                                [this](ShopSettings next) {
                                                                  // Recorded before the answer is looked at, so a
                                                                  // refused save also adds an entry here while the hub
                                                                  // keeps its old settings.
                                                                  persisted.push_back(next);
                                                                  if (saveAnswer)
                                                                    world.hub.shopSettingsProvider.set(next);
                                                                  return Future<bool>::value(saveAnswer);
                                                                },
                                                            .leave = [] {}}));
    world.harness.settle();
    return page;
  }
  QLineEdit* field(const char* name) { return page->findChild<QLineEdit*>(name); }
  void tap(const char* name) {
    page->findChild<QPushButton*>(name)->click();
    world.harness.settle();
  }
  void save() {
    page->save();
    world.harness.settle();
  }
  bool appBarSaveEnabled() { return page->findChild<PosAppBarSaveButton*>()->button()->isEnabled(); }
  // Every text the page's widgets hold or show.
  QString allTexts() {
    QString out;
    // Both strings are needed: in a password field displayText() holds only mask characters, while
    // text() returns the real content, so a token that is merely hidden would still be found.
    for (auto* w : world.harness.window().findChildren<QLineEdit*>()) out += w->text() + w->displayText() + "\n";
    for (auto* w : world.harness.window().findChildren<QLabel*>()) out += w->text() + "\n";
    for (auto* w : world.harness.window().findChildren<QAbstractButton*>()) out += w->text() + "\n";
    return out;
  }

  SharePageWorld world;
  RecordingUrls urls;
  std::vector<ShopSettings> persisted;
  bool saveAnswer = true;
  OnlineOrderSettingsPage* page = nullptr;
};

// The hint is real text in the field, not a placeholder, yet the page must treat it as no ID: the
// QR push asks for one, and a save stores an empty string instead of the hint.
TEST_F(OnlineOrderSettingsPageTest, NoLineIdReadsAsTheHintEverywhere) {
  open();
  EXPECT_EQ(field("online_orders_line_id")->text(), "@yourshop");
  // The two save buttons follow different rules. The one in the app bar waits for a change, while
  // the one on the page is enabled from the start, so an untouched page can still be saved.
  EXPECT_FALSE(appBarSaveEnabled());
  EXPECT_TRUE(page->findChild<QPushButton*>("online_orders_save")->isEnabled());
  tap("online_orders_line_qr");
  EXPECT_EQ(world.noticeText(), "กรอก LINE ID ของร้านก่อน");
  save();
  ASSERT_EQ(persisted.size(), 1u);
  EXPECT_EQ(persisted.back().lineId, "");
  EXPECT_EQ(world.noticeText(), "บันทึกการตั้งค่าออเดอร์ออนไลน์แล้ว");
  page->findChild<QCheckBox*>("online_orders_enabled")->click();
  EXPECT_TRUE(appBarSaveEnabled()) << "a switch change enables the app-bar save";
}

// One input takes two forms. From " myshop " the link, the message and the active settings get
// "@myshop", while the save trims the spaces and stores "myshop" without the sign.
TEST_F(OnlineOrderSettingsPageTest, TheAddFriendPushAddsTheAtForTheLinkOnly) {
  open();
  field("online_orders_line_id")->setText(" myshop ");
  tap("online_orders_line_qr");
  const CustomerDisplaySnapshot& shown = world.hub.customerDisplayBridgeProvider().current();
  EXPECT_EQ(shown.mode, CustomerDisplayMode::lineFriend);
  EXPECT_EQ(shown.promptPayPayload, "https://line.me/R/ti/p/@myshop");
  EXPECT_EQ(shown.message, "เพิ่มเพื่อน LINE @myshop");
  EXPECT_TRUE(shown.lines.empty());
  EXPECT_EQ(world.hub.shopSettingsProvider.value().lineId, "@myshop") << "active, not stored";
  EXPECT_TRUE(persisted.empty());
  EXPECT_EQ(world.noticeText(), "ส่ง QR LINE ไปจอลูกค้าแล้ว — เปิดหน้าจอลูกค้าเพื่อแสดง");
  save();
  EXPECT_EQ(persisted.back().lineId, "myshop") << "stored as typed";
}

// With no LIFF ID the copy only shows a notice. With "  abc " the spaces are trimmed before the ID
// is put at the end of the link. The LIFF and token console buttons lead to the same address,
// which is why it appears twice in the expected list.
TEST_F(OnlineOrderSettingsPageTest, TheLiffCopyAndTheThreeSites) {
  open();
  tap("online_orders_copy_liff");
  EXPECT_EQ(world.noticeText(), "ยังไม่มีค่าให้คัดลอก — กรอกข้อมูลก่อน");
  field("online_orders_liff_id")->setText("  abc ");
  tap("online_orders_copy_liff");
  EXPECT_EQ(QApplication::clipboard()->text(), "https://liff.line.me/abc");
  EXPECT_EQ(world.noticeText(), "คัดลอกลิงก์ LIFF แล้ว");
  for (const char* site :
       {"online_orders_open_manager", "online_orders_open_liff_console", "online_orders_open_token_console"}) {
    tap(site);
  }
  EXPECT_EQ(urls.opened, (std::vector<std::string>{"https://manager.line.biz/", "https://developers.line.biz/console/",
                                                   "https://developers.line.biz/console/"}));
}

// Runs as owner and then as staff, because the field must hold only the mask for both. The reveal
// button changes its caption, but the stored token must not appear even then.
TEST_F(OnlineOrderSettingsPageTest, TheStoredTokenNeverReachesAWidgetOrTheClipboard) {
  storeToken(kStoredToken);
  for (const bool owner : {true, false}) {
    asOwner(owner);
    open();
    EXPECT_EQ(field("online_orders_token")->text(), OnlineOrderSettingsPage::kTokenMask);
    EXPECT_EQ(field("online_orders_token")->isEnabled(), owner);
    tap("online_orders_token_reveal");
    EXPECT_EQ(page->findChild<QPushButton*>("online_orders_token_reveal")->text(), "ซ่อน");
    // The clipboard is shared by the whole application, so a copy is made from the page first; the
    // check below then looks at text this page put there.
    field("online_orders_liff_id")->setText("abc");
    tap("online_orders_copy_liff");
    EXPECT_FALSE(allTexts().contains("SECRET")) << owner;
    EXPECT_FALSE(QApplication::clipboard()->text().contains("SECRET")) << owner;
    EXPECT_FALSE(world.logger.contains("SECRET")) << owner;
  }
}

TEST_F(OnlineOrderSettingsPageTest, OnlyTheOwnersEditOfTheTokenChangesIt) {
  const struct {
    const char* name;
    bool owner;
    const char* typed;  // none: the mask is left alone
    const char* stored;
  } cases[] = {
      {"mask untouched", true, nullptr, kStoredToken},
      {"emptied", true, "", ""},
      {"typed", true, "new-token", "new-token"},
      {"manager", false, nullptr, kStoredToken},
  };
  // The token is restored in each round because a successful save changes the hub: after the
  // "emptied" case it holds an empty string. The recorded saves pile up over the rounds, so only
  // the last one is compared.
  for (const auto& c : cases) {
    storeToken(kStoredToken);
    asOwner(c.owner);
    open();
    QLineEdit* token = field("online_orders_token");
    if (c.typed) {
      token->setFocus();
      token->end(false);
      // Key events are used because QLineEdit emits textEdited for user input but not for
      // setText() or clear(). The "emptied" case does nothing more to the field, so this single
      // Backspace must be enough to make the saved token empty.
      QTest::keyClick(token, Qt::Key_Backspace);
      if (*c.typed) {
        token->clear();
        QTest::keyClicks(token, c.typed);
      }
    }
    // Another field changes in every round, which shows that saving an unrelated edit carries the
    // stored token along and never the mask.
    field("online_orders_line_id")->setText("@shop");
    save();
    ASSERT_FALSE(persisted.empty()) << c.name;
    EXPECT_EQ(persisted.back().lineChannelAccessToken, c.stored) << c.name;
  }
}

// The token is typed but not saved when the QR push updates the active settings, so the push must
// leave the token there as it was. After the refused save the page still counts as changed and the
// app-bar button stays enabled, so the user can try again.
TEST_F(OnlineOrderSettingsPageTest, ThePushKeepsTheActiveTokenAndAFailedSaveSaysSo) {
  storeToken(kStoredToken);
  open();
  field("online_orders_token")->setFocus();
  QTest::keyClicks(field("online_orders_token"), "typed");
  field("online_orders_line_id")->setText("@shop");
  tap("online_orders_line_qr");
  EXPECT_EQ(world.hub.shopSettingsProvider.value().lineChannelAccessToken, kStoredToken);
  saveAnswer = false;
  save();
  EXPECT_EQ(world.noticeText(), "บันทึกไม่สำเร็จ — ลองใหม่");
  EXPECT_TRUE(page->changed());
  EXPECT_TRUE(appBarSaveEnabled());
}

class OnlineOrderSettingsPageScreens : public OnlineOrderSettingsPageTest, public ::testing::WithParamInterface<QSize> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already
  // choose the window size here.
  OnlineOrderSettingsPageScreens() : OnlineOrderSettingsPageTest(GetParam()) {}
};

// The picture is written for viewing and compared with nothing; the only check is that the token
// field exists at each size.
TEST_P(OnlineOrderSettingsPageScreens, Renders) {
  storeToken(kStoredToken);
  open();
  const QString size = QString("%1x%2").arg(GetParam().width()).arg(GetParam().height());
  world.harness.savePng("online_order_settings_" + size);
  EXPECT_TRUE(field("online_orders_token"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, OnlineOrderSettingsPageScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo::testing
