/*
 * Tests two ways of calling cloud functions. `call` runs a handler registered by name with the
 * store's callables, and a name without a handler fails; `callHttps` sends a request through the
 * HTTP client given to the cloud client. Errors on either way reach the caller as coded failures
 * in the returned future, and faults or offline mode set on a client strike both.
 */
#include "platform/cloud/embedded_functions.hpp"

#include <gtest/gtest.h>

#include "tests/platform/cloud/cloud_test_support.hpp"

namespace tamberlo {
namespace {

using cloud_test::CloudWorld;

// No handler has been registered under this name in the new world, and the caller learns that
// through the code "unimplemented".
TEST(EmbeddedFunctions, FunctionOnlyAServerCanPerformFails) {
  CloudWorld world;
  auto reply = world.till.functions().call("signInShopPassword", {{"storeId", "0812345678"}});
  EXPECT_EQ(world.failureCode(reply), "unimplemented");
}

TEST(EmbeddedFunctions, RegisteredHandlerAnswersWithTheCallersIdentity) {
  CloudWorld world;
  // The handler returns the uid it was handed, so the test can see which identity came with the
  // call. That uid comes from the client's sign-in, not from the data sent.
  world.store.callables().add("getShopPasswordMode", [](const CloudMap& data, const CallableCaller& caller) {
    return Future<CloudMap>::value(
        {{"storeId", data.at("storeId")}, {"cloudPasswordEnabled", true}, {"caller", caller.uid}});
  });
  // Signs in before calling, because the handler sees the identity the client has when the call is
  // made.
  world.settle(world.till.auth().signInWithCustomToken(
      world.store.users().mintCustomToken("shop_abc", {{"shopPasswordStoreId", "0812345678"}})));
  const CloudMap reply = world.settle(world.till.functions().call("getShopPasswordMode", {{"storeId", "0812345678"}}));
  EXPECT_EQ(reply.at("storeId").asString(), "0812345678");
  EXPECT_TRUE(reply.at("cloudPasswordEnabled").asBool());
  EXPECT_EQ(reply.at("caller").asString(), "shop_abc");
  // Signed out, the other till calls anonymously.
  EXPECT_EQ(
      world.settle(world.otherTill.functions().call("getShopPasswordMode", {{"storeId", "1"}})).at("caller").asString(),
      "");
}

TEST(EmbeddedFunctions, HandlerErrorsCarryCodeMessageAndDetails) {
  CloudWorld world;
  // Reports its error through a failed future; code, message and details must all reach the caller
  // unchanged.
  world.store.callables().add(
      "updateShopPasswordSecurity", [](const CloudMap&, const CallableCaller&) -> Future<CloudMap> {
        return Future<CloudMap>::failed(CloudException(cloud_code::kAborted, "answer lost",
                                                       CloudMap{{"reason", "security_update_may_have_completed"}}));
      });
  // Throws instead of returning a failed future. The plain exception must still arrive as a coded
  // failure, "internal", rather than escape to whoever runs the scheduler.
  world.store.callables().add("broken", [](const CloudMap&, const CallableCaller&) -> Future<CloudMap> {
    throw std::runtime_error("handler bug");
  });
  auto reply = world.till.functions().call("updateShopPasswordSecurity", {});
  world.scheduler.runUntilIdle();
  try {
    reply.get();
    // Without this line a call that wrongly succeeded would skip the checks in the catch block and
    // pass.
    ADD_FAILURE() << "expected a failure";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), "aborted");
    EXPECT_EQ(e.message(), "answer lost");
    EXPECT_EQ(e.details().asMap().at("reason").asString(), "security_update_may_have_completed");
  }
  EXPECT_EQ(world.failureCode(world.till.functions().call("broken", {})), "internal");
}

TEST(EmbeddedFunctions, OfflineOrFaultedCallsFail) {
  CloudWorld world;
  world.store.callables().add("f", [](const CloudMap&, const CallableCaller&) { return Future<CloudMap>::value({}); });
  // Planned for one call only, so the later "unavailable" is due to offline mode alone, and the
  // last call succeeds once that is lifted.
  world.till.faults().failNext(1, cloud_code::kDeadlineExceeded);
  EXPECT_EQ(world.failureCode(world.till.functions().call("f", {})), "deadline-exceeded");
  world.till.faults().setOffline(true);
  EXPECT_EQ(world.failureCode(world.till.functions().call("f", {})), "unavailable");
  world.till.faults().setOffline(false);
  EXPECT_NO_THROW(world.settle(world.till.functions().call("f", {})));
}

