/*
 * Checks how the member sign-up page finds a shop's name and logo over the document store's REST
 * interface. A load asks for the shopMemberBranding projection first and turns to shopProfiles
 * when that is missing or can't be read. A projection that was read but does not fit ends the load
 * without a fallback. BrandingRest scripts the answers and records the requests, and the manual
 * scheduler moves virtual time so that time limits pass without waiting.
 */
#include "services/settings/member_join_branding.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/async/manual_scheduler.hpp"
#include "platform/codec/base64.hpp"
#include "platform/log/memory_logger.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* kBrandingShop = "0891112222";
// Has to match the host and project given in reads(), because send cuts this many characters off
// each URL to find the collection.
constexpr const char* kBrandingPrefix =
    "https://firestore.example/v1/projects/tamberlo-test/databases/(default)/documents/";

// The REST interface as the sign-up page meets it: one scripted answer per
// collection (status and body), a failure to connect, or no answer at all.
class BrandingRest : public HttpClient {
 public:
  struct Answer {
    int status = 200;
    ordered_json body = ordered_json::object();
    bool hang = false;
    bool unreachable = false;
  };
  explicit BrandingRest(bool* closed = nullptr) : closed_(closed) {}
  // Reports the client's end through the caller's flag, which therefore has to outlive the client.
  ~BrandingRest() override {
    if (closed_ != nullptr) *closed_ = true;
  }

  // The request is recorded before the answer is chosen, so failed and hanging reads count too.
  // The collection is the text up to the first slash: "shopProfiles/0891112222?..." gives
  // "shopProfiles". A collection without a script answers 200 with an empty object, because
  // operator[] creates a default Answer.
  Future<HttpResponse> send(HttpRequest request) override {
    requests.push_back(request);
    const std::string rest = request.url.substr(std::string(kBrandingPrefix).size());
    const Answer answer = answers[rest.substr(0, rest.find('/'))];
    if (answer.hang) {
      // The promise is kept so that the future stays pending and the loader's own time limit has
      // to end the read.
      hanging.emplace_back();
      return hanging.back().future();
    }
    if (answer.unreachable) return Future<HttpResponse>::failed(HttpError("connection refused"));
    return Future<HttpResponse>::value({.status = answer.status, .body = answer.body.dump()});
  }

  std::map<std::string, Answer> answers;
  std::vector<HttpRequest> requests;
  std::vector<Promise<HttpResponse>> hanging;

 private:
  bool* closed_;
};

ordered_json brandingText(const std::string& text) { return {{"stringValue", text}}; }

ordered_json brandingProjection(const std::string& storeId, const std::string& name, const std::string& logo = "") {
  return {{"fields",
           {{"storeId", brandingText(storeId)},
            {"shopName", brandingText(name)},
            {"memberLogoBase64", brandingText(logo)},
            {"updatedAt", brandingText("2026-03-10T09:00:00.000")}}}};
}

class MemberJoinBrandingLoadTest : public ::testing::Test {
 protected:
  MemberJoinBrandingReads reads(HttpClient* client) {
    return {.restHost = "firestore.example",
            .projectId = "tamberlo-test",
            .scheduler = loop,
            .logger = logger,
            .client = client};
  }
  // Runs one load to its end by advancing virtual time until the future is done, so hanging reads
  // reach their time limit.
  std::optional<MemberJoinBranding> load(const std::string& storeId = kBrandingShop) {
    auto loading = MemberJoinBranding::load(storeId, reads(&rest));
    testing::advanceWithWorkers(loop, 100ms, 100, [&loading] { return loading.isDone(); });
    EXPECT_TRUE(loading.isDone());
    return loading.get();
  }

  ManualScheduler loop;
  MemoryLogger logger;
  BrandingRest rest;
};

// The phone number is brought to its local form before it goes into the URL: "+66 89-111-2222"
// becomes 0891112222. The name is trimmed and the logo decoded from Base64.
TEST_F(MemberJoinBrandingLoadTest, ReadsTheProjectionThroughAFieldMaskWithoutCredentials) {
  const std::string logo = base64Encode(Bytes{0x89, 'P', 'N', 'G'});
  rest.answers["shopMemberBranding"] = {200, brandingProjection(kBrandingShop, "  ร้านป้าแดง ", logo)};
  EXPECT_EQ(load("+66 89-111-2222"), (MemberJoinBranding{"ร้านป้าแดง", Bytes{0x89, 'P', 'N', 'G'}}));
  ASSERT_EQ(rest.requests.size(), 1u);
  const HttpRequest& request = rest.requests[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url, std::string(kBrandingPrefix) +
                             "shopMemberBranding/0891112222?mask.fieldPaths=storeId&mask.fieldPaths=shopName"
                             "&mask.fieldPaths=memberLogoBase64&mask.fieldPaths=updatedAt");
  EXPECT_TRUE(request.headers.empty()) << "no credentials, no extra headers";
  EXPECT_EQ(load(""), std::nullopt);
  EXPECT_EQ(rest.requests.size(), 1u) << "no shop, no read";
}

