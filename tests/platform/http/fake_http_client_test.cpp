#include "platform/http/fake_http_client.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

HttpRequest requestOf(std::string method, std::string url, std::string body = "") {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.body = std::move(body);
  return request;
}

TEST(FakeHttpClient, AnswersInScriptedOrderAndRecordsRequests) {
  FakeHttpClient http;
  const std::string url = "https://fn.test/priceCheck";
  http.respond("POST", url, HttpResponse{503, {}, ""});
  http.respond("POST", url, HttpResponse{200, {}, "ok"});
  http.failWith("GET", url, HttpError("offline"));

  EXPECT_EQ(http.send(requestOf("POST", url, "1")).get().status, 503);
  EXPECT_EQ(http.send(requestOf("POST", url, "2")).get().body, "ok");
  EXPECT_EQ(http.send(requestOf("POST", url, "3")).get().body, "ok");  // last repeats
  EXPECT_THROW(http.send(requestOf("GET", url)).get(), HttpError);
  EXPECT_THROW(http.send(requestOf("GET", url + "?x")).get(), HttpError);  // not scripted

  ASSERT_EQ(http.requests().size(), 5u);
  EXPECT_EQ(http.requests()[1].body, "2");
  EXPECT_EQ(http.requests()[4].url, url + "?x");
}

}  // namespace
}  // namespace tamberlo