// Answers every request with 200 and keeps what it was sent.
class RecordingHttpClient : public HttpClient {
 public:
  Future<HttpResponse> send(HttpRequest request) override {
    // Requests are kept in sending order, and the returned future is already complete, so any
    // waiting seen in a test comes from the cloud client.
    sent.push_back(request);
    return Future<HttpResponse>::value({200, {}, R"({"ok":true})"});
  }
  std::vector<HttpRequest> sent;
};

TEST(EmbeddedFunctions, HttpsFunctionsGoThroughTheHttpClient) {
  CloudWorld world;
  RecordingHttpClient http;
  // This base address ends in a slash and the one in the next test does not. The URL expected
  // below has a single slash before the function name.
  EmbeddedCloudClient client(world.store, {.http = &http, .functionsBaseUrl = "https://functions.example/"});
  // The url set here is replaced by base address plus function name, while method and body are
  // passed on as they are.
  HttpRequest request{
      .method = "POST", .url = "ignored", .headers = {{"Content-Type", "application/json"}}, .body = "{}"};
  EXPECT_EQ(world.settle(client.functions().callHttps("beamBoltApi", request)).status, 200);
  ASSERT_EQ(http.sent.size(), 1u);
  EXPECT_EQ(http.sent[0].url, "https://functions.example/beamBoltApi");
  EXPECT_EQ(http.sent[0].method, "POST");
  EXPECT_EQ(http.sent[0].body, "{}");

  // A name never changes where the request goes.
  EXPECT_EQ(world.failureCode(client.functions().callHttps("../admin", request)), "invalid-argument");
  // The count is still 1, so the refused name was stopped before it reached the HTTP client.
  EXPECT_EQ(http.sent.size(), 1u);
}

TEST(EmbeddedFunctions, PlannedFaultsAndOfflineStrikeHttpsFunctions) {
  CloudWorld world;
  RecordingHttpClient http;
  EmbeddedCloudClient client(world.store, {.http = &http, .functionsBaseUrl = "https://functions.example"});
  const HttpRequest request{.method = "POST", .body = "{}"};

  client.faults().failNext(1, cloud_code::kDeadlineExceeded);
  EXPECT_EQ(world.failureCode(client.functions().callHttps("beamBoltApi", request)), "deadline-exceeded");
  // A planned failure strikes before sending, so the function behind the address never sees the
  // request.
  EXPECT_TRUE(http.sent.empty());

  client.faults().hangNext(1);
  auto hung = client.functions().callHttps("beamBoltApi", request);
  // A hang holds back the request itself and not just its answer: after ten minutes of virtual
  // time nothing has been sent.
  world.scheduler.advance(std::chrono::minutes(10));
  EXPECT_FALSE(hung.isDone());
  EXPECT_TRUE(http.sent.empty());

  // A late call reaches the function only when its delay has passed.
  client.faults().completeLateNext(1, std::chrono::seconds(60));
  auto late = client.functions().callHttps("beamBoltApi", request);
  world.scheduler.advance(std::chrono::seconds(59));
  EXPECT_TRUE(http.sent.empty());
  world.scheduler.advance(std::chrono::seconds(1));
  EXPECT_TRUE(late.isDone());
  // This is the first request to be sent at all, since the failed and the hung call added none.
  EXPECT_EQ(http.sent.size(), 1u);

  client.faults().setOffline(true);
  EXPECT_EQ(world.failureCode(client.functions().callHttps("beamBoltApi", request)), "unavailable");
  EXPECT_EQ(http.sent.size(), 1u);
}

// Nothing in this test gives `world.till` a base address, and the call fails with
// "failed-precondition" instead of sending a request without a target.
TEST(EmbeddedFunctions, HttpsFunctionsWithoutAnAddressFail) {
  CloudWorld world;
  EXPECT_EQ(world.failureCode(world.till.functions().callHttps("priceCheckApi", {})), "failed-precondition");
}

}  // namespace
}  // namespace tamberlo
