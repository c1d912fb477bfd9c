#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http/http_client.hpp"

namespace tamberlo::testing {

// Plays the card-terminal cloud function behind the HttpClient of an
// embedded cloud client. Like the real one it keeps one attempt per
// "reference": a repeated "create" answers for that same attempt and never
// starts a second charge. Attempts wait at the terminal ("pending") until
// the test scripts their next statuses; an approval answers with the
// attempt's own amount in THB outside test mode unless the test overrides
// fields of the reply.
class FakeBeamBoltFunction : public HttpClient {
 public:
  struct Attempt {
    std::string id;
    std::string reference;
    nlohmann::ordered_json amount;
    std::string status = "pending";
    // Statuses the next "status" requests move to, one each.
    std::deque<std::string> upcoming{};
    bool acknowledged = false;
  };

  Future<HttpResponse> send(HttpRequest request) override;

  // The status a new attempt starts with (default "pending").
  std::string firstStatus = "pending";
  // Whether "cancel" cancels at once (default) or the terminal stays pending.
  bool cancelConfirms = true;
  // The answer of an operation of the settings panels ("onboarding_status",
  // "onboarding_request", "pair", "connection"); one without a script
  // answers {"status": "not_requested"} or {"paired": false}.
  struct ScriptedReply {
    int status = 200;
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
  };
  std::map<std::string, ScriptedReply> panelReplies;
  // While set, requests are kept unanswered (their promises stay here).
  bool holdReplies = false;
  // Merged into every approved reply; a null value removes the key.
  nlohmann::ordered_json approvalOverrides = nlohmann::ordered_json::object();

  // Scripts the statuses the attempt of `reference` moves through.
  void then(const std::string& reference, std::vector<std::string> statuses);
  // The attempt of the only reference, or of `reference`.
  Attempt& attempt(const std::string& reference = "");

  int charges() const { return static_cast<int>(attempts_.size()); }
  const std::vector<HttpRequest>& requests() const { return requests_; }
  // The decoded bodies of the requests of one operation, in order.
  std::vector<nlohmann::ordered_json> bodies(const std::string& operation) const;

 private:
  nlohmann::ordered_json answer(const nlohmann::ordered_json& body, int& status);
  nlohmann::ordered_json attemptReply(const Attempt& attempt) const;
  Attempt* byId(const std::string& id);

  std::map<std::string, Attempt> attempts_;  // by reference
  std::vector<HttpRequest> requests_;
  std::vector<Promise<HttpResponse>> held_;
};

}  // namespace tamberlo::testing
