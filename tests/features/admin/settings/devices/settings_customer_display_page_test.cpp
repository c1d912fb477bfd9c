/*
 * Drives the page for the customer display pictures through picking, reordering, removing and
 * saving. A test seeds the shop settings with hold(), mounts the page with open(), and then acts
 * on its buttons or methods. Picks go through a forwarding picker to a scripted one owned by the
 * fixture, and saves go to a lambda that records them and writes the settings back only when told
 * to succeed. The page's own list and the stored list can therefore differ, and many checks
 * compare the two. The last suite renders the page at a phone and a desktop size.
 */
#include "features/admin/settings/devices/settings_customer_display_page.hpp"
#include "app/hub_page_parts.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "services/media/image_picker.hpp"
#include "services/media/product_image_codec.hpp"
#include "tests/support/share_page_world.hpp"
#include "ui/notices/demo_feature_notice.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

// Encodes a plain picture in memory, so the tests need no image files. The buffer writes into
// data, which is then copied into the byte container that the page and the settings use.
ImageBytes pngOf(QColor color, QSize size = {320, 180}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return ImageBytes(data.begin(), data.end());
}

// Answers each several-image pick with the next script; records the asks.
class DisplayPicturePicker : public ImagePicker {
 public:
  std::vector<PickedImageFile> multiAnswer;
  // Makes the several-image pick fail with a StateError, after its limit has been recorded, so a
  // test can still see that it was tried.
  bool multiFails = false;
  std::optional<ImageBytes> singleAnswer;
  // Holds one entry per several-image ask, so its size tells how often that picker was opened and
  // its values how many pictures were requested.
  std::vector<int> multiLimits;
  int singleAsks = 0;
  ImagePickRequest lastRequest;

  Future<std::optional<ImageBytes>> pickImage(ImageSource, const ImagePickRequest& request) override {
    ++singleAsks;
    lastRequest = request;
    // The future is already complete when returned. An unset singleAnswer gives an empty optional
    // rather than a failure.
    return Future<std::optional<ImageBytes>>::value(singleAnswer);
  }
  Future<std::vector<PickedImageFile>> pickMultiImage(const ImagePickRequest& request, int limit) override {
    multiLimits.push_back(limit);
    lastRequest = request;
    if (multiFails) return Future<std::vector<PickedImageFile>>::failed(StateError("no multi pick"));
    // The whole script is returned whatever the limit, so a test can hand the page more files than
    // it asked for.
    return Future<std::vector<PickedImageFile>>::value(multiAnswer);
  }
};

// Hands the page a picker that forwards to the fixture's.
class ForwardingPicker : public ImagePicker {
 public:
  // Holds a reference because makePicker must give away a unique_ptr, while the script and the
  // records have to stay readable in the fixture after the page has dropped its picker.
  explicit ForwardingPicker(DisplayPicturePicker& to) : to_(to) {}
  Future<std::optional<ImageBytes>> pickImage(ImageSource s, const ImagePickRequest& r) override {
    return to_.pickImage(s, r);
  }
  Future<std::vector<PickedImageFile>> pickMultiImage(const ImagePickRequest& r, int limit) override {
    return to_.pickMultiImage(r, limit);
  }

 private:
  DisplayPicturePicker& to_;
};

