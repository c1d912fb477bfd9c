/*
 * Gives a member card its portal link after making sure the digest of the device's token is
 * registered in the cloud. prepare shares a running preparation through pending_ and puts a time
 * limit on it; runPreparation then calls either the given function or registerDigest. That step
 * gets the token from preferences, builds the link and, when the member passed in lacks the
 * digest, adds it to the member's row in a transaction. The cloud scope is asked again after
 * awaits, since it may have changed while they ran.
 */
#include "services/members/member_point_card_access.hpp"

#include <algorithm>

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "platform/cloud/cloud_value_json.hpp"
#include "platform/codec/base64.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/crypto/secure_random.hpp"
#include "services/cloud_sync/ensure_cloud_payload_fits.hpp"
#include "services/members/member_cloud_sync.hpp"
#include "services/members/member_join_cloud.hpp"
#include "services/print/member_cards/member_portal_link.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// 24 bytes encode to 24 / 3 * 4 = 32 base64url characters without padding, so the two constants
// must change together.
constexpr size_t kTokenBytes = 24;
constexpr size_t kTokenLength = 32;
constexpr const char* kPrepareLabel = "pointCard.prepare";
constexpr const char* kSyncFirst = "กรุณาซิงค์สมาชิกให้สำเร็จก่อนพิมพ์บัตร";

bool containsText(const CloudValue* list, const std::string& text) {
  if (!list || list->type() != CloudValue::Type::Array) return false;
  const auto& items = list->asArray();
  return std::any_of(items.begin(), items.end(),
                     [&](const CloudValue& v) { return v.type() == CloudValue::Type::String && v.asString() == text; });
}

bool textFieldIs(const CloudMap& map, const char* key, const std::string& expected) {
  auto found = map.find(key);
  return found != map.end() && found->second.type() == CloudValue::Type::String && found->second.asString() == expected;
}

const CloudValue* fieldOf(const CloudMap& map, const char* key) {
  auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

MemberPointCardAccess::MemberPointCardAccess(MemberCloudEnvironment environment, Preferences& preferences,
                                             std::string portalHost)
    : env_(std::move(environment)), preferences_(preferences), portalHost_(std::move(portalHost)) {}

// Accepts exactly the base64url alphabet at the fixed length. A stored value that fails this is
// replaced by a new token, whose digest then has to be registered anew.
bool MemberPointCardAccess::isWellFormedToken(std::string_view token) {
  return token.size() == kTokenLength && std::all_of(token.begin(), token.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
         });
}

Future<std::string> MemberPointCardAccess::localToken(const std::string& storeId, const std::string& memberId) {
  // The shop code goes into the key as given, not normalised, so calls must spell it the same way
  // to find the same token.
  std::string key(pref_keys::kMemberPointCardPrefix);
  key += storeId + ":" + memberId;
  if (auto stored = preferences_.getString(key); stored && isWellFormedToken(*stored)) {
    return Future<std::string>::value(*stored);
  }
  std::string token = base64UrlEncode(secureRandomBytes(kTokenBytes), false);
  // A device key of its own, not shop data: written directly, not fenced.
  if (!preferences_.setString(key, token)) return Future<std::string>::failed(StateError("บันทึก QR ไม่สำเร็จ"));
  return Future<std::string>::value(token);
}

Future<std::string> MemberPointCardAccess::prepare(const Member& member, std::optional<Register> registerKey) {
  const std::string key = member.storeId + ":" + member.id;
  // A second call for the same member gets the running future, and its own registerKey is not
  // used.
  if (auto running = pending_.find(key); running != pending_.end()) return running->second;
  Future<std::string> run =
      withTimeout(env_.scheduler, runPreparation(member, std::move(registerKey)), kPrepareLimit, kPrepareLabel)
          .onError([](std::exception_ptr error) -> std::string {
            try {
              std::rethrow_exception(error);
            } catch (const TimeoutError& timeout) {
              // A timeout raised by an inner step has another label and passes through unchanged;
              // only the limit set here becomes the message about 15 seconds.
              if (timeout.label() != kPrepareLabel) throw;
              throw StateError("สร้าง QR ไม่สำเร็จภายใน 15 วินาที กรุณาตรวจอินเทอร์เน็ตแล้วลองใหม่");
            }
          });
  // Stored before the completion callback is attached, so the callback has an entry to erase even
  // if the run has already ended.
  pending_.insert_or_assign(key, run);
  run.onComplete([this, key, run](const Future<std::string>&) {
    // The entry is looked up again and erased only when done, so a newer preparation still running
    // under the same key is left in place.
    auto found = pending_.find(key);
    if (found != pending_.end() && found->second.isDone()) pending_.erase(found);
  });
  return run;
}

