/*
 * Sends Beam operations to the cloud function and keeps each shop's pending payment record in
 * preferences. Every operation passes through call, which checks the shop's cloud scope, gets the
 * user's token and the terminal id, and turns a failed reply into a StateError. The record is
 * written before a charge and removed only by clearPending, so acknowledge and cancel call the
 * function first and drop the record afterwards.
 */
#include "services/payments/beam_bolt_api.hpp"

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {
namespace {

using nlohmann::ordered_json;

constexpr const char* kUnreachable = "ติดต่อ Beam ไม่สำเร็จ";

// A missing key and a value that is not a string both read as empty, so callers need only one
// check.
std::string textAt(const ordered_json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The reply as an object; anything else is no answer.
ordered_json replyObject(const std::string& body) {
  // Parsing without exceptions gives a discarded value for bad JSON, which is not an object and so
  // fails the check below.
  ordered_json reply = ordered_json::parse(body, nullptr, false);
  if (!reply.is_object()) throw StateError(kUnreachable);
  return reply;
}

bool nobodySignedIn(const CloudException& error) {
  return error.code() == cloud_code::kNoCurrentUser || error.code() == cloud_code::kUserNotFound;
}

}  // namespace

Future<std::string> BeamBoltApi::idToken() {
  if (!cloud_.auth.currentUser().signedIn()) co_return std::string();
  std::string token;
  try {
    const IdTokenResult result = co_await cloud_.auth.idToken(false);
    token = result.token;
  } catch (const CloudException& error) {
    // Having no user is not an error here: the token stays empty and call answers with its sign-in
    // message. Other cloud errors pass through.
    if (!nobodySignedIn(error)) throw;
  }
  co_return token;
}

Future<ordered_json> BeamBoltApi::call(std::string operation, std::string storeId, ordered_json fields) {
  co_await scope_.requireCloud(storeId);
  DemoShop::requireExternalConnection(storeId);
  const std::string token = co_await idToken();
  if (token.empty()) throw StateError("ต้องเข้าสู่บัญชี Google/Apple ที่ได้รับสิทธิ์ Beam ของร้านก่อน");
  const std::string deviceId = co_await terminalId();
  // Checked again because the awaits above give the shop's state time to change before anything is
  // sent.
  co_await scope_.requireCloud(storeId);

  // A key the fields already hold keeps its place and takes the new value.
  ordered_json body = fields.is_object() ? std::move(fields) : ordered_json::object();
  // These three are set after the caller's fields, so a field of the same name cannot override
  // them.
  body["operation"] = operation;
  body["storeId"] = storeId;
  body["terminalId"] = deviceId;
  HttpRequest request{
      .method = "POST",
      .headers = {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}},
      .body = body.dump(),
      .timeout = kCallLimit,
  };
  Future<HttpResponse> sent = cloud_.functions.callHttps(kFunctionName, std::move(request));
  // The limit bounds the whole wait here as well as the request itself, so the caller gets an
  // answer even if the request's own timeout does not fire.
  const HttpResponse response =
      co_await withTimeout(scheduler_, sent, kCallLimit, std::string(kFunctionName) + " " + operation);
  // Parsed before the status is looked at, so an error page that is not JSON gives the general
  // unreachable message, while a 409 with a "message" text fails with that text.
  ordered_json reply = replyObject(response.body);
  if (response.status == 200) co_return reply;
  const std::string message = textAt(reply, "message");
  throw StateError(message.empty() ? kUnreachable : message);
}

Future<std::string> BeamBoltApi::terminalId() {
  const std::string key(pref_keys::kBeamTerminal);
  const auto stored = preferences_.getString(key);
  if (stored && !stored->empty()) co_return *stored;
  const std::string made = newUuidV4();
  const bool saved = co_await deletionGuardedSetString(fence_, preferences_, key, made);
  // An id that was not saved is not handed out, since the next call would make a different one for
  // the same device.
  if (!saved) throw StateError("บันทึกรหัสเครื่องไม่สำเร็จ");
  co_return made;
}

std::string BeamBoltApi::pendingKey(const std::string& storeId) {
  return pref_keys::perShop(pref_keys::kBeamPendingPrefix, storeId);
}

Future<std::optional<ordered_json>> BeamBoltApi::pending(const std::string& storeId) const {
  const auto text = preferences_.getString(pendingKey(storeId));
  // No value means no pending payment, which is different from the empty object given for an
  // unreadable record.
  if (!text) return Future<std::optional<ordered_json>>::value(std::nullopt);
  ordered_json record = ordered_json::parse(*text, nullptr, false);
  // An unreadable record still stands for a payment that may have been
  // taken: it blocks like any other until it is settled.
  if (!record.is_object()) record = ordered_json::object();
  return Future<std::optional<ordered_json>>::value(std::move(record));
}

void BeamBoltApi::savePending(const std::string& storeId, const ordered_json& record) {
  // The throw matters to a charge: it saves before sending, so a record that cannot be stored
  // stops the request.
  if (!preferences_.setString(pendingKey(storeId), record.dump())) {
    throw StateError("บันทึกรายการ Bolt+ ไม่สำเร็จ ห้ามสร้างยอดใหม่");
  }
}

void BeamBoltApi::clearPending(const std::string& storeId) { preferences_.remove(pendingKey(storeId)); }

Future<void> BeamBoltApi::markRecorded(std::string storeId, std::string receiptNo) {
  const auto record = co_await pending(storeId);
  if (!record) throw StateError("ไม่พบรายการ Bolt+ ที่บันทึกบิล");
  ordered_json recorded = *record;
  // The presence of this key is what makes the terminal refuse another charge for the shop until
  // the record is dropped.
  recorded["receiptNo"] = receiptNo;
  savePending(storeId, recorded);
}

Future<std::string> BeamBoltApi::attemptIdOf(const std::string& storeId, const char* missingMessage) const {
  const auto record = co_await pending(storeId);
  const std::string attemptId = record ? textAt(*record, "attemptId") : std::string();
  // Covers both a missing record and one saved before the function answered with an attempt id.
  if (attemptId.empty()) throw StateError(missingMessage);
  co_return attemptId;
}

Future<void> BeamBoltApi::acknowledge(std::string storeId) {
  const std::string attemptId = co_await attemptIdOf(storeId, "ไม่พบเลขรายการ Bolt+");
  // If the call throws, the record stays and the acknowledgement can be tried again.
  co_await call("ack", storeId, {{"attemptId", attemptId}});
  clearPending(storeId);
}

Future<ordered_json> BeamBoltApi::cancel(std::string storeId) {
  const std::string attemptId = co_await attemptIdOf(storeId, "ยังไม่ทราบเลขรายการ ตรวจใน Lighthouse ก่อน");
  ordered_json reply = co_await call("cancel", storeId, {{"attemptId", attemptId}});
  // Any other status, such as "pending", keeps the record, because the payment may still go
  // through.
  if (textAt(reply, "status") == "cancelled") clearPending(storeId);
  co_return reply;
}

}  // namespace tamberlo