// Signs in and grants the customerDisplay right before the test body runs; a test that needs
// another shop or no right changes that itself. The size is a constructor argument so that the
// parameterized suite can pass its own.
class SettingsCustomerDisplayPageTest : public ::testing::Test {
 protected:
  explicit SettingsCustomerDisplayPageTest(QSize size = {1280, 720}) : world(size) {
    world.signIn();
    world.hub.staffPermissionsProvider().set({StaffPermission::customerDisplay});
  }
  // Replaces the stored pictures with count new ones. Call it before open(), as the tests do, so
  // that the page starts from them.
  void hold(int count) {
    ShopSettings settings = world.hub.shopSettingsProvider.value();
    settings.customerDisplayImages.clear();
    // Hues lie 50 apart (0, 50, 100 and so on), so the pictures differ in their bytes and a
    // comparison can tell which one moved.
    for (int i = 0; i < count; ++i) settings.customerDisplayImages.push_back(pngOf(QColor::fromHsv(i * 50, 200, 200)));
    world.hub.shopSettingsProvider.set(settings);
  }
  SettingsCustomerDisplayPage* open() {
    page = world.harness.mount(
        new SettingsCustomerDisplayPage({.shared = world.hub,
                                         .checks = settingChecksOver(world.hub),
                                         .makePicker = [this](QWidget*) -> std::unique_ptr<ImagePicker> {
                                           return std::make_unique<ForwardingPicker>(picker);
                                         },
                                         .codec = codec,
                                         .persistShopSettings =
                                             [this](ShopSettings next) {
                                               // Recorded before the answer is looked at, so
                                               // refused saves count in persisted too.
                                               persisted.push_back(next);
                                               // Writing the provider stands in for the real store.
                                               // With saveAnswer false it keeps the old pictures,
                                               // as after a failed save.
                                               if (saveAnswer) world.hub.shopSettingsProvider.set(next);
                                               return Future<bool>::value(saveAnswer);
                                             },
                                         .leave = [] {}}));
    world.harness.settle();
    return page;
  }
  // Reading and compressing may finish later than the call, so the loop runs until the future is
  // done and then lets the widgets settle.
  void pickAndWait() {
    auto picking = page->pickMore();
    world.runUntil([&] { return picking.isDone(); });
    world.harness.settle();
  }
  QString notice() { return world.noticeText(); }
  PickedImageFile file(const char* path, std::optional<ImageBytes> bytes) { return {.path = path, .bytes = bytes}; }

  // Must stay above codec, whose initializer takes the scheduler from world.harness; members are
  // built in the order they are declared.
  SharePageWorld world;
  ProductImageCodec codec{world.harness.scheduler()};
  DisplayPicturePicker picker;
  std::vector<ShopSettings> persisted;
  bool saveAnswer = true;
  SettingsCustomerDisplayPage* page = nullptr;
};

// Four held of six leaves two places, so the page asks for 2. Five files come back all the same,
// and the page has to drop three of them to end at six.
TEST_F(SettingsCustomerDisplayPageTest, FourHeldAndFivePickedGiveSixCompressed) {
  hold(4);
  open();
  // At 2400x1350 the picture exceeds both the 1920x1080 asked of the picker and the 1280 limit
  // checked below. The scripted picker does not resize, so the page's own compression is what gets
  // tested.
  for (int i = 0; i < 5; ++i) picker.multiAnswer.push_back(file("/pics/p.png", pngOf(Qt::blue, {2400, 1350})));
  pickAndWait();
  EXPECT_EQ(picker.multiLimits, std::vector<int>{2});
  EXPECT_EQ(picker.lastRequest.maxWidth, 1920);
  EXPECT_EQ(picker.lastRequest.maxHeight, 1080);
  EXPECT_EQ(picker.lastRequest.quality, 78);
  ASSERT_EQ(page->images().size(), 6u);
  // Index 5 is the second of the two added pictures; indexes 0 to 3 are the seeded ones.
  const ImageBytes& added = page->images()[5];
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(added.data(), int(added.size()), "JPEG")) << "stored as JPEG";
  EXPECT_LE(std::max(decoded.width(), decoded.height()), 1280);
  EXPECT_LE(added.size(), 81920u);
  EXPECT_FALSE(page->findChild<QWidget*>("display_add_tile"));
  EXPECT_FALSE(page->findChild<QPushButton*>("display_add")->isEnabled());
  EXPECT_EQ(page->findChild<QPushButton*>("display_add")->text(), "เพิ่มรูป (6/6)");
  // Object names count from 0 and the badge from 1, so display_badge_2 reads 3/6.
  EXPECT_EQ(page->findChild<QLabel*>("display_badge_2")->text(), "3/6");
  // With no place left the pick ends in a notice, and multiLimits still has its one entry from the
  // first round.
  pickAndWait();
  EXPECT_EQ(notice(), "เพิ่มได้สูงสุด 6 รูป");
  EXPECT_EQ(picker.multiLimits.size(), 1u) << "no picker at six";
}

