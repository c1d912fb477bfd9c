#include "core/io/file_dialogs.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "tests/support/scripted_file_dialogs.hpp"

namespace tamberlo {
namespace {

using testing::ScriptedFileDialogs;

TEST(FileDialogsTest, PickTextFileAnswersTheTextByteForByteOrNone) {
  ScriptedFileDialogs dialogs;
  const std::string thaiCsv = "\xEF\xBB\xBFชื่อ,เบอร์โทร\r\nสมชาย,0812345678";
  dialogs.answerPick(PickedFile{"members.csv", thaiCsv});
  dialogs.answerPick(ScriptedFileDialogs::Cancel{});
  auto picked = pickTextFile(dialogs);
  ASSERT_TRUE(picked.isDone());
  ASSERT_TRUE(picked.get());
  EXPECT_EQ(*picked.get(), thaiCsv) << "the byte-order mark stays for the readers to strip";
  auto cancelled = pickTextFile(dialogs);
  ASSERT_TRUE(cancelled.isDone());
  EXPECT_EQ(cancelled.get(), nullptr);
  ASSERT_EQ(dialogs.pickRequests().size(), 2u);
  EXPECT_EQ(dialogs.pickRequests()[0].patterns, (std::vector<std::string>{"*.csv", "*.txt"}));
}

TEST(FileDialogsTest, AFileThatIsNotUtf8FailsWithAThaiMessage) {
  ScriptedFileDialogs dialogs;
  // "ชื่อ" in the old Thai code page (TIS-620), as some spreadsheets save it.
  dialogs.answerPick(PickedFile{"old.csv", "\xA1\xCA\xE8\xCD,0812345678"});
  dialogs.answerPick(ScriptedFileDialogs::Failure{"อ่านไฟล์ไม่สำเร็จ"});
  for (const char* message : {kPickedFileNotUtf8, "อ่านไฟล์ไม่สำเร็จ"}) {
    auto picked = pickTextFile(dialogs);
    ASSERT_TRUE(picked.hasError());
    try {
      picked.get();
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

TEST(FileDialogsTest, DownloadsSaveTheBytesUnderTheSuggestedName) {
  ScriptedFileDialogs dialogs;
  auto csv = downloadTextFile(dialogs, "products.csv",
                              "\xEF\xBB\xBF"
                              "a,b");
  auto image = downloadMemberImage(dialogs, Bytes{0x89, 'P', 'N', 'G', 0}, "member.png");
  dialogs.answerSave(ScriptedFileDialogs::Cancel{});
  auto cancelled = downloadTextFile(dialogs, "x.csv", "x");
  EXPECT_EQ(csv.get(), "products.csv");
  EXPECT_EQ(image.get(), "member.png");
  EXPECT_EQ(cancelled.get(), std::nullopt);
  ASSERT_EQ(dialogs.written().size(), 2u);
  EXPECT_EQ(dialogs.written()[0].bytes,
            "\xEF\xBB\xBF"
            "a,b");
  EXPECT_EQ(dialogs.written()[1].bytes, std::string("\x89PNG\0", 5));
}

}  // namespace
}  // namespace tamberlo
