#include "features/till/member_store_holder.hpp"

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"

namespace tamberlo {

MemberCloudHookup offlineMemberCloud() {
  auto notReady = [] { return std::make_exception_ptr(StateError("คลาวด์ยังไม่พร้อม")); };
  MemberCloudOperations operations{
      .pull = [notReady](std::string) { return Future<nlohmann::ordered_json>::error(notReady()); },
      .push = [notReady](std::string, nlohmann::ordered_json) { return Future<nlohmann::ordered_json>::error(notReady()); },
      .pullPending = [](std::string) { return Future<std::vector<PendingMemberJoin>>::value({}); },
      .markConsumed = [](std::vector<std::string>) { return Future<void>::done(); },
  };
  return MemberCloudHookup{
      .operations = std::move(operations),
      .watchPending = [](const std::string&, std::function<void(bool)>, std::function<void(std::exception_ptr)>) {
        return Subscription();
      },
  };
}

MemberStoreHolder::MemberStoreHolder(std::unique_ptr<MemberStore> store, Targets targets,
                                     WatchPendingJoins watchPending, Scheduler& scheduler, Logger& logger)
    : store_(std::move(store)),
      targets_(targets),
      watchPending_(std::move(watchPending)),
      scheduler_(scheduler),
      logger_(logger) {
  storeWatch_ = store_->listen([this] { publish(); });
  sessionWatch_ = targets_.session.listen([this](const std::optional<StoreSession>& s) { follow(s, false); });
  follow(targets_.session.value(), true);
  auto disposed = disposed_;
  store_->hydrate().onComplete([this, disposed](const Future<void>&) {
    if (!*disposed) publish();
  });
}

MemberStoreHolder::~MemberStoreHolder() {
  *disposed_ = true;
  pendingWatch_.cancel();
  timer_.cancel();
  storeWatch_.cancel();
  sessionWatch_.cancel();
}

void MemberStoreHolder::follow(const std::optional<StoreSession>& session, bool first) {
  const std::string next = session ? session->storeId : std::string();
  if (!first && next == storeId_) return;
  storeId_ = next;
  pendingWatch_.cancel();
  timer_.cancel();
  if (!first) publish();
  if (storeId_.empty()) return;
  auto disposed = disposed_;
  pendingWatch_ = watchPending_(
      storeId_,
      [this, disposed](bool pending) {
        if (!*disposed && pending) refresh();
      },
      [this, disposed](std::exception_ptr error) {
        if (!*disposed) logger_.debug("member signup watch failed: " + errorText(error));
      });
  startTimer();
  refresh();
}

void MemberStoreHolder::startTimer() {
  auto disposed = disposed_;
  timer_ = scheduler_.after(kRefreshEvery, [this, disposed] {
    if (*disposed) return;
    startTimer();
    refresh();
  });
}

void MemberStoreHolder::refresh() {
  if (*disposed_ || storeId_.empty()) return;
  auto disposed = disposed_;
  store_->pullFromCloud(storeId_).onComplete([this, disposed](const Future<MemberSyncResult>& done) {
    if (!*disposed && done.hasError()) logger_.debug("member auto sync failed: " + errorText(done.exception()));
  });
}

void MemberStoreHolder::publish() {
  if (*disposed_) return;
  targets_.members.set(storeId_.empty() ? std::vector<Member>{} : store_->forStore(storeId_));
  const std::string code = MemberStore::normalizeStoreId(storeId_);
  std::vector<MemberPointsEvent> points;
  std::vector<MemberCreditEvent> credit;
  if (!code.empty()) {
    for (const auto& e : store_->history()) {
      if (MemberStore::normalizeStoreId(e->storeId) == code) points.push_back(*e);
    }
    for (const auto& e : store_->creditHistory()) {
      if (MemberStore::normalizeStoreId(e->storeId) == code) credit.push_back(*e);
    }
  }
  targets_.pointsHistory.set(std::move(points));
  targets_.creditHistory.set(std::move(credit));
}

}  // namespace tamberlo