TEST_F(SettingsCustomerDisplayPageTest, TheLastPlaceAsksForOneAndAFailedSeveralPickFallsBackToOne) {
  const struct {
    int held;
    bool multiFails;
    std::vector<int> multiLimits;
  } cases[] = {{5, false, {}}, {2, true, {4}}};
  for (const auto& c : cases) {
    // Clears the records of the previous case. Assigning in place keeps the object that
    // ForwardingPicker refers to.
    picker = DisplayPicturePicker{};
    picker.multiFails = c.multiFails;
    picker.singleAnswer = pngOf(Qt::green);
    hold(c.held);
    open();
    pickAndWait();
    EXPECT_EQ(picker.multiLimits, c.multiLimits) << c.held;
    EXPECT_EQ(picker.singleAsks, 1) << c.held;
    EXPECT_EQ(int(page->images().size()), c.held + 1) << c.held;
    // Takes the page off the navigator so that the next case mounts its own on a clean stack.
    world.harness.navigator().remove(world.harness.navigator().top());
    world.harness.settle();
  }
}

TEST_F(SettingsCustomerDisplayPageTest, ABadFileIsSkippedWithItsNameAndTheRestKept) {
  const struct {
    const char* path;
    const char* shown;
  } cases[] = {
      {"C:\\Users\\shop\\menu.pdf", "menu.pdf"}, {"/home/shop/notes.txt", "notes.txt"}, {"plain.doc", "plain.doc"}};
  // Both separators are cut, whatever system the test runs on, and a bare name passes through
  // unchanged.
  for (const auto& c : cases) EXPECT_EQ(SettingsCustomerDisplayPage::fileName(c.path), c.shown) << c.path;

  open();
  // Five bytes of text that no image decoder accepts: the file can be read but not decoded.
  const ImageBytes text{'h', 'e', 'l', 'l', 'o'};
  picker.multiAnswer = {file("/home/shop/notes.txt", text), file("/home/shop/good.png", pngOf(Qt::red))};
  pickAndWait();
  EXPECT_EQ(page->images().size(), 1u) << "the good one is kept";
  EXPECT_EQ(notice(), "อ่านรูป \"notes.txt\" ไม่ได้");
  // Here the bytes are missing altogether, and the user gets the same notice as for a file that
  // cannot be decoded.
  picker.multiAnswer = {file("D:\\pics\\gone.png", std::nullopt)};
  pickAndWait();
  EXPECT_EQ(page->images().size(), 1u);
  EXPECT_EQ(notice(), "อ่านรูป \"gone.png\" ไม่ได้");
}

TEST_F(SettingsCustomerDisplayPageTest, ThumbnailsMoveAndRemoveAndAnEmptySaveClearsThePictures) {
  hold(3);
  // A copy, not a reference, so that the later comparisons have a fixed order to refer to.
  const auto original = world.hub.shopSettingsProvider.value().customerDisplayImages;
  open();
  // The first picture has no left button and the last no right one, so the buttons cannot ask for
  // a move off the end.
  EXPECT_FALSE(page->findChild<QToolButton*>("display_left_0"));
  EXPECT_TRUE(page->findChild<QToolButton*>("display_right_0"));
  EXPECT_TRUE(page->findChild<QToolButton*>("display_left_2"));
  EXPECT_FALSE(page->findChild<QToolButton*>("display_right_2"));
  page->findChild<QToolButton*>("display_right_0")->click();
  world.harness.settle();
  EXPECT_EQ(page->images(), (std::vector<ShopSettings::Bytes>{original[1], original[0], original[2]}));
  // The valid indexes are 0 to 2. Calling move() directly reaches the bounds check, which no
  // button can.
  page->move(0, 3);
  EXPECT_EQ(page->images()[0], original[1]) << "outside the list nothing moves";
  // The list is now original 1, 0, 2, so removing index 1 drops original[0].
  page->findChild<QToolButton*>("display_remove_1")->click();
  world.harness.settle();
  EXPECT_EQ(page->images(), (std::vector<ShopSettings::Bytes>{original[1], original[2]}));
  EXPECT_EQ(world.hub.shopSettingsProvider.value().customerDisplayImages, original) << "only a save stores";
  page->removeAt(0);
  world.harness.settle();
  EXPECT_FALSE(page->findChild<QToolButton*>("display_left_0"));
  EXPECT_FALSE(page->findChild<QToolButton*>("display_right_0")) << "a single picture has neither";
  page->removeAt(0);
  world.harness.settle();
  EXPECT_EQ(page->findChild<QStackedWidget*>()->currentIndex(), 0) << "the empty preview";
  // An empty list is a valid save: it is persisted and has its own notice, which says that the
  // display returns to the shop logo.
  page->save();
  world.harness.settle();
  ASSERT_EQ(persisted.size(), 1u);
  EXPECT_TRUE(persisted.back().customerDisplayImages.empty());
  EXPECT_EQ(notice(), "ลบรูปจอ 2 แล้ว — จอลูกค้าจะกลับไปแสดงโลโก้ร้าน");
}

