/*
 * Checks the admin hub's pure functions, its tile widgets and the access checks in front of its
 * settings. The catalog tests build entries from a permission set, an owner flag and an unread
 * count, then compare titles, routes and subtitles; a tile is identified by its title throughout.
 * The grid tests create real widgets, so the test application has to exist first. The access tests
 * swap the session in a shared world and call the checks against it, reading any refusal back as
 * notice text.
 */
#include "features/admin/shell/admin_hub_catalog.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>

#include "features/admin/parts/admin_hub_tile.hpp"
#include "features/admin/parts/setting_access_rules.hpp"
#include "tests/support/material_icons_font.hpp"
#include "tests/support/share_page_world.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

// Keeps the order of the entries, so comparing two results checks order as well as membership
// unless the caller sorts them.
std::vector<QString> titlesOf(const std::vector<AdminHubEntry>& entries) {
  std::vector<QString> titles;
  for (const auto& entry : entries) titles.push_back(entry.title);
  return titles;
}

// The titles shown per home group, in the home order.
std::vector<std::pair<QString, std::vector<QString>>> homeGroups(const std::vector<AdminHubEntry>& entries) {
  std::vector<std::pair<QString, std::vector<QString>>> groups;
  for (const QString& title : adminHubHomeGroupOrder()) {
    auto present = adminHubGroupEntries(adminHubGroup(title), entries);
    // A group without entries is dropped, so an expected list also asserts that the groups it
    // leaves out have no tile.
    if (!present.empty()) groups.emplace_back(title, titlesOf(present));
  }
  return groups;
}

// The pointer refers into the caller's vector and is good only while that vector lives unchanged.
// A missing title gives null, and with duplicate titles the first one wins.
const AdminHubEntry* entryTitled(const std::vector<AdminHubEntry>& entries, const QString& title) {
  for (const auto& entry : entries) {
    if (entry.title == title) return &entry;
  }
  return nullptr;
}

// Serves both as the expected content of the cashier's last group and, through its size of 7, as
// part of the owner's tile count.
const std::vector<QString> kTillFunctions{"บริการ", "คิดเลข", "เปิด–ปิดกะ", "เงินเข้าออก", "ลิ้นชัก", "คีย์ลัด", "ไทยช่วยไทย"};

// Compares groups and tiles in their order, so moving a tile within the catalog fails here just as
// removing one does.
TEST(AdminHubCatalogTest, ACashierWithTheDefaultsSeesTheTilesOfTheirPermissions) {
  const auto entries = adminHubEntries(defaultStaffPermissions(StaffRole::cashier), false, 0);
  const std::vector<std::pair<QString, std::vector<QString>>> expected{
      {"สินค้าและการขาย", {"ประวัติการขาย", "โปรโมชั่น", "ค่าบริการ"}},
      {"ลูกค้าและจัดส่ง", {"พนักงานส่ง"}},
      {"รายงานและการเงิน", {"ช่องทางชำระเงิน"}},
      {"ตั้งค่าร้านและอุปกรณ์", {"ตั้งค่าออนไลน์ / LINE", "อุปกรณ์เชื่อมต่อ", "จอลูกค้า (จอ 2)", "เสียง", "การแจ้งเตือน"}},
      {"เมนูหน้าขาย", kTillFunctions},
  };
  EXPECT_EQ(homeGroups(entries), expected);
  // Without the promotions right this tile opens the coupons page. The cases that hold that right
  // expect "/admin/promotions" under the same title.
  const AdminHubEntry* promotions = entryTitled(entries, "โปรโมชั่น");
  ASSERT_TRUE(promotions);
  EXPECT_EQ(promotions->route, "/admin/settings/coupons");
  EXPECT_EQ(promotions->subtitle, "คูปองท้ายสลิป · เงื่อนไขส่วนลดครั้งหน้า");
}

TEST(AdminHubCatalogTest, AManagerWithEveryPermissionMissesOnlyTheOwnerTiles) {
  const auto manager = titlesOf(adminHubEntries(allStaffPermissions(), false, 0));
  const auto owner = titlesOf(adminHubEntries(allStaffPermissions(), true, 0));
  // 7 till functions plus 20 other tiles make 27 for an owner with no unread notifications.
  EXPECT_EQ(owner.size(), kTillFunctions.size() + 20);
  // Collects what the owner sees and the manager does not, in the owner's order. Both sides get
  // the same permissions, so the owner flag alone accounts for the difference.
  std::vector<QString> missing;
  for (const QString& title : owner) {
    if (std::find(manager.begin(), manager.end(), title) == manager.end()) missing.push_back(title);
  }
  EXPECT_EQ(missing, (std::vector<QString>{"ข้อมูลร้าน", "ตำแหน่งร้าน"}));
}

