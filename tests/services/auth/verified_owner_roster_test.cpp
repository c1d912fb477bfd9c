/*
 * Checks when the owner roster read accepts a staff document. A fake document store returns one
 * prepared snapshot, and the read must ask for it once, from the server. A snapshot that came from
 * the cache or still has pending local writes ends in a FormatError, whether or not the document
 * exists. A confirmed snapshot gives the document's data, or an empty optional if there is no
 * document.
 */
#include "services/auth/verified_owner_roster.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

// Answers every read with one prepared snapshot and records its source;
// nothing else is reached by the roster read.
class OneSnapshotDocuments : public CloudDocuments {
 public:
  explicit OneSnapshotDocuments(DocumentSnapshot answer) : answer_(std::move(answer)) {}

  Future<DocumentSnapshot> get(const DocumentPath& path, ReadSource source) override {
    paths.push_back(path.path());
    sources.push_back(source);
    // The future is finished on return, which is why the test can require isDone() without running
    // anything.
    return Future<DocumentSnapshot>::value(answer_);
  }
  // The overrides that return a future report misuse through it, and the others throw. Both use
  // std::logic_error, which the FormatError handler in the test does not catch, so a stray call
  // cannot pass for an unconfirmed snapshot.
  Future<void> set(const DocumentPath&, CloudMap, SetOptions) override { return unused<void>(); }
  Future<void> update(const DocumentPath&, CloudMap) override { return unused<void>(); }
  Future<void> remove(const DocumentPath&) override { return unused<void>(); }
  Future<QuerySnapshot> query(const Query&, ReadSource) override { return unused<QuerySnapshot>(); }
  Subscription watch(const DocumentPath&, std::function<void(const WatchEvent<DocumentSnapshot>&)>) override {
    throw std::logic_error("watch");
  }
  Subscription watch(const Query&, std::function<void(const WatchEvent<QuerySnapshot>&)>) override {
    throw std::logic_error("watch");
  }
  WriteBatch batch() override { throw std::logic_error("batch"); }
  Future<CloudValue> runTransaction(TransactionBody, TransactionOptions) override { return unused<CloudValue>(); }

  std::vector<std::string> paths;
  std::vector<ReadSource> sources;

 private:
  template <typename T>
  static Future<T> unused() {
    return Future<T>::failed(std::logic_error("the roster read only reads"));
  }

  DocumentSnapshot answer_;
};

DocumentSnapshot snapshot(bool exists, bool fromCache, bool pendingWrites) {
  CloudMap data;
  // A missing document has no fields, so the storeId check applies to existing ones.
  if (exists) data["storeId"] = CloudValue(std::string("0891112222"));
  return DocumentSnapshot{.path = DocumentPath("shopStaff/0891112222"),
                          .exists = exists,
                          .data = std::move(data),
                          .fromCache = fromCache,
                          .hasPendingWrites = pendingWrites};
}

TEST(LoadVerifiedOwnerRoster, TrustsOnlyAConfirmedServerSnapshot) {
  struct Case {
    const char* name;
    DocumentSnapshot answer;
    // An empty result is kept apart from an unconfirmed one, because "there is no roster" is
    // itself an answer that needs the server.
    enum { roster, none, unconfirmed } expected;
  };
  // The last row matters most for changes: a document missing from the cache may still exist on
  // the server, so the cache flag has to be looked at before existence.
  const Case cases[] = {
      {"server document", snapshot(true, false, false), Case::roster},
      {"no document", snapshot(false, false, false), Case::none},
      {"from the cache", snapshot(true, true, false), Case::unconfirmed},
      {"pending local writes", snapshot(true, false, true), Case::unconfirmed},
      {"missing but from the cache", snapshot(false, true, false), Case::unconfirmed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneSnapshotDocuments documents(c.answer);
    Future<std::optional<nlohmann::ordered_json>> read = loadVerifiedOwnerRoster(documents, "0891112222");
    ASSERT_TRUE(read.isDone());
    // Comparing the whole list also shows that the read was made once, with no second try from the
    // cache.
    ASSERT_EQ(documents.sources, std::vector<ReadSource>{ReadSource::Server});
    EXPECT_EQ(documents.paths, std::vector<std::string>{"shopStaff/0891112222"});
    switch (c.expected) {
      case Case::roster:
        ASSERT_TRUE(read.get());
        EXPECT_EQ((*read.get())["storeId"], "0891112222");
        break;
      case Case::none:
        EXPECT_FALSE(read.get());
        break;
      case Case::unconfirmed:
        try {
          // The read itself returns normally, and the error comes out when the value is taken.
          read.get();
          ADD_FAILURE() << "an unconfirmed snapshot was trusted";
        } catch (const FormatError& error) {
          EXPECT_EQ(error.message(), "Unconfirmed staff snapshot");
        }
        break;
    }
  }
}

}  // namespace
}  // namespace tamberlo
