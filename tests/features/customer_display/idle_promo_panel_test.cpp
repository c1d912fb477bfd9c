/*
 * Mounts the idle picture panel on virtual time and follows its place through the counter label.
 * mount() has to run first, because it sets the panel that counter() reads. A new list of the same
 * length keeps the place, while another length starts again at the first picture.
 */
#include "features/customer_display/idle_promo_panel.hpp"

#include <gtest/gtest.h>

#include "tests/features/customer_display/display_fixture.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::DisplayFixture;
using testing::pngOf;

// Hues step by 60, so the first six pictures differ from each other.
std::vector<Bytes> pictures(int count) {
  std::vector<Bytes> list;
  for (int i = 0; i < count; ++i) list.push_back(pngOf(QColor::fromHsv(i * 60, 200, 200)));
  return list;
}

class IdlePromoPanelTest : public ::testing::Test {
 protected:
  IdlePromoPanel* mount(int count) {
    panel = display.harness.mount(new IdlePromoPanel(display.harness.scheduler(), pictures(count)));
    display.harness.settle();
    return panel;
  }
  // A hidden counter reads as empty text whatever its label holds.
  QString counter() const { return panel->counter()->isVisibleTo(panel) ? panel->counter()->text() : ""; }

  DisplayFixture display;
  IdlePromoPanel* panel = nullptr;
};

TEST_F(IdlePromoPanelTest, OnePictureHasNoCounterAndNoTimer) {
  mount(1);
  EXPECT_EQ(counter(), "");
  EXPECT_FALSE(panel->hasTimer());
  display.harness.advance(10s);
  EXPECT_EQ(panel->position(), 0);
}

TEST_F(IdlePromoPanelTest, CountsRoundEveryFiveSeconds) {
  mount(3);
  QStringList seen{counter()};
  for (int i = 0; i < 3; ++i) {
    // Stopping 1 ms short of five seconds pins the change to the exact tick, not merely to
    // somewhere before it.
    display.harness.advance(4999ms);
    EXPECT_EQ(counter(), seen.back());
    display.harness.advance(1ms);
    seen << counter();
  }
  EXPECT_EQ(seen, (QStringList{"1/3", "2/3", "3/3", "1/3"}));
}

TEST_F(IdlePromoPanelTest, StartsAgainForAListOfAnotherLength) {
  mount(3);
  display.harness.advance(5s);
  // Three seconds of the second interval are already used up. If setPictures left the old timer
  // running, 2/4 would show after two more seconds, not five.
  display.harness.advance(3s);
  panel->setPictures(pictures(4));
  EXPECT_EQ(counter(), "1/4");
  display.harness.advance(4999ms);
  EXPECT_EQ(counter(), "1/4");
  display.harness.advance(1ms);
  EXPECT_EQ(counter(), "2/4");
}

TEST_F(IdlePromoPanelTest, KeepsThePlaceForAListOfTheSameLength) {
  mount(3);
  display.harness.advance(5s);
  auto swapped = pictures(3);
  // The content changes but the length stays 3, and length decides whether the place is kept.
  swapped[2] = pngOf(Qt::black);
  panel->setPictures(swapped);
  EXPECT_EQ(counter(), "2/3");
  display.harness.advance(5s);
  EXPECT_EQ(counter(), "3/3");
}

TEST_F(IdlePromoPanelTest, StopsWhenLeavingTheScreen) {
  mount(2);
  panel->hide();
  EXPECT_FALSE(panel->hasTimer());
}

}  // namespace
}  // namespace tamberlo
