// Every program of ours allocates through jemalloc, the blocks of the
// standard library and of Qt alike; only a sanitized build keeps the
// sanitizer's own allocator.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <string>

// Weak, so that a build without jemalloc still links and says so.
extern "C" int mallctl(const char* name, void* oldp, std::size_t* oldlenp, void* newp, std::size_t newlen)
    __attribute__((weak));
extern "C" void __asan_init() __attribute__((weak));  // NOLINT(readability-identifier-naming): the runtime's name

namespace tamberlo {
namespace {

// The sanitizer's runtime is in the program whenever it links it, also where
// this file is compiled plainly over sanitized libraries.
bool sanitizedBuild() { return __asan_init != nullptr; }

bool ownedByJemalloc(const void* block) {
  unsigned arena = 0;
  std::size_t size = sizeof(arena);
  return mallctl("arenas.lookup", &arena, &size, &block, sizeof(block)) == 0;
}

TEST(Allocator, EveryBlockOfTheProcessComesFromJemalloc) {
  if (sanitizedBuild()) GTEST_SKIP() << "the sanitizer brings its own allocator";
  ASSERT_NE(mallctl, nullptr) << "the program is not linked with jemalloc";

  const char* version = nullptr;
  std::size_t size = sizeof(version);
  ASSERT_EQ(mallctl("version", &version, &size, nullptr, 0), 0);
  EXPECT_EQ(std::string(version).substr(0, 2), "5.");

  bool purgedInTheBackground = false;
  size = sizeof(purgedInTheBackground);
  ASSERT_EQ(mallctl("opt.background_thread", &purgedInTheBackground, &size, nullptr, 0), 0);
  EXPECT_TRUE(purgedInTheBackground);

  const auto small = std::make_unique<int>(7);
  const std::string large(1 << 20, 'x');
  const QByteArray fromQt(4096, 'q');
  EXPECT_TRUE(ownedByJemalloc(small.get()));
  EXPECT_TRUE(ownedByJemalloc(large.data()));
  EXPECT_TRUE(ownedByJemalloc(fromQt.constData()));
}

}  // namespace
}  // namespace tamberlo