// Three permission sets are crossed with unread counts of 0, 1 and 12. With 0 the notification
// subtitle lists its topics; from 1 on it opens with the number.
TEST(AdminHubCatalogTest, SubtitlesFollowPromotionRightsAndTheUnreadCount) {
  struct Case {
    StaffPermissionSet permissions;
    int unread;
    // Empty stands for a tile that is not shown, as in the last case, where the settings
    // permission alone brings no promotions tile.
    std::optional<std::string> promotionRoute;
    QString promotionSubtitle;
    QString notificationSubtitle;
  };
  const QString quiet = "สต็อกใกล้หมด · ใกล้หมดอายุ · เพิ่มสินค้าใหม่ · กะ · ใบเสร็จ";
  const Case cases[] = {
      {{StaffPermission::promotions, StaffPermission::receiptCoupons, StaffPermission::settings},
       0,
       "/admin/promotions",
       "ลด % / บาท / ของแถม / ชุด / ขั้นบันได · คูปองท้ายสลิป",
       quiet},
      {{StaffPermission::promotions, StaffPermission::settings},
       1,
       "/admin/promotions",
       "ลด % / บาท / ของแถม / ชุด / ขั้นบันได",
       "ยังไม่อ่าน 1 รายการ · สต็อก · หมดอายุ · เพิ่มสินค้า"},
      {{StaffPermission::settings}, 12, std::nullopt, "", "ยังไม่อ่าน 12 รายการ · สต็อก · หมดอายุ · เพิ่มสินค้า"},
  };
  for (const Case& c : cases) {
    const auto entries = adminHubEntries(c.permissions, false, c.unread);
    const AdminHubEntry* promotions = entryTitled(entries, "โปรโมชั่น");
    EXPECT_EQ(promotions ? promotions->route : std::nullopt, c.promotionRoute);
    // The subtitle is compared only when the tile exists, so the empty text of the last case is a
    // filler.
    if (promotions) EXPECT_EQ(promotions->subtitle, c.promotionSubtitle);
    // Stops the test before the next line would dereference a null pointer.
    ASSERT_TRUE(entryTitled(entries, "การแจ้งเตือน"));
    EXPECT_EQ(entryTitled(entries, "การแจ้งเตือน")->subtitle, c.notificationSubtitle);
  }
}

// A search for "สต็อก" keeps one tile by its title and the notifications tile by its subtitle,
// which names stock when the unread count is 0. That is why the list is built with 0.
TEST(AdminHubCatalogTest, SearchMatchesTitleAndSubtitleInAnyCase) {
  const auto all = adminHubEntries(allStaffPermissions(), true, 0);
  struct Case {
    QString search;
    std::vector<QString> kept;
  };
  const Case cases[] = {
      {"สต็อก", {"สินค้าและสต็อก", "การแจ้งเตือน"}},
      {"line", {"ออเดอร์ออนไลน์", "ตั้งค่าออนไลน์ / LINE"}},
      {"  LiNe ", {"ออเดอร์ออนไลน์", "ตั้งค่าออนไลน์ / LINE"}},
      {"ไม่มีเมนูนี้", {}},
  };
  for (const Case& c : cases) {
    auto kept = titlesOf(filterAdminHubEntries(all, c.search));
    // Both sides are sorted, so these cases check which tiles are kept and not their order. The
    // expected list is copied first because the cases are const.
    std::sort(kept.begin(), kept.end());
    auto expected = c.kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected) << c.search.toStdString();
  }
  // A search of blanks alone counts as no search and keeps the full list, in line with "  LiNe "
  // matching like "line".
  EXPECT_EQ(filterAdminHubEntries(all, "   ").size(), all.size());
}

// A tile whose icon name the font lacks would show an empty box.
TEST(AdminHubCatalogTest, EveryTileAndGroupIconIsAGlyphOfTheIconFont) {
  // Qt needs its application object before fonts are used.
  testing::testApplication();
  // Without a loaded font the glyph checks below would fail for every name and hide the real
  // cause.
  ASSERT_TRUE(testing::materialIconsRawFont().isValid());
  std::vector<std::pair<QString, std::string>> icons;
  for (const AdminHubEntry& entry : adminHubEntries(allStaffPermissions(), true, 0))
    icons.emplace_back(entry.title, entry.icon);
  // Adds the tiles shown to someone with no permissions and one unread notification, in case that
  // state brings an icon the owner's list lacks. Repeated tiles are harmless, since each pair is
  // simply checked again.
  for (const AdminHubEntry& entry : adminHubEntries(StaffPermissionSet{}, false, 1))
    icons.emplace_back(entry.title, entry.icon);
  for (const AdminHubGroup& group : adminHubMenuGroups()) icons.emplace_back(group.title, group.icon);
  for (const auto& [title, name] : icons) {
    const std::optional<MaterialIcon> icon = MaterialIcon::find(name);
    // An unknown name yields an empty optional, so this has to stop the test before the icon is
    // dereferenced.
    ASSERT_TRUE(icon) << title.toStdString() << ": " << name;
    EXPECT_TRUE(testing::materialIconsFontHolds(*icon)) << title.toStdString() << ": " << name;
  }
  // 27 is the owner's tile count, 7 till functions plus 20, and guards against the loop passing
  // over a nearly empty list.
  EXPECT_GE(icons.size(), 27u) << "every tile of the owner, with the groups";
}