// The member is taken by value because the coroutine can outlive the caller's reference.
Future<std::string> MemberPointCardAccess::runPreparation(Member member, std::optional<Register> registerKey) {
  // Asked before and after the registration, so no link is handed out if the shop's cloud scope
  // was lost meanwhile.
  co_await env_.scope.requireCloud(member.storeId);
  std::string link = registerKey ? co_await (*registerKey)(member) : co_await registerDigest(member);
  co_await env_.scope.requireCloud(member.storeId);
  co_return link;
}

Future<std::string> MemberPointCardAccess::registerDigest(Member member) {
  co_await env_.scope.requireCloud(member.storeId);
  DemoShop::requireCloudFeature(member.storeId);
  if (!env_.cloudAvailable()) throw StateError("เชื่อมต่ออินเทอร์เน็ตเพื่อสร้าง QR บัตรสมาชิก");
  // The normalised code names the shop in the link and in the cloud document, while the scope
  // checks and the local token use the code as the member holds it.
  const std::string storeId = normalizePhone(member.storeId);
  const std::string token = co_await localToken(member.storeId, member.id);
  const std::string link = memberPortalLink(env_.scope, storeId, member.id, token, portalHost_);
  const std::string digest = sha256Hex(token);
  co_await env_.scope.requireCloud(member.storeId);
  const auto& held = member.pointCardHashes;
  // The digest is already on the member passed in, so the link is ready without a transaction.
  if (std::find(held.begin(), held.end(), digest) != held.end()) co_return link;
  const std::string memberId = member.id;
  // The values are captured by copy because the function may run twice, and each attempt must read
  // the document afresh. The 12 s timeout lies under the 15 s limit of prepare.
  co_await env_.documents.runTransaction(
      [this, storeId, memberId, digest](Transaction& transaction) {
        return addDigestInTransaction(transaction, storeId, memberId, digest);
      },
      TransactionOptions{.timeout = 12s, .maxAttempts = 2});
  co_return link;
}

Future<CloudValue> MemberPointCardAccess::addDigestInTransaction(Transaction& transaction, std::string storeId,
                                                                 std::string memberId, std::string digest) {
  const DocumentPath path = CollectionPath(MemberCloudSync::kCollection).doc(storeId);
  DocumentSnapshot document = co_await transaction.get(path);
  CloudArray members;
  if (const CloudValue* list = fieldOf(document.data, "members"); list && list->type() == CloudValue::Type::Array) {
    members = list->asArray();
  }
  // Both id and shop must match as text; rows of another kind are passed over but stay in the list
  // that is written back.
  std::vector<size_t> matches;
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].type() != CloudValue::Type::Map) continue;
    const CloudMap& row = members[i].asMap();
    if (textFieldIs(row, "id", memberId) && textFieldIs(row, "storeId", storeId)) matches.push_back(i);
  }
  // Without exactly one row there is no clear place for the digest. No row is acceptable when the
  // member's sign-up document already holds the digest; two or more rows fail whatever the sign-up
  // says.
  if (matches.size() != 1) {
    DocumentSnapshot signUp = co_await transaction.get(CollectionPath(MemberJoinCloud::kCollection).doc(memberId));
    const bool registeredSignUp = matches.empty() && signUp.exists && textFieldIs(signUp.data, "storeId", storeId) &&
                                  textFieldIs(signUp.data, "id", memberId) &&
                                  containsText(fieldOf(signUp.data, "pointCardHashes"), digest);
    if (registeredSignUp) co_return CloudValue();
    throw StateError(kSyncFirst);
  }
  CloudMap row = members[matches.front()].asMap();
  const CloudValue* hashes = fieldOf(row, "pointCardHashes");
  // The cloud row may be newer than the member passed in, so the digest is looked for again; this
  // also makes a repeated attempt harmless.
  if (containsText(hashes, digest)) co_return CloudValue();
  CloudArray digests = hashes && hashes->type() == CloudValue::Type::Array ? hashes->asArray() : CloudArray{};
  // Checked after the search, so a card already registered still works at the limit. With 31
  // digests one more is added; with 32 a new one is refused.
  if (digests.size() >= kMaxDigests) throw StateError("QR สมาชิกครบจำนวนแล้ว กรุณาติดต่อผู้ดูแล");
  digests.push_back(digest);
  row.insert_or_assign("pointCardHashes", CloudValue(std::move(digests)));
  members[matches.front()] = CloudValue(std::move(row));
  // The size check needs the whole document as it would be after the change, although the update
  // sends just the members field.
  CloudMap changed = document.data;
  changed.insert_or_assign("members", CloudValue(members));
  ensureCloudPayloadFits(cloudMapToJson(changed));
  // The last check before the write, as the reads above may have taken time.
  co_await env_.scope.requireCloud(storeId);
  transaction.update(path, CloudMap{{"members", CloudValue(std::move(members))}});
  co_return CloudValue();
}

}  // namespace tamberlo
