#pragma once

#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/time/date_time.hpp"
#include "services/catalog/csv/member_csv.hpp"

namespace tamberlo {

// What a member file does to the shop's members: the whole list after it,
// the members it added or changed (each once, as it ends), and the points
// events of the rows that set another balance, in file order.
struct MemberImportPlan {
  std::vector<Member> members;
  std::vector<Member> changed;
  std::vector<MemberPointsEvent> events;
  int added = 0;
  int updated = 0;
};

// The rows in file order over `members`: a member is found by phone (those
// added by earlier rows too), a row with a name renames it, and a row whose
// points differ sets them (below 0 becomes 0) with an event "นำเข้าจากไฟล์
// CSV" of source "import". Touches nothing shared, so a worker may run it;
// each row costs the same however many members the shop has.
MemberImportPlan planMemberImport(const std::vector<MemberCsvRow>& rows, std::vector<Member> members,
                                  const StoreSession& session, const DateTime& now);

// "นำเข้าแล้ว · ใหม่ N · อัปเดต N"
std::string memberImportNotice(const MemberImportPlan& plan);

}  // namespace tamberlo