// A match has to end at a path separator: "/admin/products" covers "/admin/products/list" but not
// "/admin/products-x". A parent path does not select its child's row, and a row without a route is
// not selected.
TEST(AdminHubCatalogTest, MenuRowsAreSelectedOnTheirRouteAndBelowIt) {
  struct Case {
    std::optional<std::string> route;
    std::string path;
    bool selected;
  };
  const Case cases[] = {
      {"/admin/products", "/admin/products/list", true},
      {"/admin/reports", "/admin/reports/sales-tax", true},
      {"/admin/reports", "/admin/reports", true},
      {"/admin/products", "/admin/products-x", false},
      {"/admin/products", "/admin", false},
      {std::nullopt, "/admin", false},
  };
  for (const Case& c : cases) EXPECT_EQ(adminHubRouteSelected(c.route, c.path), c.selected) << c.path;
}

// The cases sit at the edges of the rules. The side menu appears at 1024x500 but not at 1023 wide
// or 499 high. The roomy header holds at 1280 with scale 1, yet is lost at 1920 with scale 1.5.
// The logo goes at width 359 once the scale is 1.3, while 1.2 still shows it.
TEST(AdminHubCatalogTest, LayoutThresholds) {
  struct Case {
    double width, height, scale;
    bool wide, sideMenu, roomy, logo;
  };
  const Case cases[] = {
      {1023, 800, 1, true, false, false, true},   {1024, 500, 1, true, true, false, true},
      {1280, 499, 1, true, false, true, true},    {1920, 1080, 1.5, true, true, false, true},
      {719, 800, 1, false, false, false, true},   {359, 800, 1.3, false, false, false, false},
      {359, 800, 1.2, false, false, false, true},
  };
  for (const Case& c : cases) {
    const AdminHubLayout layout = adminHubLayout(c.width, c.height, c.scale);
    EXPECT_EQ(layout.wide, c.wide) << c.width;
    EXPECT_EQ(layout.sideMenu, c.sideMenu) << c.width << "x" << c.height;
    EXPECT_EQ(layout.roomyHeader, c.roomy) << c.width << " " << c.scale;
    EXPECT_EQ(layout.logoShown, c.logo) << c.width << " " << c.scale;
  }
}

// With a minimum width the gaps of 10 count too: two columns need 240 + 10 + 240 = 490, three need
// 740. Four would fit in 1000 (990), but the result stays at 3, and 200 still gives 1. Without a
// minimum, the steps come at 600 and 960.
TEST(AdminHubTileGridTest, ColumnsFollowTheMinimumTileWidthOrTheResponsiveRule) {
  struct Case {
    double width;
    std::optional<double> minTileWidth;
    int columns;
  };
  const Case cases[] = {{489, 240, 1}, {490, 240, 2}, {740, 240, 3}, {1000, 240, 3}, {200, 240, 1},
                        {599, {}, 1},  {600, {}, 2},  {960, {}, 3},  {2000, {}, 3}};
  for (const Case& c : cases) EXPECT_EQ(adminHubGridColumns(c.width, c.minTileWidth), c.columns) << c.width;
}

TEST(AdminHubTileGridTest, FiveTilesInThreeColumnsKeepTheirWidthAndStretchToTheRow) {
  testing::testApplication();
  std::vector<QWidget*> tiles;
  // Only tile 1 gets a long subtitle, so the tiles of the first row would differ in height unless
  // the grid stretched them.
  for (int i = 0; i < 5; ++i) {
    tiles.push_back(
        new AdminHubTile("bar_chart", QString("เมนู %1").arg(i),
                         i == 1 ? "ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว ยาว" : "", {}));
  }
  AdminHubTileGrid grid(tiles, 3, 240);
  // Uses the grid's own height for this width, so the rows get no spare space that would upset the
  // positions checked below.
  grid.resize(760, grid.heightForWidth(760));
  grid.show();
  // Lets the pending show and layout events run; the geometry read below depends on them.
  QApplication::processEvents();
  EXPECT_EQ(grid.columns(), 3);
  const QRect first = tiles[0]->geometry();
  // Five tiles in three columns put tiles 3 and 4 in the second row. They must line up with the
  // columns above instead of sharing the whole width.
  EXPECT_EQ(tiles[3]->geometry().width(), first.width());
  EXPECT_EQ(tiles[4]->geometry().left(), tiles[1]->geometry().left());
  EXPECT_EQ(tiles[0]->height(), tiles[1]->height());  // stretched to the taller one
  // QRect::bottom() is the last pixel inside the rectangle, so 1 leads to the edge and 10 is the
  // gap between rows.
  EXPECT_EQ(tiles[3]->geometry().top(), first.bottom() + 1 + 10);
  EXPECT_EQ(grid.heightForWidth(760), tiles[3]->geometry().bottom() + 1);  // no space after the last row
  EXPECT_GE(first.height(), 88);
}

