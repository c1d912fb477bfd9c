/*
 * Checks the rule that keeps a device-only shop away from cloud services. Installing a shop writes
 * a marker file through the fence storage, and the scope remembers the shop in memory. The
 * asynchronous checks read the disk when memory has no answer, while requireKnownCloud goes by
 * memory alone. An answer of "not marked" is not remembered, so it is read afresh at the next
 * check. runCloud and watchCloud put the check in front of an action and of each stream event.
 */
#include "core/storage/local_shop_cloud_scope.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/shell_errors.hpp"
#include "platform/crypto/secure_random.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRefusal = "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์";

// The real marker files, with a count of the reads that reach them.
class CountingStorage : public AccountDeletionFenceStorage {
 public:
  explicit CountingStorage(const fs::path& root)
      : files_(AppSupportDirectory(root), kLocalShopScopeMarkers, secureRandomBytes) {}
  Future<std::optional<std::string>> read(const std::string& key) override {
    // Counted before the call is passed on, so a read that fails counts as well.
    ++reads;
    return files_.read(key);
  }
  Future<void> write(const std::string& key, const std::string& value) override { return files_.write(key, value); }
  Future<std::set<std::string>> keys() override { return files_.keys(); }
  int reads = 0;

 private:
  FileAccountDeletionFenceStorage files_;
};

// StateError is the type expected of a refusal. Other exceptions get a prefix, so the right
// message under the wrong type still fails the comparison.
std::string scopeFailureOf(const Future<void>& future) {
  if (!future.hasError()) return "no failure";
  try {
    future.get();
  } catch (const StateError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other error: ") + e.what();
  }
  return "unknown";
}

class LocalShopCloudScopeTest : public ::testing::Test {
 protected:
  fs::path markerOf(const std::string& code) const {
    // The folder name is written out here, so a change to the one in kLocalShopScopeMarkers shows
    // up as a missing file.
    return temp_.path() / "tamberlo-local-shop-scopes-v1" / (code + ".marker");
  }

  // The order matters: storage_ needs the folder's path and scope_ needs storage_.
  TempFolder temp_;
  CountingStorage storage_{temp_.path()};
  LocalShopCloudScope scope_{storage_};
};

TEST_F(LocalShopCloudScopeTest, UnmarkedShopMayUseTheCloudAndIsAskedAgainEachTime) {
  EXPECT_EQ(scopeFailureOf(scope_.requireCloud("0891234567")), "no failure");
  EXPECT_FALSE(scope_.isDeviceOnly("0891234567").get());
  // One read for requireCloud and one for isDeviceOnly.
  EXPECT_EQ(storage_.reads, 2);
}

