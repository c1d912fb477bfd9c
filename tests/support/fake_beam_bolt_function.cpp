/*
 * Answers card-terminal requests from a small state machine kept in memory. send() records the
 * request and, unless replies are held, hands its body to answer(), which picks a branch by
 * "operation". "create" adds an attempt under its reference; the later operations find it by the
 * id that reply gave out. Tests steer the outcome through then() and the public settings.
 */
#include "tests/support/fake_beam_bolt_function.hpp"

#include <stdexcept>

namespace tamberlo::testing {

using nlohmann::ordered_json;

// The attempt must already exist, so script it after its "create": attempt() throws for an unknown
// reference, and for an empty one unless there is exactly one attempt.
void FakeBeamBoltFunction::then(const std::string& reference, std::vector<std::string> statuses) {
  for (auto& status : statuses) attempt(reference).upcoming.push_back(std::move(status));
}

FakeBeamBoltFunction::Attempt& FakeBeamBoltFunction::attempt(const std::string& reference) {
  if (reference.empty()) {
    if (attempts_.size() != 1) throw std::logic_error("expected exactly one attempt");
    return attempts_.begin()->second;
  }
  return attempts_.at(reference);
}

FakeBeamBoltFunction::Attempt* FakeBeamBoltFunction::byId(const std::string& id) {
  for (auto& [reference, attempt] : attempts_) {
    if (attempt.id == id) return &attempt;
  }
  return nullptr;
}

std::vector<ordered_json> FakeBeamBoltFunction::bodies(const std::string& operation) const {
  std::vector<ordered_json> found;
  for (const auto& request : requests_) {
    ordered_json body = ordered_json::parse(request.body);
    if (body.value("operation", "") == operation) found.push_back(std::move(body));
  }
  return found;
}

ordered_json FakeBeamBoltFunction::attemptReply(const Attempt& attempt) const {
  ordered_json reply{{"attemptId", attempt.id}, {"status", attempt.status}};
  if (attempt.status != "approved") return reply;
  reply.update(ordered_json{{"amount", attempt.amount},
                            {"currency", "THB"},
                            {"testMode", false},
                            {"chargeId", "ch_" + attempt.id},
                            {"intentId", "pi_" + attempt.id},
                            {"terminalId", "BOLT-1"},
                            {"merchantId", "MER-1"},
                            {"maskedPan", "****4242"},
                            {"cardBrand", "VISA"}});
  // Overrides apply to approved replies alone. With {"testMode": true, "cardBrand": null} the
  // reply says test mode and has no card brand.
  for (auto it = approvalOverrides.begin(); it != approvalOverrides.end(); ++it) {
    if (it->is_null()) {
      reply.erase(it.key());
    } else {
      reply[it.key()] = *it;
    }
  }
  return reply;
}

ordered_json FakeBeamBoltFunction::answer(const ordered_json& body, int& status) {
  const std::string operation = body.value("operation", "");
  if (operation.starts_with("onboarding_") || operation == "pair" || operation == "connection") {
    auto scripted = panelReplies.find(operation);
    if (scripted != panelReplies.end()) {
      status = scripted->second.status;
      return scripted->second.body;
    }
    return operation.starts_with("onboarding_") ? ordered_json{{"status", "not_requested"}}
                                                : ordered_json{{"paired", false}};
  }
  if (operation == "create") {
    const std::string reference = body.value("reference", "");
    auto [it, created] = attempts_.try_emplace(reference);
    if (created) {
      // try_emplace has already added the entry, so the first attempt is "att-1". A repeated
      // "create" skips this and keeps the first amount and the current status.
      it->second = {.id = "att-" + std::to_string(attempts_.size()),
                    .reference = reference,
                    .amount = body.value("amount", ordered_json()),
                    .status = firstStatus};
    }
    return attemptReply(it->second);
  }
  // The operations below need a known attempt, so an unknown operation with an unknown id gets
  // 404, not 400.
  Attempt* found = byId(body.value("attemptId", ""));
  if (!found) {
    status = 404;
    return {{"message", "ไม่พบรายการนี้"}};
  }
  if (operation == "status") {
    // Moves one status before answering. After then() with "pending" and "approved", the first
    // request answers "pending", the second "approved", and later ones stay there.
    if (!found->upcoming.empty()) {
      found->status = found->upcoming.front();
      found->upcoming.pop_front();
    }
    return attemptReply(*found);
  }
  if (operation == "cancel") {
    // An attempt that has left "pending" keeps its status, so cancelling an approved one answers
    // "approved".
    if (cancelConfirms && found->status == "pending") found->status = "cancelled";
    return {{"status", found->status}};
  }
  if (operation == "ack") {
    found->acknowledged = true;
    return ordered_json::object();
  }
  status = 400;  // an error without a message of its own
  return ordered_json::object();
}

Future<HttpResponse> FakeBeamBoltFunction::send(HttpRequest request) {
  requests_.push_back(request);
  // A held request is recorded but never reaches answer(), so a held "create" adds no attempt and
  // charges() does not rise.
  if (holdReplies) {
    held_.emplace_back();
    return held_.back().future();
  }
  // Stays 200 unless answer() sets another; error statuses too arrive as a completed response, not
  // as a failed future.
  int status = 200;
  const ordered_json reply = answer(ordered_json::parse(request.body), status);
  return Future<HttpResponse>::value({status, {{"content-type", "application/json"}}, reply.dump()});
}

}  // namespace tamberlo::testing