// In a profile the nested profile.shopName wins over the flat shopName, which serves when the
// nested one is absent. A name that is not a string value counts as none. A missing document is a
// normal result, so two 404 answers give no branding and no log line.
TEST_F(MemberJoinBrandingLoadTest, AMissingProjectionFallsBackToTheProfile) {
  rest.answers["shopMemberBranding"] = {404};
  rest.answers["shopProfiles"] = {
      200,
      {{"fields",
        {{"shopName", brandingText("ชื่อเก่า")},
         {"profile",
          {{"mapValue",
            {{"fields", {{"shopName", brandingText(" ร้านใหม่ ")}, {"memberLogoBase64", brandingText("!!")}}}}}}}}}}};
  EXPECT_EQ(load(), (MemberJoinBranding{"ร้านใหม่", std::nullopt})) << "invalid Base64 gives no logo";
  ASSERT_EQ(rest.requests.size(), 2u);
  EXPECT_EQ(rest.requests[1].url, std::string(kBrandingPrefix) +
                                      "shopProfiles/0891112222?mask.fieldPaths=profile.shopName"
                                      "&mask.fieldPaths=profile.memberLogoBase64&mask.fieldPaths=shopName");

  rest.answers["shopProfiles"] = {200, {{"fields", {{"shopName", brandingText("ชื่อเก่า")}}}}};
  EXPECT_EQ(load(), (MemberJoinBranding{"ชื่อเก่า", std::nullopt})) << "an older flat profile";
  rest.answers["shopProfiles"] = {200, {{"fields", {{"shopName", {{"integerValue", "5"}}}}}}};
  EXPECT_EQ(load(), std::nullopt);
  rest.answers["shopProfiles"] = {404};
  EXPECT_EQ(load(), std::nullopt);
  EXPECT_FALSE(logger.contains("member branding load failed"));
}

// The profile holds a good name throughout, so an empty result shows that it was not consulted.
// The projection is refused for another shop's id, a blank name, a name of 201 letters or no
// fields; 200 letters are still accepted.
TEST_F(MemberJoinBrandingLoadTest, AProjectionOfAnotherShopOrNameGivesNoBrandingAtAll) {
  rest.answers["shopProfiles"] = {200, {{"fields", {{"shopName", brandingText("ร้านจากโปรไฟล์")}}}}};
  for (const ordered_json& projection :
       {brandingProjection("0899999999", "ร้านอื่น"), brandingProjection(kBrandingShop, " "),
        brandingProjection(kBrandingShop, std::string(201, 'a')), ordered_json::object()}) {
    rest.answers["shopMemberBranding"] = {200, projection};
    rest.requests.clear();
    EXPECT_EQ(load(), std::nullopt) << projection.dump().substr(0, 80);
    EXPECT_EQ(rest.requests.size(), 1u) << "no fallback";
  }
  rest.answers["shopMemberBranding"] = {200, brandingProjection(kBrandingShop, std::string(200, 'a'))};
  EXPECT_TRUE(load().has_value());
}

TEST_F(MemberJoinBrandingLoadTest, ReadFailuresAndTimeOutsOnVirtualTime) {
  rest.answers["shopProfiles"] = {200, {{"fields", {{"shopName", brandingText("ร้านจากโปรไฟล์")}}}}};
  for (const BrandingRest::Answer& failed : {BrandingRest::Answer{.hang = true}, BrandingRest::Answer{.status = 500},
                                             BrandingRest::Answer{.unreachable = true}}) {
    rest.answers["shopMemberBranding"] = failed;
    EXPECT_EQ(load(), (MemberJoinBranding{"ร้านจากโปรไฟล์", std::nullopt})) << "an unreadable projection falls back";
  }

  rest.answers["shopMemberBranding"] = {404};
  rest.answers["shopProfiles"] = {.hang = true};
  auto loading = MemberJoinBranding::load(kBrandingShop, reads(&rest));
  // Time is advanced by hand here because load() would run past the limit. At 3.9 s the profile
  // read is still waiting, and at 4.1 s it has been given up, which is logged, unlike a 404.
  loop.advance(3900ms);
  EXPECT_FALSE(loading.isDone()) << "4 s for the profile read";
  loop.advance(200ms);
  ASSERT_TRUE(loading.isDone());
  EXPECT_EQ(loading.get(), std::nullopt);
  EXPECT_TRUE(logger.contains("member branding load failed: "));

  // Clears the earlier time-out line, so the next check can't match it.
  logger.clear();
  rest.answers["shopProfiles"] = {503, {{"error", "down"}}};
  EXPECT_EQ(load(), std::nullopt);
  EXPECT_TRUE(logger.contains("member branding load failed: Shop branding unavailable (503)"));
}

// With no client given, the loader makes one through newClient and has to destroy it when the load
// ends. The flag must equal isDone at once, whether the load has finished or waits. In the hanging
// case both reads run into their limits, and 9 s of virtual time covers the two together.
TEST_F(MemberJoinBrandingLoadTest, AClientOfItsOwnIsClosedOnEveryPath) {
  for (const BrandingRest::Answer& answer :
       {BrandingRest::Answer{.status = 200, .body = brandingProjection(kBrandingShop, "ร้าน")},
        BrandingRest::Answer{.hang = true}, BrandingRest::Answer{.status = 404}}) {
    bool closed = false;
    MemberJoinBrandingReads own = reads(nullptr);
    own.newClient = [&closed, answer] {
      auto client = std::make_unique<BrandingRest>(&closed);
      client->answers["shopMemberBranding"] = answer;
      client->answers["shopProfiles"] = {.hang = true};
      return client;
    };
    auto loading = MemberJoinBranding::load(kBrandingShop, own);
    EXPECT_EQ(closed, loading.isDone()) << "open while the load waits";
    loop.advance(9s);
    ASSERT_TRUE(loading.isDone());
    EXPECT_TRUE(closed);
  }
}

}  // namespace
}  // namespace tamberlo