TEST_F(LocalShopCloudScopeTest, MarkedShopIsRefusedAndRemembered) {
  // Separators are dropped from the code: "089-123-4567" ends up in 0891234567.marker, and the
  // checks below find it under the plain form.
  scope_.installForNewAccount("089-123-4567").get();
  std::ifstream in(markerOf("0891234567"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "device_only_no_cloud_authority_v1");
  EXPECT_TRUE(scope_.isKnownDeviceOnly("0891234567"));
  EXPECT_EQ(scopeFailureOf(scope_.requireCloud("0891234567")), kRefusal);
  // This guard throws directly instead of returning a failed future, and it accepts a code written
  // with spaces.
  EXPECT_THROW(scope_.requireKnownCloud("089 123 4567"), StateError);
  // A second install of the same shop succeeds.
  EXPECT_EQ(scopeFailureOf(scope_.installForNewAccount("0891234567")), "no failure");
}

TEST_F(LocalShopCloudScopeTest, MarkerFromAnEarlierRunIsReadOnceThenAnsweredFromMemory) {
  scope_.installForNewAccount("0891234567").get();
  // A second scope over the same folder acts as the next run: it shares the marker files but
  // starts with an empty memory.
  CountingStorage storage{temp_.path()};
  LocalShopCloudScope nextRun{storage};
  // The synchronous guard knows only what this run has seen.
  EXPECT_NO_THROW(nextRun.requireKnownCloud("0891234567"));
  EXPECT_EQ(scopeFailureOf(nextRun.requireCloud("0891234567")), kRefusal);
  EXPECT_EQ(scopeFailureOf(nextRun.requireCloud("0891234567")), kRefusal);
  // Two refusals cost one read, because the marker found by the first is kept in memory. That also
  // arms the synchronous guard, which let the same shop through above.
  EXPECT_EQ(storage.reads, 1);
  EXPECT_THROW(nextRun.requireKnownCloud("0891234567"), StateError);
}

TEST_F(LocalShopCloudScopeTest, DemoAndOtherIdsNeverTouchTheDisk) {
  // None of these is a shop code of ten digits. The third and fourth begin with one but run to 18
  // and 38 digits, and the last has 11. They are answered without a read.
  for (const char* id :
       {"", "store_demo", "081234567820260105", "08123456782026010512345678901234567890", "66891234567"}) {
    EXPECT_FALSE(scope_.isDeviceOnly(id).get()) << id;
    EXPECT_EQ(scopeFailureOf(scope_.requireCloud(id)), "no failure") << id;
  }
  EXPECT_EQ(storage_.reads, 0);
}

TEST_F(LocalShopCloudScopeTest, DemoShopAndInvalidCodesCannotBeInstalled) {
  // The first two are the demo shop's code, plain and with dashes, so the dashes do not get it
  // past the refusal.
  for (const char* id : {"0812345678", "081-234-5678", "66891234567", "0591234567", ""}) {
    EXPECT_EQ(scopeFailureOf(scope_.installForNewAccount(id)), "รหัสร้านไม่ถูกต้อง") << id;
  }
  // The refusal comes before anything is written, so not even the folder exists.
  EXPECT_FALSE(fs::exists(temp_.path() / "tamberlo-local-shop-scopes-v1"));
  // The demo shop's code is a shop code: asked, it is simply not device-only.
  EXPECT_FALSE(scope_.isDeviceOnly("0812345678").get());
}

TEST_F(LocalShopCloudScopeTest, ForeignMarkerTextFailsTheCheck) {
  fs::create_directories(markerOf("0891234567").parent_path());
  // The added line end makes this differ from the marker. The check then fails with a message of
  // its own; it neither lets the shop through nor calls it device-only.
  std::ofstream(markerOf("0891234567"), std::ios::binary) << "device_only_no_cloud_authority_v1\n";
  EXPECT_EQ(scopeFailureOf(scope_.requireCloud("0891234567")), "อ่านขอบเขตข้อมูลร้านไม่ได้ กรุณาลองใหม่");
  EXPECT_FALSE(scope_.isKnownDeviceOnly("0891234567"));
}

TEST_F(LocalShopCloudScopeTest, RunCloudRunsTheActionOnlyForACloudShop) {
  int runs = 0;
  auto action = [&runs] {
    ++runs;
    return Future<int>::value(7);
  };
  EXPECT_EQ(scope_.runCloud<int>("0891234567", action).get(), 7);
  scope_.installForNewAccount("0891234567").get();
  // The action is the same one that ran before the install. The refusal comes first, so the count
  // below stays at 1.
  EXPECT_TRUE(scope_.runCloud<int>("0891234567", action).hasError());
  EXPECT_EQ(runs, 1);
}

// The opener and the Subscription it returns both hold this object's address, so the stream must
// outlive the watch. The tests get that by declaring the stream first.
struct FakeStream {
  std::function<void(const int&)> push;
  int opened = 0;
  bool cancelled = false;
  std::function<Subscription(std::function<void(const int&)>)> opener() {
    return [this](std::function<void(const int&)> listener) {
      ++opened;
      push = std::move(listener);
      return Subscription([this] { cancelled = true; });
    };
  }
};

TEST_F(LocalShopCloudScopeTest, WatchCloudNeverOpensForADeviceOnlyShop) {
  scope_.installForNewAccount("0891234567").get();
  FakeStream stream;
  std::vector<std::string> errors;
  // The error callback receives an exception_ptr. Wrapping it in a failed future lets
  // scopeFailureOf read its type and message.
  Subscription watch = scope_.watchCloud<int>(
      "0891234567", stream.opener(), [](const int&) { ADD_FAILURE() << "event passed on"; },
      [&errors](std::exception_ptr e) { errors.push_back(scopeFailureOf(Future<void>::error(e))); });
  EXPECT_EQ(stream.opened, 0);
  EXPECT_EQ(errors, std::vector<std::string>{kRefusal});
}

TEST_F(LocalShopCloudScopeTest, WatchCloudChecksBeforeEveryEvent) {
  FakeStream stream;
  std::vector<int> events;
  std::vector<std::string> errors;
  Subscription watch = scope_.watchCloud<int>(
      "0891234567", stream.opener(), [&events](const int& e) { events.push_back(e); },
      [&errors](std::exception_ptr e) { errors.push_back(scopeFailureOf(Future<void>::error(e))); });
  // Asserted, because push is empty until the stream has been opened and calling it would throw.
  ASSERT_EQ(stream.opened, 1);
  stream.push(1);
  stream.push(2);
  // The shop becomes device-only while the watch is open. Events 1 and 2 have passed, and event 3
  // turns into a single refusal.
  scope_.installForNewAccount("0891234567").get();
  stream.push(3);
  EXPECT_EQ(events, (std::vector<int>{1, 2}));
  EXPECT_EQ(errors, std::vector<std::string>{kRefusal});
  // Cancelling the outer watch must reach the subscription of the stream underneath.
  watch.cancel();
  EXPECT_TRUE(stream.cancelled);
}

}  // namespace
}  // namespace tamberlo
