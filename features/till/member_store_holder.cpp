/*
 * Keeps the till's published members and histories in step with the member store and the session's
 * shop. A session change runs through follow(), which replaces the pending-join watch and the
 * timer, publishes and pulls; a store change goes straight to publish(). Small results are
 * prepared inline, larger ones on a worker that hands them back to the target holders. Callbacks
 * that may arrive late carry the shared disposed_ flag, and round counters drop worker results
 * that a later publish has overtaken.
 */
#include "features/till/member_store_holder.hpp"

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/background.hpp"
#include "services/catalog/member_merge_plan.hpp"
#include "services/catalog/off_loop.hpp"

namespace tamberlo {

// pull and push fail with a StateError, while pullPending and markConsumed succeed with nothing to
// do. The watch drops its callbacks, so it reports neither a pending join nor an error.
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
  // These two listeners capture `this` without the disposed flag, so they rely on the destructor
  // cancelling their subscriptions.
  storeWatch_ = store_->listen([this] { publish(); });
  sessionWatch_ = targets_.session.listen([this](const std::optional<StoreSession>& s) { follow(s, false); });
  // `first` lets the setup run even when there is no shop yet, and leaves out the publish; the
  // hydrate completion below publishes instead, whether or not hydrate succeeded.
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

// No session counts as an empty shop id. A session update that keeps the same shop returns early,
// leaving the watch and the timer running.
void MemberStoreHolder::follow(const std::optional<StoreSession>& session, bool first) {
  const std::string next = session ? session->storeId : std::string();
  if (!first && next == storeId_) return;
  storeId_ = next;
  pendingWatch_.cancel();
  timer_.cancel();
  // Runs after storeId_ is set, because publish() reads it; with an empty id this clears the
  // published lists.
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
    // The timer is armed again before the pull starts, so the next tick does not wait for this
    // pull to end.
    startTimer();
    refresh();
  });
}

// Success is not handled here: the lists change through the store's listener. A failure is only
// logged, and the next tick pulls again.
void MemberStoreHolder::refresh() {
  if (*disposed_ || storeId_.empty()) return;
  auto disposed = disposed_;
  store_->pullFromCloud(storeId_).onComplete([this, disposed](const Future<MemberSyncResult>& done) {
    if (!*disposed && done.hasError()) logger_.debug("member auto sync failed: " + errorText(done.exception()));
  });
}

namespace {

// Up to this many events the histories are listed here; more are listed on
// a worker thread, so a year of them never holds the loop. Members likewise:
// they are copied here and sorted there.
constexpr size_t kEventsListedHere = 256;
constexpr size_t kMembersSortedHere = 256;

// `code` must already be normalized, since only the event's side is normalized here.
template <class Event>
std::vector<Event> shopEvents(const MemberStore::History<Event>& history, const std::string& code) {
  std::vector<Event> events;
  for (const auto& e : history) {
    if (MemberStore::normalizeStoreId(e->storeId) == code) events.push_back(*e);
  }
  return events;
}

// Sets the holder; a large value replaced is freed on a worker thread.
template <class T>
void setFreeingOffLoop(StateHolder<T>& holder, T next, Scheduler& scheduler) {
  T previous = holder.replace(std::move(next));
  // The size tested is that of the replaced value, not of the new one.
  if (previous.size() > kEventsListedHere) freedOffLoop(scheduler, std::move(previous));
}

}  // namespace

void MemberStoreHolder::publishMembers() {
  // Counted on the inline path too, so a short list set now also outdates a longer sort still on a
  // worker.
  const uint64_t round = ++memberRound_;
  std::vector<Member> rows = storeId_.empty() ? std::vector<Member>{} : store_->heldFor(storeId_);
  if (rows.size() <= kMembersSortedHere) {
    sortShopMembers(rows);
    setFreeingOffLoop(targets_.members, std::move(rows), scheduler_);
    return;
  }
  auto disposed = disposed_;
  runInBackground(scheduler_, [&scheduler = scheduler_, rows = std::move(rows)]() mutable {
    sortShopMembers(rows);
    return freedOffLoop(scheduler, std::move(rows));
  }).then([this, disposed, round](const std::shared_ptr<std::vector<Member>>& sorted) {
    // A later change or shop has been listed since: this list is stale.
    if (*disposed || round != memberRound_) return;
    setFreeingOffLoop(targets_.members, std::move(*sorted), scheduler_);
  });
}

void MemberStoreHolder::publish() {
  if (*disposed_) return;
  publishMembers();
  const std::string code = MemberStore::normalizeStoreId(storeId_);
  // Histories are listed again only when they or the shop changed.
  const std::pair<std::string, uint64_t> histories{code, store_->historyVersion()};
  if (listedHistories_ == histories) return;
  // Recorded before the listing is done, so another publish of the same shop and version does not
  // start a second job.
  listedHistories_ = histories;
  const uint64_t round = ++historyRound_;
  if (code.empty()) {
    setHistories({}, {});
    return;
  }
  const auto& points = store_->history();
  const auto& credit = store_->creditHistory();
  // Counts both histories across all shops, before filtering: 200 point events and 100 credit
  // events make 300, which goes to the worker even if few belong to this shop.
  if (points.size() + credit.size() <= kEventsListedHere) {
    setHistories(shopEvents(points, code), shopEvents(credit, code));
    return;
  }
  using Listed = std::pair<std::vector<MemberPointsEvent>, std::vector<MemberCreditEvent>>;
  auto disposed = disposed_;
  // The init-captures copy both history containers, so the worker does not read the store's own
  // while the loop changes them.
  runInBackground(scheduler_, [&scheduler = scheduler_, code, points = points, credit = credit]() mutable {
    auto listed = freedOffLoop(scheduler, Listed(shopEvents(points, code), shopEvents(credit, code)));
    // Emptied while still on the worker, not wherever the closure is destroyed.
    points.clear();
    credit.clear();
    return listed;
  }).then([this, disposed, round](const std::shared_ptr<Listed>& listed) {
    // A later change or shop has been listed since: this list is stale.
    if (*disposed || round != historyRound_) return;
    setHistories(std::move(listed->first), std::move(listed->second));
  });
}

void MemberStoreHolder::setHistories(std::vector<MemberPointsEvent> points, std::vector<MemberCreditEvent> credit) {
  setFreeingOffLoop(targets_.pointsHistory, std::move(points), scheduler_);
  setFreeingOffLoop(targets_.creditHistory, std::move(credit), scheduler_);
}

}  // namespace tamberlo
