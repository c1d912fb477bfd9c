#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "services/members/member_event_list.hpp"
#include "services/members/member_store.hpp"

namespace tamberlo {

// What the member store holder needs of the cloud besides the store's own
// steps: the sign-up notices of one shop.
using WatchPendingJoins = std::function<Subscription(const std::string& storeId, std::function<void(bool)> onPending,
                                                     std::function<void(std::exception_ptr)> onError)>;

struct MemberCloudHookup {
  MemberCloudOperations operations;
  WatchPendingJoins watchPending;
  // The member's point card link, as the printed card's QR carries it.
  std::function<Future<std::string>(const Member&)> preparePointCard;
};

// The hook-up of a till without a cloud client: every cloud step fails
// with "คลาวด์ยังไม่พร้อม" and no sign-up notice comes.
MemberCloudHookup offlineMemberCloud();

// Owns the run's member store and keeps the signed-in shop's part of it in
// the till's holders: on every change of the store or of the shop. It pulls
// the shop's members at once on a shop change, every 30 s and on a sign-up
// notice; without a session it pulls nothing.
class MemberStoreHolder {
 public:
  static constexpr std::chrono::milliseconds kRefreshEvery{30000};

  struct Targets {
    StateHolder<std::optional<StoreSession>>& session;
    StateHolder<std::vector<Member>>& members;
    StateHolder<MemberEventList<MemberPointsEvent>>& pointsHistory;
    StateHolder<MemberEventList<MemberCreditEvent>>& creditHistory;
  };

  MemberStoreHolder(std::unique_ptr<MemberStore> store, Targets targets, WatchPendingJoins watchPending,
                    Scheduler& scheduler, Logger& logger);
  ~MemberStoreHolder();
  MemberStoreHolder(const MemberStoreHolder&) = delete;
  MemberStoreHolder& operator=(const MemberStoreHolder&) = delete;

  MemberStore& store() { return *store_; }

 private:
  void follow(const std::optional<StoreSession>& session, bool first);
  void startTimer();
  void refresh();
  void publish();
  // A small shop is listed at once; a large one a slice per turn, its
  // members sorted on a worker thread.
  void listHere(const std::string& code);
  // Puts the few changes made since the shop was last listed into its
  // lists; false when they are to be listed whole.
  bool listChanges(const std::string& code);
  Future<void> listOffLoop();
  void setHistories(MemberEventList<MemberPointsEvent> points, MemberEventList<MemberCreditEvent> credit);

  std::unique_ptr<MemberStore> store_;
  Targets targets_;
  WatchPendingJoins watchPending_;
  Scheduler& scheduler_;
  Logger& logger_;
  std::string storeId_;
  Subscription storeWatch_;
  Subscription sessionWatch_;
  Subscription pendingWatch_;
  TimerHandle timer_;
  // What the lists hold: the shop with the store's rows version for the
  // members; its history version, replacements and lengths for the histories.
  struct ListedMembers {
    std::string code;
    uint64_t version;
  };
  struct ListedHistories {
    std::string code;
    uint64_t version;
    uint64_t replacements;
    size_t points;
    size_t credit;
  };
  ListedHistories historiesNow(const std::string& code) const;
  bool historiesListed(const ListedHistories& now) const;
  std::optional<ListedMembers> listedMembers_;
  std::optional<ListedHistories> listedHistories_;
  // Moves with every publication: a listing made over several turns is
  // taken only while it is the latest, else it starts again.
  uint64_t round_ = 0;
  bool listing_ = false;
  // Shared with callbacks that may run after the holder is gone.
  std::shared_ptr<bool> disposed_ = std::make_shared<bool>(false);
};

}  // namespace tamberlo
