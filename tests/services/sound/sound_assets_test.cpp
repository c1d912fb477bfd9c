/*
 * Opens each built-in clip's file in the source tree and checks that it starts as a wave file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "domain/models/sounds/pos_sound_clip.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

TEST(SoundAssetsTest, EveryBuiltInClipShipsAsAWaveFile) {
  for (const auto& clip : PosSoundClip::all()) {
    std::ifstream file((testing::sourceDir().toStdString() + "/" + clip.asset), std::ios::binary);
    ASSERT_TRUE(file) << clip.asset;
    // Bytes 4 to 7 hold the size and are not checked. Zero filling makes a truncated file fail the
    // comparisons.
    char header[12] = {};
    file.read(header, sizeof header);
    EXPECT_EQ(std::string(header, 4), "RIFF") << clip.asset;
    EXPECT_EQ(std::string(header + 8, 4), "WAVE") << clip.asset;
  }
}

}  // namespace
}  // namespace tamberlo
