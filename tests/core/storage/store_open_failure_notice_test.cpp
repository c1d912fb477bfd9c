#include "core/storage/store_open_failure_notice.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// Each failure says what happened, which file, that it was kept and what
// to do; only a damaged file offers to be set aside, under the name given.
TEST(StoreOpenFailureNotice, EachProblemIsToldInFullWithItsWaysOn) {
  struct Case {
    StoreOpenProblem problem;
    const char* title;
    bool canSetAside;
  };
  const Case cases[] = {
      {StoreOpenProblem::damaged, "ไฟล์ข้อมูลร้านเสียหาย", true},
      {StoreOpenProblem::readOnly, "บันทึกข้อมูลร้านไม่ได้", false},
      {StoreOpenProblem::full, "พื้นที่เก็บข้อมูลเต็ม", false},
      {StoreOpenProblem::unavailable, "เปิดไฟล์ข้อมูลร้านไม่ได้", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto notice = storeOpenFailureNotice(
        {.problem = c.problem, .file = "/home/shop/tamberlo/preferences.sqlite", .detail = "check: malformed"},
        "preferences.damaged-20261217-203000.sqlite");
    EXPECT_EQ(notice.title, c.title);
    EXPECT_FALSE(notice.happened.empty());
    EXPECT_EQ(notice.file, "ไฟล์: /home/shop/tamberlo/preferences.sqlite");
    EXPECT_EQ(notice.kept, "ไฟล์นี้ถูกเก็บไว้ตามเดิม โปรแกรมไม่ได้เขียนอะไรลงไป");
    EXPECT_EQ(notice.detail, "รายละเอียด: check: malformed");
    EXPECT_EQ(notice.canSetAside, c.canSetAside);
    EXPECT_EQ(notice.whatToDo.find("preferences.damaged-20261217-203000.sqlite") != std::string::npos, c.canSetAside);
    EXPECT_NE(notice.whatToDo.find("เปิดโปรแกรมอีกครั้ง"), std::string::npos);
  }
}

}  // namespace
}  // namespace tamberlo
