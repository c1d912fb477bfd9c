/*
 * Follows what watches on documents, queries and the signed-in user report. Heard turns the events
 * into short strings in order of arrival, and a test compares the whole list, so an extra event
 * fails it just as a lost one does. Changes mostly come from the other till, and a watch hears
 * them once the scheduler has run, which settle() and runUntilIdle() see to.
 */
#include "platform/cloud/embedded_watch_registry.hpp"

#include <gtest/gtest.h>

#include "tests/platform/cloud/cloud_test_support.hpp"

namespace tamberlo {
namespace {

using cloud_test::CloudWorld;

const DocumentPath kControl("systemControl/public");
const CollectionPath kIssued("shopCoupons/081/issued");

// What a listener heard, in order: a document's data (or "missing"), or the
// code of an error.
struct Heard {
  std::vector<std::string> events;
  // Holds values but no errors, so after an error its indexes no longer match those of events.
  std::vector<DocumentSnapshot> states;

  // The callback keeps a pointer to this object, so a Heard must stay in place and outlive its
  // watch. The tests declare it before the watch for that reason to hold.
  std::function<void(const WatchEvent<DocumentSnapshot>&)> document() {
    return [this](const WatchEvent<DocumentSnapshot>& e) {
      if (e.isError()) {
        events.push_back("error " + e.error().code());
        return;
      }
      states.push_back(e.value());
      // Null when the field is absent, which is recorded as "?" to tell it from a missing
      // document.
      const auto* mode = e.value().get("mode");
      events.push_back(!e.value().exists ? "missing" : (mode ? mode->asString() : "?"));
    };
  }
  std::function<void(const WatchEvent<QuerySnapshot>&)> query() {
    return [this](const WatchEvent<QuerySnapshot>& e) {
      if (e.isError()) {
        events.push_back("error " + e.error().code());
        return;
      }
      std::string ids;
      // Ids are joined without a separator, which stays readable because the tests use single
      // letters: "ba" is b, then a.
      for (const auto& d : e.value().docs) ids += d.id();
      events.push_back(ids);
    };
  }
};

TEST(EmbeddedWatch, CurrentStateFirstThenOneEventPerChange) {
  CloudWorld world;
  Heard heard;
  auto watch = world.till.documents().watch(kControl, heard.document());
  // The first event is not delivered from inside watch(), so the caller has its subscription
  // before the callback runs.
  EXPECT_TRUE(heard.events.empty());
  world.scheduler.runUntilIdle();
  EXPECT_EQ(heard.events, (std::vector<std::string>{"missing"}));

  auto& writer = world.otherTill.documents();
  world.settle(writer.set(kControl, {{"mode", "normal"}}));
  world.settle(writer.set(kControl, {{"mode", "normal"}}));  // no change: no event
  world.settle(writer.update(kControl, {{"mode", "maintenance"}}));
  world.settle(writer.set(DocumentPath("systemControl/other"), {{"mode", "x"}}));
  world.settle(writer.remove(kControl));
  EXPECT_EQ(heard.events, (std::vector<std::string>{"missing", "normal", "maintenance", "missing"}));
  EXPECT_FALSE(heard.states[1].fromCache);
}

TEST(EmbeddedWatch, ABatchIsOneChange) {
  CloudWorld world;
  Heard heard;
  auto watch = world.till.documents().watch(kControl, heard.document());
  world.scheduler.runUntilIdle();
  auto batch = world.otherTill.documents().batch();
  // The update finds the document that the same batch has just set. The state "a" in between is
  // never heard, since a watch sees the store after the commit.
  batch.set(kControl, {{"mode", "a"}}).update(kControl, {{"mode", "b"}});
  world.settle(batch.commit());
  EXPECT_EQ(heard.events, (std::vector<std::string>{"missing", "b"}));
}

TEST(EmbeddedWatch, QueryWatchFollowsItsCollection) {
  CloudWorld world;
  Heard heard;
  auto watch = world.till.documents().watch(Query(kIssued).orderBy("issuedAt", SortDirection::Descending).limit(2),
                                            heard.query());
  world.scheduler.runUntilIdle();
  auto& writer = world.otherTill.documents();
  world.settle(writer.set(kIssued.doc("a"), {{"issuedAt", "2026-03-01"}}));
  world.settle(writer.set(kIssued.doc("b"), {{"issuedAt", "2026-03-02"}}));
  world.settle(writer.set(kIssued.doc("c"), {{"issuedAt", "2026-02-01"}}));  // outside the limit
  world.settle(writer.set(CollectionPath("shopCoupons/082/issued").doc("z"), {{"issuedAt", "2026-04-01"}}));
  // Removing b frees a place in the limit of two. c, which raised no event when it was written,
  // now moves in behind a: "ac".
  world.settle(writer.remove(kIssued.doc("b")));
  EXPECT_EQ(heard.events, (std::vector<std::string>{"", "a", "ba", "ac"}));
}

TEST(EmbeddedWatch, ErrorsArriveAsEventsAndEndNothing) {
  CloudWorld world;
  Heard doc, query, auth;
  auto w1 = world.till.documents().watch(kControl, doc.document());
  auto w2 = world.till.documents().watch(Query(kIssued), query.query());
  std::vector<std::string> authEvents;
  // With nobody signed in, the first event still arrives and carries an empty uid.
  auto w3 = world.till.auth().onStateChanged([&](const WatchEvent<CloudUser>& e) {
    authEvents.push_back(e.isError() ? "error " + e.error().code() : "uid=" + e.value().uid);
  });
  world.scheduler.runUntilIdle();
  world.till.raiseWatchError("permission-denied");
  world.scheduler.runUntilIdle();
  // These writes show that the two document watches still work after the error.
  world.settle(world.otherTill.documents().set(kControl, {{"mode", "normal"}}));
  world.settle(world.otherTill.documents().set(kIssued.doc("a"), {}));
  EXPECT_EQ(doc.events, (std::vector<std::string>{"missing", "error permission-denied", "normal"}));
  EXPECT_EQ(query.events, (std::vector<std::string>{"", "error permission-denied", "a"}));
  EXPECT_EQ(authEvents, (std::vector<std::string>{"uid=", "error permission-denied"}));
}

TEST(EmbeddedWatch, CancelledWatchHearsNothingMore) {
  CloudWorld world;
  Heard heard;
  auto watch = world.till.documents().watch(kControl, heard.document());
  world.scheduler.runUntilIdle();
  world.settle(world.otherTill.documents().set(kControl, {{"mode", "a"}}));
  // Asked for before cancel() but settled only after it, so a change already on its way is not
  // heard either.
  auto late = world.otherTill.documents().set(kControl, {{"mode", "b"}});
  watch.cancel();
  world.settle(late);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"missing", "a"}));
}

TEST(EmbeddedWatch, WatchMayOutliveItsClient) {
  // Built by hand so that the client can be destroyed while the store and the subscription live
  // on. The commit then changes a watched document whose client is gone, and cancel() must still
  // work after that.
  ManualScheduler scheduler;
  EmbeddedCloudStore store(scheduler);
  Subscription watch;
  {
    EmbeddedCloudClient client(store);
    watch = client.documents().watch(kControl, [](const WatchEvent<DocumentSnapshot>&) {});
  }
  store.commit({WriteOperation::set(kControl, {{"mode", "a"}}, {})});
  scheduler.runUntilIdle();
  watch.cancel();
  EXPECT_FALSE(watch.active());
}

}  // namespace
}  // namespace tamberlo
