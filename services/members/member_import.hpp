#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/csv/member_csv.hpp"
#include "services/members/member_event_list.hpp"

namespace tamberlo {

class MemberStore;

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

// The counts an import's notice shows, or the device's refusal.
struct MemberImportResult {
  int added = 0;
  int updated = 0;
  // The reason in Thai when the device did not store the members.
  std::string refusal;

  bool ok() const { return refusal.empty(); }
  // "นำเข้าแล้ว · ใหม่ N · อัปเดต N", or "นำเข้าไม่สำเร็จ: " and the refusal.
  std::string notice() const;
};

struct MemberImportServices {
  Scheduler& scheduler;
  Clock& clock;
  StateHolder<std::vector<Member>>& members;
  StateHolder<MemberEventList<MemberPointsEvent>>& pointsHistory;
  std::function<MemberStore&()> store;
  // Told the members the file added or changed, once they are published.
  std::function<void(const std::vector<Member>& changed)> changed;
};

// A member file into the shop's members: planned on a worker over a copy of
// the list, then published whole at once, its events put in front of the
// history, and the members it added or changed handed to the store with
// those events in one write (stamping the whole shop would let this copy
// overwrite newer edits from other tills). Answered once the device stored
// them, or with its refusal; never fails.
class MemberImport {
 public:
  explicit MemberImport(MemberImportServices services) : services_(std::move(services)) {}

  Future<MemberImportResult> run(StoreSession session, std::shared_ptr<const std::vector<MemberCsvRow>> rows);

 private:
  MemberImportServices services_;
};

}  // namespace tamberlo
