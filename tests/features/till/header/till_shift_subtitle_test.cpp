#include "features/till/header/till_shift_subtitle.hpp"

#include <gtest/gtest.h>

#include "platform/async/background_work.hpp"
#include "tests/features/till/till_page_world.hpp"
#include "ui/controls/till_painted_button.hpp"

namespace tamberlo::testing {
namespace {

// The desktop header and rail of a mounted till while shifts open and close
// through the store, with no rebuild of the page in between.
class TillShiftSubtitleTest : public ::testing::Test {
 protected:
  void settle() {
    for (int i = 0; i < 4; ++i) {
      world.harness.settle();
      world.cloud.loop.runUntilIdle();
      // The store writes its list on a worker.
      waitForBackgroundWork(&world.cloud.loop);
    }
    world.harness.settle();
  }
  ShiftStore& shifts() { return world.hub.shiftStoreProvider(); }
  CashShift open(const std::string& shop) {
    auto opened = shifts().openShift(world.clock.now(), "st_1", "แก้ว", shop, 500);
    settle();
    return opened.get();
  }
  void close(const CashShift& shift) {
    auto closed = shifts().closeShift(shift.id, 500, "", "st_1", "แก้ว", {});
    settle();
  }
  QString subtitle() { return world.page->findChild<TillShiftSubtitle*>("sale_header_version")->text(); }
  QString railShift() { return world.page->findChild<TillPaintedButton*>("till_menu_shift")->label(); }

  TillPageWorld world{{1280, 800}};
};

TEST_F(TillShiftSubtitleTest, TheHeaderAndTheRailFollowOpeningAndClosing) {
  // A shift this till opened for another shop on the device counts too.
  const std::string shops[] = {TillPageWorld::kShop, "0899998888"};
  world.mount();
  settle();
  auto* header = world.page->findChild<TillShiftSubtitle*>("sale_header_version");
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(subtitle().startsWith("จุดขาย · ยังไม่เปิดกะ · ")) << subtitle().toStdString();
  EXPECT_EQ(railShift(), "เปิดกะ");
  for (const std::string& shop : shops) {
    const CashShift shift = open(shop);
    EXPECT_TRUE(subtitle().startsWith("จุดขาย · กะเปิดอยู่ · ")) << shop;
    EXPECT_EQ(railShift(), "ปิดกะ") << shop;
    close(shift);
    EXPECT_TRUE(subtitle().startsWith("จุดขาย · ยังไม่เปิดกะ · ")) << shop;
    EXPECT_EQ(railShift(), "เปิดกะ") << shop;
  }
  // The same header, told in place.
  EXPECT_EQ(world.page->findChild<TillShiftSubtitle*>("sale_header_version"), header);
}

}  // namespace
}  // namespace tamberlo::testing
