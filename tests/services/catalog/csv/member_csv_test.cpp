/*
 * Checks how member lists are read from and written to CSV. The lenient parse() keeps what it can
 * and turns unreadable points into 0, while parseChecked() returns either all rows or a list of
 * problems by line and no rows. Export and reading are tested as a pair, so that guarded and
 * quoted cells come back unchanged, and the off-loop variant is compared with parse() on a large
 * text.
 */
#include "services/catalog/csv/member_csv.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"

#include <string>
#include <vector>

namespace tamberlo {
namespace {

Member csvMember(std::optional<std::string> name, std::string phone, int64_t points) {
  Member member;
  // The id has to be built before phone is moved from below.
  member.id = "m_" + phone;
  member.storeId = "0812345678";
  member.name = std::move(name);
  member.phone = std::move(phone);
  member.points = points;
  return member;
}

TEST(MemberCsvTest, DecodesCellsWithQuotesAnywhere) {
  struct Case {
    std::string line;
    std::vector<std::string> cells;
  };
  // A quote switches quoting on or off wherever it stands, so a"b"c loses its quotes. Inside
  // quotes a doubled quote gives one, an open quote runs to the end, and spaces and a trailing
  // carriage return are kept.
  const std::vector<Case> cases = {
      {"a\"b\"c", {"abc"}},
      {" a , b ", {" a ", " b "}},
      {"\"x, y\",\"say \"\"hi\"\"\",", {"x, y", "say \"hi\"", ""}},
      {"\"open, to the end", {"open, to the end"}},
      {"a\r", {"a\r"}},
      {"", {""}},
      {",,", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(MemberCsv::decodeRow(c.line), c.cells) << c.line;
}

TEST(MemberCsvTest, ParsesThePartsCases) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<MemberCsvRow> rows;
  };
  // The seven-digit line is dropped as no phone number. In the quoted line break case the text is
  // cut into lines first, so the second line's quote opens late and swallows the comma before the
  // phone, and neither line gives a member.
  const std::vector<Case> cases = {
      {"byte-order mark and CRLF",
       "\xEF\xBB\xBFชื่อ,เบอร์โทร,แต้ม\r\nสมชาย,0812345678,5\r\n",
       {{"สมชาย", "0812345678", 5}}},
      {"phone with hyphens and spaces", "มาลี, 089-999-8877 ,1", {{"มาลี", "0899998877", 1}}},
      {"bare phone numbers", "0812345678\n+66 89 999 8877\n1234567", {{"", "0812345678", 0}, {"", "+66899998877", 0}}},
      {"English header", "name,phone,points\nA,0812345678,2", {{"A", "0812345678", 2}}},
      {"a first line that is a member",
       "สมชาย,0812345678,2\nมาลี,0899998877,",
       {{"สมชาย", "0812345678", 2}, {"มาลี", "0899998877", 0}}},
      {"grouped and decimal points",
       "a,0812345678,\"1,200\"\nb,0899998877,12.5\nc,0899998878,ten",
       {{"a", "0812345678", 1200}, {"b", "0899998877", 0}, {"c", "0899998878", 0}}},
      {"no phone: dropped", "ชื่อ,เบอร์โทร\nสมชาย,\n,\n", {}},
      {"quoted line breaks are not supported", "\"สม\nชาย\",0812345678", {}},
      {"same phone twice stays twice", "a,0812345678\nb,0812345678", {{"a", "0812345678", 0}, {"b", "0812345678", 0}}},
      {"exported formula guards are dropped", "'=cmd(),'+66812345678,3", {{"=cmd()", "+66812345678", 3}}},
      {"empty", " \n \n", {}},
  };
  // Bad points become 0 here without dropping the member; parseChecked() refuses the same input.
  for (const Case& c : cases) EXPECT_EQ(MemberCsv::parse(c.text), c.rows) << c.what;
}

TEST(MemberCsvTest, ExportsAndReadsBackUnchangedGuardedCellsIncluded) {
  // The rows cover a comma in the name, no name at all, names and a phone that a spreadsheet could
  // take for formulas, and negative points.
  const std::vector<Member> members = {
      csvMember("สมชาย, ใจดี", "0812345678", 120),
      csvMember(std::nullopt, "0899998877", 0),
      csvMember("=HYPERLINK(\"http://x\",\"คลิก\")", "+66812345678", -5),
      csvMember("@SUM(1)", "0621112233", 45),
  };
  const std::string text = MemberCsv::exportMembers(members);
  // Text cells starting with =, + or @ get a leading apostrophe, and cells with a comma or quote
  // are quoted. The points -5 stay unguarded, and no line break follows the last row.
  EXPECT_EQ(text,
            "ชื่อ,เบอร์โทร,แต้ม\n"
            "\"สมชาย, ใจดี\",0812345678,120\n"
            ",0899998877,0\n"
            "\"'=HYPERLINK(\"\"http://x\"\",\"\"คลิก\"\")\",'+66812345678,-5\n"
            "'@SUM(1),0621112233,45");
  const CheckedCsvRead<MemberCsvRow> read = MemberCsv::parseChecked(text);
  ASSERT_TRUE(read.ok());
  ASSERT_EQ(read.rows.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    // A missing name is exported as an empty cell and therefore reads back as empty text.
    EXPECT_EQ(read.rows[i], (MemberCsvRow{members[i].name.value_or(""), members[i].phone, members[i].points}));
  }
}

TEST(MemberCsvTest, TheSampleParsesToThreeRows) {
  const auto rows = MemberCsv::parse(MemberCsv::sampleCsv());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].points, 120);
  EXPECT_EQ(rows[0].phone.size(), 10u);
  EXPECT_TRUE(rows[0].phone.starts_with("08"));
  EXPECT_EQ(rows[1], (MemberCsvRow{"คุณมาลี", "0899998877", 0}));
  EXPECT_EQ(rows[2].points, 45);
}

