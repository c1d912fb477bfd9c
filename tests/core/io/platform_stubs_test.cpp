/*
 * Checks that the stub file functions refuse with an UnsupportedOperationError and its message for
 * the user.
 */
#include "core/io/platform_stubs.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

// Returns the message of the expected error. A future without an error yields the fallback text,
// so the caller's comparison fails too.
template <class T>
std::string failureOf(const Future<T>& future) {
  EXPECT_TRUE(future.hasError());
  try {
    future.get();
  } catch (const UnsupportedOperationError& e) {
    return e.what();
  }
  return "no unsupported-operation error";
}

TEST(PlatformStubs, FileFunctionsFailWithTheirMessages) {
  EXPECT_EQ(failureOf(downloadTextFile("sales.csv", "a,b")), "ดาวน์โหลดไฟล์รองรับบนเว็บเท่านั้น");
  EXPECT_EQ(failureOf(pickTextFile()), "เลือกไฟล์รองรับบนเว็บเท่านั้น");
  // This one throws from the call itself instead of returning a failed future, so failureOf cannot
  // be used.
  try {
    downloadMemberImage({1, 2, 3}, "member.png");
    FAIL() << "downloadMemberImage returned";
  } catch (const UnsupportedOperationError& e) {
    EXPECT_STREQ(e.what(), "เปิดลิงก์สมัครสมาชิกในเบราว์เซอร์เพื่อบันทึกรูป");
  }
}

}  // namespace
}  // namespace tamberlo