// Seven tiles make four rows of 2, 2, 2 and 1. Each row carries its gap of 10 as its own bottom
// margin, the last one included, unlike the grid above.
TEST(AdminHubTileGridTest, TwoColumnRowsOfSevenTiles) {
  testing::testApplication();
  std::vector<QWidget*> tiles;
  for (int i = 0; i < 7; ++i) tiles.push_back(new AdminHubTile("add", QString::number(i), "", {}));
  auto rows = adminHubTwoColumnRows(tiles);
  ASSERT_EQ(rows.size(), 4u);
  for (QWidget* row : rows) {
    EXPECT_EQ(row->layout()->contentsMargins().bottom(), 10);
  }
  EXPECT_EQ(rows.back()->findChildren<AdminHubTile*>().size(), 1);
  // The rows are deleted here by hand. Qt deletes a widget's children with it, so the tiles found
  // inside a row go too.
  for (QWidget* row : rows) delete row;
}

// Signs staff in by replacing the hub's session, always for the same shop, so cases differ by
// staff id, role and permissions only.
class SettingAccessRulesTest : public ::testing::Test {
 protected:
  void signIn(const std::string& staffId, StaffRole role, std::optional<StaffPermissionSet> permissions = {}) {
    world.hub.sessionProvider.set(StoreSession{.storeId = testing::SharePageWorld::kShop,
                                               .staffId = staffId,
                                               .staffName = "แก้ว",
                                               .staffRole = role,
                                               .permissions = permissions});
  }
  testing::SharePageWorld world;
};

// An earlier session may be passed along to be compared with the present one; nullopt skips that
// comparison. The owner passes with a matching session and fails with one of "st_2", and after
// sign-out even the session that was valid before is refused.
TEST_F(SettingAccessRulesTest, OwnerCheckComparesShopAndStaffAtTheCall) {
  signIn("st_1", StaffRole::owner);
  const auto opened = world.hub.sessionProvider.value();
  EXPECT_TRUE(isCurrentShopOwner(world.staffAccess(), std::nullopt));
  EXPECT_TRUE(isCurrentShopOwner(world.staffAccess(), opened));
  auto other = *opened;
  other.staffId = "st_2";
  EXPECT_FALSE(isCurrentShopOwner(world.staffAccess(), other));
  signIn("st_3", StaffRole::cashier);
  EXPECT_FALSE(isCurrentShopOwner(world.staffAccess(), std::nullopt));
  world.hub.sessionProvider.set(std::nullopt);
  EXPECT_FALSE(isCurrentShopOwner(world.staffAccess(), opened));
}

// Every call here returns false; what changes is the notice. A cashier is told the missing
// permission by its label, then that the setting is for the owner, and nothing once the page is
// hidden.
TEST_F(SettingAccessRulesTest, RefusalsTellWhyUnlessThePageIsGone) {
  auto* page = world.harness.mount(new QLabel("หน้า"));
  world.harness.settle();
  signIn("st_3", StaffRole::cashier);
  EXPECT_FALSE(allowStaffSetting(world.staffAccess(), page, StaffPermission::staff));
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), QString("ไม่มีสิทธิ์") + label(StaffPermission::staff));
  // Hides the first notice and moves virtual time on by a second, so the next text read can only
  // come from the next refusal.
  world.harness.notices().hideCurrentSnackBar();
  world.harness.advance(std::chrono::seconds(1));
  EXPECT_FALSE(allowShopOwnerSetting(world.staffAccess(), page, std::nullopt));
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "เจ้าของร้านเท่านั้นที่ตั้งค่าข้อมูลร้านและบัญชีได้");
  world.harness.notices().hideCurrentSnackBar();
  world.harness.advance(std::chrono::seconds(1));
  // The refusal itself stays when the page is hidden, but no notice may appear.
  page->hide();
  EXPECT_FALSE(allowShopOwnerSetting(world.staffAccess(), page, std::nullopt));
  world.harness.settle();
  EXPECT_EQ(world.noticeText(), "");
}

}  // namespace
}  // namespace tamberlo