TEST(MemberCsvTest, TheCheckedReadRefusesPointsThatAreNotWhole) {
  const std::string text = "ชื่อ,เบอร์โทร,แต้ม\na,0812345678,\"1,200\"\n\nb,0899998877,12.5\n,,x\nc,0899998878,สิบ";
  const CheckedCsvRead<MemberCsvRow> read = MemberCsv::parseChecked(text);
  EXPECT_TRUE(read.rows.empty());
  EXPECT_EQ(read.problems,
            (std::vector<std::string>{"แถวที่ 4 ช่อง แต้ม: \"12.5\" ไม่ใช่จำนวนเต็ม", "แถวที่ 6 ช่อง แต้ม: \"สิบ\" ไม่ใช่จำนวนเต็ม"}));
  EXPECT_EQ(MemberCsv::parse(text).size(), 3u);

  // Empty points are accepted, and so are negative whole numbers.
  const CheckedCsvRead<MemberCsvRow> clean = MemberCsv::parseChecked("a,0812345678,1\nb,0899998877,\nc,0899998878,-3");
  EXPECT_TRUE(clean.ok());
  EXPECT_EQ(clean.rows.size(), 3u);
}

TEST(MemberCsvTest, TheCheckedReadRefusesPointsBeyondTheBoundAndFilesOverTheLimit) {
  const CheckedCsvRead<MemberCsvRow> read =
      MemberCsv::parseChecked("a,0812345678,1000000000\nb,0812345679,999999999\nc,0812345670,-99999999999999");
  EXPECT_TRUE(read.rows.empty());
  EXPECT_EQ(read.problems, (std::vector<std::string>{
                               "แถวที่ 1 ช่อง แต้ม: \"1000000000\" แต้มต้องไม่เกิน 999,999,999 แต้ม",
                               "แถวที่ 3 ช่อง แต้ม: \"-99999999999999\" แต้มต้องไม่เกิน 999,999,999 แต้ม",
                           }));

  // The byte limit is far above these short texts, so only the row count can refuse them: two rows
  // pass, a third does not.
  const CsvImportLimit limit{.rows = 2, .bytes = 1 << 20, .what = "สมาชิก"};
  EXPECT_EQ(MemberCsv::parseChecked("a,0812345678\nb,0812345679", limit).rows.size(), 2u);
  const CheckedCsvRead<MemberCsvRow> over = MemberCsv::parseChecked("a,0812345678\nb,0812345679\nc,0812345670", limit);
  EXPECT_TRUE(over.rows.empty());
  EXPECT_EQ(over.problems, (std::vector<std::string>{"ไฟล์มีสมาชิกเกิน 2 รายการ ซึ่งเกินจำนวนที่ร้านเก็บได้"}));
  // One byte over 4 MB, tested with the default limit.
  EXPECT_EQ(MemberCsv::parseChecked(std::string((4 << 20) + 1, 'a')).problems,
            (std::vector<std::string>{"ไฟล์ใหญ่เกิน 4 MB ซึ่งเกินขนาดที่นำเข้าได้"}));
}

TEST(MemberCsvTest, ALargeCheckedReadRunsOffTheLoop) {
  ManualScheduler loop;
  std::string text = "ชื่อ,เบอร์โทร,แต้ม\n";
  // Rows are 16 bytes each, so roughly 6,400 of them make up the 100 KB.
  for (int i = 0; text.size() < 100 * 1024; ++i) text += "ก," + std::to_string(810000000 + i) + ",1\n";
  // The text is handed over in a shared pointer, so the worker can keep it alive while it parses.
  auto read = MemberCsv::parseCheckedOffLoop(loop, std::make_shared<const std::string>(text));
  EXPECT_FALSE(read.isDone()) << "a large file is parsed on a worker";
  // The worker's result is delivered through the loop, so the future stays open until the loop is
  // run.
  loop.runUntil([&] { return read.isDone(); });
  ASSERT_TRUE(read.isDone());
  EXPECT_EQ(read.get()->rows.size(), MemberCsv::parse(text).size());
}

}  // namespace
}  // namespace tamberlo