TEST_F(SettingsCustomerDisplayPageTest, SaveNoticesAndTheRightToSave) {
  hold(2);
  open();
  page->save();
  world.harness.settle();
  EXPECT_EQ(notice(), "บันทึก 2 รูปแล้ว — จอลูกค้าจะสลับรูปตอนรอซื้อ");
  world.harness.advance(5000ms);
  saveAnswer = false;
  page->removeAt(0);
  page->save();
  world.harness.settle();
  EXPECT_EQ(notice(), "บันทึกไม่สำเร็จ — ลองลดจำนวนรูปหรือเลือกรูปที่เล็กลง");
  // A refused save must not cost the user the edit: the page keeps one picture while the settings
  // still hold two.
  EXPECT_EQ(page->images().size(), 1u) << "the page keeps its list";
  EXPECT_EQ(world.hub.shopSettingsProvider.value().customerDisplayImages.size(), 2u);
  world.harness.advance(5000ms);
  // The right is withdrawn while the page is open, so it has to be checked at save time and not
  // only on opening.
  world.hub.staffPermissionsProvider().set({});
  page->save();
  world.harness.settle();
  // The two entries are the successful save and the refused one; the third call never reached
  // persistShopSettings.
  EXPECT_EQ(persisted.size(), 2u) << "no save without the right";
}

// The demo shop's fixed profile clears the pictures on every save, so the
// page offers nothing that would be announced as saved and then dropped.
TEST_F(SettingsCustomerDisplayPageTest, TheDemoShopIsToldThePicturesAreForARealShop) {
  // Replaces the fixture's sign-in, and must come before open() so that the page is built for the
  // demo shop.
  world.signIn(std::string(DemoShop::kShopCode));
  open();
  auto* demoNotice = world.harness.window().findChild<DemoFeatureNotice*>();
  ASSERT_TRUE(demoNotice);
  EXPECT_TRUE(demoNotice->isVisible());
  for (const char* offer : {"display_empty", "display_add", "display_add_tile", "display_save"}) {
    EXPECT_FALSE(world.visible<QWidget>(offer)) << offer;
  }
  // The buttons are hidden, so the methods are called directly to show that they refuse by
  // themselves. The picker has a good picture ready, so an empty list cannot be blamed on the
  // script.
  picker.multiAnswer.push_back(file("/pics/p.png", pngOf(Qt::blue)));
  pickAndWait();
  page->save();
  world.harness.settle();
  EXPECT_TRUE(page->images().empty());
  EXPECT_TRUE(persisted.empty());
  EXPECT_EQ(notice(), "");
}

class SettingsCustomerDisplayPageScreens : public SettingsCustomerDisplayPageTest,
                                           public ::testing::WithParamInterface<QSize> {
 protected:
  SettingsCustomerDisplayPageScreens() : SettingsCustomerDisplayPageTest(GetParam()) {}
};

TEST_P(SettingsCustomerDisplayPageScreens, Renders) {
  const QString size = QString("%1x%2").arg(GetParam().width()).arg(GetParam().height());
  open();
  world.harness.savePng("customer_display_pictures_empty_" + size);
  // The first page is removed before the second is mounted, so the second picture shows the filled
  // page alone.
  world.harness.navigator().remove(world.harness.navigator().top());
  hold(3);
  open();
  world.harness.savePng("customer_display_pictures_" + size);
  // Three pictures have indexes 0 to 2, so thumb 2 proves that the whole list was laid out.
  EXPECT_TRUE(page->findChild<QWidget*>("display_thumb_2"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsCustomerDisplayPageScreens,
                         ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo::testing
