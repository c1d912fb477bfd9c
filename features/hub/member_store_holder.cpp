#include "features/hub/member_store_holder.hpp"

#include <algorithm>

#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "services/members/member_merge_plan.hpp"

namespace tamberlo {

MemberCloudHookup offlineMemberCloud() {
  auto notReady = [] { return std::make_exception_ptr(StateError("คลาวด์ยังไม่พร้อม")); };
  MemberCloudOperations operations{
      .ready = [notReady](std::string) { return Future<void>::error(notReady()); },
      .pull = [notReady](std::string) { return Future<nlohmann::ordered_json>::error(notReady()); },
      .push = [notReady](std::string,
                         nlohmann::ordered_json) { return Future<nlohmann::ordered_json>::error(notReady()); },
      .pullPending = [](std::string) { return Future<std::vector<PendingMemberJoin>>::value({}); },
      .markConsumed = [](std::vector<std::string>) { return Future<void>::done(); },
  };
  return MemberCloudHookup{
      .operations = std::move(operations),
      .watchPending = [](const std::string&, std::function<void(bool)>,
                         std::function<void(std::exception_ptr)>) { return Subscription(); },
      .preparePointCard = [notReady](const Member&) { return Future<std::string>::error(notReady()); },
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

namespace {

// Events listed per turn for a large shop.
constexpr size_t kEventsListedPerTurn = 4000;
// More member changes than this list the shop whole.
constexpr size_t kChangesListedHere = 64;
// A list replaced that is longer than this is freed on a worker thread.
constexpr size_t kFreedHereAtMost = 256;

// The shop's histories as they are being listed.
struct Listed {
  MemberEventList<MemberPointsEvent>::Events points;
  MemberEventList<MemberCreditEvent>::Events credit;
};

// The shop's histories listed, each member's events gathered.
struct IndexedHistories {
  MemberEventList<MemberPointsEvent> points;
  MemberEventList<MemberCreditEvent> credit;
};

// The shop's events, shared with the store.
template <class Event>
void addShopEvents(const MemberStore::History<Event>& history, size_t from, size_t to, const std::string& code,
                   typename MemberEventList<Event>::Events& into) {
  for (size_t i = from; i < to; ++i) {
    // A code already normalised is its own normal form: most events are
    // told apart without normalising.
    const std::string& storeId = history[i]->storeId;
    if (storeId == code || MemberStore::normalizeStoreId(storeId) == code) into.push_back(history[i]);
  }
}

// The shop's events among the newest `added` of the history put in front;
// they take the place of the till's own copies put there before the store
// held them.
template <class Event>
void putNewEvents(StateHolder<MemberEventList<Event>>& holder, const MemberStore::History<Event>& history, size_t added,
                  const std::string& code) {
  typename MemberEventList<Event>::Events fresh;
  addShopEvents(history, 0, added, code, fresh);
  if (fresh.empty()) return;
  holder.modify([&](MemberEventList<Event>& list) {
    size_t copies = 0;
    while (copies < list.size() &&
           std::any_of(fresh.begin(), fresh.end(), [&](const auto& event) { return event->id == list[copies].id; })) {
      ++copies;
    }
    list.replaceFront(copies, fresh);
    return true;
  });
}

// Puts the store's row of the member in its place in the ordered list, or
// takes the member out when the store holds none; true when that changed it.
bool putInOrder(std::vector<Member>& rows, const Member* held, const std::string& id) {
  auto at = std::find_if(rows.begin(), rows.end(), [&](const Member& m) { return m.id == id; });
  if (at != rows.end()) {
    const bool inOrder = (at == rows.begin() || shopMemberBefore(*(at - 1), *at)) &&
                         (at + 1 == rows.end() || shopMemberBefore(*at, *(at + 1)));
    if (held && *at == *held && inOrder) return false;
    rows.erase(at);
  } else if (!held) {
    return false;
  }
  if (held) rows.insert(std::lower_bound(rows.begin(), rows.end(), *held, shopMemberBefore), *held);
  return true;
}

template <class Event>
MemberEventList<Event> shopEvents(const MemberStore::History<Event>& history, const std::string& code) {
  typename MemberEventList<Event>::Events events;
  addShopEvents(history, 0, history.size(), code, events);
  return MemberEventList<Event>(std::move(events));
}

// The shop's events of the history `historyOf` gives, a slice per turn,
// until the list is stale. The history is asked for again after each turn,
// as the store may have replaced it meanwhile.
template <class HistoryOf, class Events, class Stale>
Future<void> addShopEventsInSlices(Scheduler& scheduler, HistoryOf historyOf, std::string code, Events& into,
                                   Stale stale) {
  for (size_t from = 0; !stale() && from < historyOf().size(); from += kEventsListedPerTurn) {
    const auto& all = historyOf();
    addShopEvents(all, from, std::min(all.size(), from + kEventsListedPerTurn), code, into);
    co_await nextLoopTurn(scheduler);
  }
}

// Sets the holder; a large value replaced is freed on a worker thread.
template <class T>
void setFreeingOffLoop(StateHolder<T>& holder, T next, Scheduler& scheduler) {
  T previous = holder.replace(std::move(next));
  if (previous.size() > kFreedHereAtMost) freedOffLoop(scheduler, std::move(previous));
}

}  // namespace

void MemberStoreHolder::publish() {
  if (*disposed_) return;
  ++round_;
  const std::string code = MemberStore::normalizeStoreId(storeId_);
  if (code.empty() || !store_->largeShop(code)) {
    listHere(code);
    return;
  }
  // A listing under way sees the new round and lists again.
  if (listing_ || listChanges(code)) return;
  listing_ = true;
  listOffLoop();
}

void MemberStoreHolder::listHere(const std::string& code) {
  std::vector<Member> rows = code.empty() ? std::vector<Member>{} : store_->heldFor(code);
  sortShopMembers(rows);
  listedMembers_ = ListedMembers{code, store_->rowsVersion()};
  setFreeingOffLoop(targets_.members, std::move(rows), scheduler_);
  // Histories are listed again only when they or the shop changed.
  const ListedHistories histories = historiesNow(code);
  if (historiesListed(histories)) return;
  listedHistories_ = histories;
  if (code.empty()) {
    setHistories({}, {});
  } else {
    setHistories(shopEvents(store_->history(), code), shopEvents(store_->creditHistory(), code));
  }
}

MemberStoreHolder::ListedHistories MemberStoreHolder::historiesNow(const std::string& code) const {
  return ListedHistories{.code = code,
                         .version = store_->historyVersion(),
                         .replacements = store_->historyReplacements(),
                         .points = store_->history().size(),
                         .credit = store_->creditHistory().size()};
}

bool MemberStoreHolder::historiesListed(const ListedHistories& now) const {
  return listedHistories_ && listedHistories_->code == now.code && listedHistories_->version == now.version;
}

bool MemberStoreHolder::listChanges(const std::string& code) {
  if (!listedMembers_ || listedMembers_->code != code || !listedHistories_ || listedHistories_->code != code) {
    return false;
  }
  const std::optional<std::vector<std::string>> changed = store_->membersChangedSince(code, listedMembers_->version);
  if (!changed || changed->size() > kChangesListedHere) return false;
  const ListedHistories now = historiesNow(code);
  const ListedHistories listed = *listedHistories_;
  // Events are found by their place: only ones added in front are listed here.
  if (now.replacements != listed.replacements || now.points < listed.points || now.credit < listed.credit ||
      (now.points - listed.points) + (now.credit - listed.credit) > kEventsListedPerTurn) {
    return false;
  }
  // Taken as listed first, so a publication from a listener adds only what is newer.
  listedMembers_ = ListedMembers{code, store_->rowsVersion()};
  listedHistories_ = now;
  targets_.members.modify([&](std::vector<Member>& rows) {
    bool moved = false;
    for (const std::string& id : *changed) moved = putInOrder(rows, store_->heldMember(code, id), id) || moved;
    return moved;
  });
  putNewEvents(targets_.pointsHistory, store_->history(), now.points - listed.points, code);
  putNewEvents(targets_.creditHistory, store_->creditHistory(), now.credit - listed.credit, code);
  return true;
}

Future<void> MemberStoreHolder::listOffLoop() {
  const std::shared_ptr<bool> disposed = disposed_;
  for (;;) {
    // The changes of this turn are listed together, after it.
    co_await nextLoopTurn(scheduler_);
    if (*disposed) co_return;
    const uint64_t round = round_;
    const std::string code = MemberStore::normalizeStoreId(storeId_);
    // Listed at once meanwhile.
    if (code.empty() || !store_->largeShop(code)) break;
    const auto moved = [&] { return *disposed || round != round_; };
    const uint64_t version = store_->rowsVersion();
    std::shared_ptr<std::vector<Member>> held = co_await store_->heldInSlices(code);
    if (*disposed) co_return;
    if (!held || moved()) continue;
    const std::shared_ptr<std::vector<Member>> members = co_await runInBackground(scheduler_, [held = std::move(held)] {
      sortShopMembers(*held);
      return held;
    });
    if (*disposed) co_return;
    if (moved()) continue;
    const ListedHistories histories = historiesNow(code);
    const bool listHistories = !historiesListed(histories);
    // Events shift when one is added in front: a change starts the list again.
    const auto stale = [&] { return moved() || store_->historyVersion() != histories.version; };
    // A list left stale is freed off the loop too.
    const std::shared_ptr<Listed> listed = freedOffLoop(scheduler_, Listed{});
    std::shared_ptr<IndexedHistories> indexed;
    if (listHistories) {
      const auto points = [this]() -> const auto& { return store_->history(); };
      const auto credit = [this]() -> const auto& { return store_->creditHistory(); };
      co_await addShopEventsInSlices(scheduler_, points, code, listed->points, stale);
      co_await addShopEventsInSlices(scheduler_, credit, code, listed->credit, stale);
      if (*disposed) co_return;
      if (stale()) continue;
      // Gathered before they are shown, so that no page walks the year.
      indexed = co_await runInBackground(scheduler_, [&scheduler = scheduler_, listed] {
        return freedOffLoop(scheduler,
                            IndexedHistories{MemberEventList<MemberPointsEvent>::indexed(std::move(listed->points)),
                                             MemberEventList<MemberCreditEvent>::indexed(std::move(listed->credit))});
      });
    }
    if (*disposed) co_return;
    if (stale()) continue;
    listedMembers_ = ListedMembers{code, version};
    setFreeingOffLoop(targets_.members, std::move(*members), scheduler_);
    if (indexed) {
      listedHistories_ = histories;
      setHistories(std::move(indexed->points), std::move(indexed->credit));
    }
    break;
  }
  listing_ = false;
}

void MemberStoreHolder::setHistories(MemberEventList<MemberPointsEvent> points,
                                     MemberEventList<MemberCreditEvent> credit) {
  setFreeingOffLoop(targets_.pointsHistory, std::move(points), scheduler_);
  setFreeingOffLoop(targets_.creditHistory, std::move(credit), scheduler_);
}

}  // namespace tamberlo
