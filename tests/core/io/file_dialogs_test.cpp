/*
 * Runs the file helpers against scripted dialogs, whose queued answers stand for the user's
 * choices. A pick ends in the file's text, a null pointer when cancelled, or a StateError with a
 * message for the user. A save ends in the chosen name, or no value when cancelled.
 * checkPickedBytes is tested by itself, since it decides which bytes a request accepts.
 */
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
  const PickedFile read = ScriptedFileDialogs::file("members.csv", thaiCsv);
  // Answers are used up in the order they are queued, so the first pick reads the file and the
  // second is cancelled.
  dialogs.answerPick(read);
  dialogs.answerPick(ScriptedFileDialogs::Cancel{});
  auto picked = pickTextFile(dialogs);
  ASSERT_TRUE(picked.isDone());
  ASSERT_TRUE(picked.get());
  EXPECT_EQ(*picked.get(), thaiCsv) << "the byte-order mark stays for the readers to strip";
  // Compares pointers, not contents: a large file must not be held in memory twice.
  EXPECT_EQ(picked.get().get(), read.bytes.get()) << "the bytes the reader read, not a copy of them";
  auto cancelled = pickTextFile(dialogs);
  ASSERT_TRUE(cancelled.isDone());
  // Cancelling is a finished future with a null pointer, so callers must test the pointer before
  // reading the text.
  EXPECT_EQ(cancelled.get(), nullptr);
  ASSERT_EQ(dialogs.pickRequests().size(), 2u);
  EXPECT_EQ(dialogs.pickRequests()[0].patterns, (std::vector<std::string>{"*.csv", "*.txt"}));
  EXPECT_TRUE(dialogs.pickRequests()[0].utf8Text) << "the reader checks the text, off the loop";
}

TEST(FileDialogsTest, AFileThatIsNotUtf8FailsWithAThaiMessage) {
  ScriptedFileDialogs dialogs;
  // "ชื่อ" in the old Thai code page (TIS-620), as some spreadsheets save it.
  dialogs.answerPick(ScriptedFileDialogs::file("old.csv", "\xA1\xCA\xE8\xCD,0812345678"));
  dialogs.answerPick(ScriptedFileDialogs::Failure{"อ่านไฟล์ไม่สำเร็จ"});
  // The first failure arises from the bytes, the second is reported by the dialog. Both must reach
  // the caller as a StateError.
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

// What a reader refuses: only a request for text asks for UTF-8, and then
// a stray byte, an overlong form or a cut-off character anywhere fails it.
TEST(FileDialogsTest, AReaderRefusesOnlyBytesATextRequestCannotTake) {
  struct Case {
    const char* what;
    bool utf8Text;
    std::string bytes;
    bool refused;
  };
  const std::string thai = "\xEF\xBB\xBFชื่อ,0812345678\r\n";
  // The bad bytes follow valid Thai text, so checking just the start of a file would miss them. C0
  // AF spells a slash in two bytes where one is required, and E0 B8 lacks the third byte of a Thai
  // letter. The picture's length is given because its last byte is zero.
  const std::vector<Case> cases = {
      {"Thai text", true, thai, false},
      {"empty file", true, "", false},
      {"old Thai code page", true, "\xA1\xCA\xE8\xCD", true},
      {"overlong slash", true, thai + "\xC0\xAF", true},
      {"character cut at the end", true, thai + "\xE0\xB8", true},
      {"a picture", false, std::string("\x89PNG\r\n\x1A\n\xFF\0", 10), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FilePickRequest request{.utf8Text = c.utf8Text};
    if (c.refused) {
      EXPECT_THROW(checkPickedBytes(request, c.bytes), StateError);
    } else {
      EXPECT_NO_THROW(checkPickedBytes(request, c.bytes));
    }
  }
}

TEST(FileDialogsTest, DownloadsSaveTheBytesUnderTheSuggestedName) {
  ScriptedFileDialogs dialogs;
  // The literal is split after the byte-order mark because "a" is a hex digit and would otherwise
  // be read as part of the \xBF escape.
  auto csv = downloadTextFile(dialogs, "products.csv",
                              "\xEF\xBB\xBF"
                              "a,b");
  auto image = downloadMemberImage(dialogs, Bytes{0x89, 'P', 'N', 'G', 0}, "member.png");
  dialogs.answerSave(ScriptedFileDialogs::Cancel{});
  auto cancelled = downloadTextFile(dialogs, "x.csv", "x");
  EXPECT_EQ(csv.get(), "products.csv");
  EXPECT_EQ(image.get(), "member.png");
  EXPECT_EQ(cancelled.get(), std::nullopt);
  // The cancelled save leaves nothing behind, so two files remain from three requests.
  ASSERT_EQ(dialogs.written().size(), 2u);
  EXPECT_EQ(dialogs.written()[0].bytes,
            "\xEF\xBB\xBF"
            "a,b");
  // The length of 5 keeps the closing zero byte, which a plain literal would drop from the
  // comparison.
  EXPECT_EQ(dialogs.written()[1].bytes, std::string("\x89PNG\0", 5));
}

}  // namespace
}  // namespace tamberlo
