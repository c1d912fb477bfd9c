/*
 * Checks that a 1280x720 frame offset by 10,10 is kept where it fits and gives way to the whole
 * free area where it does not.
 */
#include "app/main_window_frame.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(MainWindowFrame, TakesTheFreeAreaWhenTheWantedFrameWouldRunOffIt) {
  const struct {
    QRect free;
    QRect want;
  } cases[] = {
      {{0, 0, 1920, 1080}, {10, 10, 1280, 720}}, {{0, 0, 1366, 768}, {10, 10, 1280, 720}},
      {{0, 0, 1280, 720}, {0, 0, 1280, 720}},  // 10 pixels would hang off
      {{0, 0, 1024, 600}, {0, 0, 1024, 600}},    {{0, 40, 1920, 1040}, {10, 50, 1280, 720}},  // below a top panel
  };
  // On 1366x768 the frame ends at 1290 and 730 and fits; on 1280x720 it would end at 1290. The
  // offset counts from the free area's corner, so a top of 40 gives 50.
  for (const auto& c : cases) {
    EXPECT_EQ(mainWindowFrame(c.free, {1280, 720}, {10, 10}), c.want) << c.free.width() << "x" << c.free.height();
  }
}

}  // namespace
}  // namespace tamberlo
