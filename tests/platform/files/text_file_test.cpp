#include "platform/files/text_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/files/file_system_error.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

TEST(TextFile, ReadsUtf8AndAnswersNothingForAMissingFile) {
  fs::path dir = fs::temp_directory_path() / ("tamberlo_text_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "thai.txt", std::ios::binary) << "ร้าน\n";
  std::ofstream(dir / "latin1.txt", std::ios::binary) << "caf\xe9";

  EXPECT_EQ(readUtf8File(dir / "thai.txt"), "ร้าน\n");
  EXPECT_EQ(readUtf8File(dir / "absent.txt"), std::nullopt);
  EXPECT_THROW(readUtf8File(dir / "latin1.txt"), FormatError);
  EXPECT_THROW(readUtf8File(dir / "folder"), FileSystemError);
  fs::remove_all(dir);
}

TEST(TextFile, Utf8Validation) {
  for (const char* good : {"", "abc", "ก", "€", "𝄞"}) EXPECT_TRUE(isValidUtf8(good)) << good;
  const char* bad[] = {"\x80", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe0\xb8", "\xff"};
  for (const char* text : bad) EXPECT_FALSE(isValidUtf8(text));
}

}  // namespace
}  // namespace tamberlo
