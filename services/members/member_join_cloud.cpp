/*
 * Carries member sign-ups through the cloud. A submitted sign-up becomes one document holding a
 * new member's details and the digest of a card token; the shop's side reads or watches the
 * documents of its code, turns the unconsumed ones into members, and marks them consumed
 * afterwards. Reading comes before marking: pullPending remembers which shop a pending document
 * belonged to, and markConsumed refuses an id it has not seen that way. Store codes go through
 * normalizePhone before they are put in a query or a document.
 */
#include "services/members/member_join_cloud.hpp"

#include <set>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "core/shop_code.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

// A missing field and one of another type both read as empty, so a badly shaped field does not
// throw.
std::string textOf(const CloudMap& data, const char* key) {
  auto found = data.find(key);
  return found != data.end() && found->second.type() == CloudValue::Type::String ? found->second.asString() : "";
}

// Accepts exactly 64 characters of 0-9 and a-f, the length of a SHA-256 in hex; capital letters
// fail.
bool isDigest(const CloudValue& value) {
  if (value.type() != CloudValue::Type::String) return false;
  const std::string& text = value.asString();
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A sign-up registers exactly one card key: only its first entry counts.
std::vector<std::string> signUpDigest(const CloudMap& data) {
  auto found = data.find("pointCardHashes");
  if (found == data.end() || found->second.type() != CloudValue::Type::Array) return {};
  const auto& list = found->second.asArray();
  // When the first entry is no digest the answer is empty; a good second entry is not taken in its
  // place.
  if (list.empty() || !isDigest(list.front())) return {};
  return {list.front().asString()};
}

// Consumed sign-ups come back too and are sorted out by the callers, so a document with no
// consumed field is still seen.
Query signUpsOf(const std::string& storeId) {
  return Query(CollectionPath(MemberJoinCloud::kCollection)).where(FieldPath("storeId"), FilterOp::Equal, storeId);
}

// Only a Boolean true counts as consumed; a missing field or the text "true" leaves the sign-up
// pending.
bool isConsumed(const CloudMap& data) {
  auto found = data.find("consumed");
  return found != data.end() && found->second.type() == CloudValue::Type::Boolean && found->second.asBool();
}

}  // namespace

MemberJoinCloud::MemberJoinCloud(MemberCloudEnvironment environment, MemberPointCardAccess& pointCards,
                                 std::string webOrigin)
    : env_(std::move(environment)), pointCards_(pointCards), webOrigin_(std::move(webOrigin)) {}

std::string MemberJoinCloud::joinUrl(std::string_view storeId) const {
  const std::string code = normalizePhone(storeId);
  env_.scope.requireKnownCloud(code);
  return webOrigin_ + "/m/" + code;
}

Future<Member> MemberJoinCloud::submitJoin(std::optional<std::string> name, std::string phone, std::string storeId) {
  co_await env_.scope.requireCloud(storeId);
  DemoShop::requireCloudFeature(storeId);
  const std::string code = normalizePhone(storeId);
  if (code.empty()) throw StateError("ไม่พบร้านค้า");
  if (!env_.cloudAvailable()) throw StateError("ระบบคลาวด์ยังไม่พร้อม");
  const std::string digits = digitsOnly(phone);
  // Counted after digitsOnly: 9 and 15 digits pass, 8 and 16 are refused.
  if (digits.size() < 9 || digits.size() > 15) throw StateError("เบอร์โทรไม่ถูกต้อง");

  Member member;
  member.id = "m_" + newUuidV4().substr(0, 8);
  member.storeId = code;
  member.phone = digits;
  member.barcode = MemberBarcode::phoneCode(digits);
  member.createdAt = env_.clock.now();
  member.updatedAt = member.createdAt;
  // The token is asked for under the new id, so the id must be set first. The document gets the
  // token's SHA-256 digest, not the token.
  const std::string token = co_await pointCards_.localToken(code, member.id);
  member.pointCardHashes = {sha256Hex(token)};
  if (name && !trimWhitespace(*name).empty()) member.name = trimWhitespace(*name);

  CloudArray hashes{CloudValue(member.pointCardHashes.front())};
  CloudMap document{
      {"id", member.id},
      {"storeId", code},
      {"phone", digits},
      {"name", member.name ? CloudValue(*member.name) : CloudValue(nullptr)},
      {"barcode", member.barcode},
      {"pointCardHashes", CloudValue(std::move(hashes))},
      {"createdAt", member.createdAt->toIso8601String()},
      {"consumed", false},
  };
  // The member's id names the document, and the path is fixed before the retry: a repeated set
  // writes the same document instead of a second sign-up.
  const DocumentPath path = CollectionPath(kCollection).doc(member.id);
  co_await env_.retry.call([this, path, document] { return env_.documents.set(path, document); },
                           CloudRetryOptions{.label = "memberJoin.submit", .storeId = code});
  co_return member;
}

std::optional<PendingMemberJoin> MemberJoinCloud::pendingFrom(const DocumentSnapshot& document,
                                                              const std::string& storeId) {
  const CloudMap& data = document.data;
  if (isConsumed(data) || textOf(data, "storeId") != storeId) return std::nullopt;
  // Noted before the id and phone are checked, so markConsumed knows the shop even of a document
  // that yields no member. A consumed one has already returned and is not noted.
  observedStores_.insert_or_assign(document.id(), storeId);
  Member member;
  member.id = trimWhitespace(textOf(data, "id"));
  member.phone = trimWhitespace(textOf(data, "phone"));
  if (member.id.empty() || member.phone.empty()) return std::nullopt;
  member.storeId = storeId;
  auto name = data.find("name");
  if (name != data.end() && name->second.type() == CloudValue::Type::String)
    member.name = trimWhitespace(name->second.asString());
  member.barcode = MemberBarcode::phoneCode(member.phone);
  member.pointCardHashes = signUpDigest(data);
  const DateTime now = env_.clock.now();
  member.createdAt = DateTime::tryParse(textOf(data, "createdAt")).value_or(now);
  member.updatedAt = now;
  // The document's own id goes beside the member, whose id comes from the data; markConsumed looks
  // up the document's.
  return PendingMemberJoin{document.id(), std::move(member)};
}

Future<std::vector<PendingMemberJoin>> MemberJoinCloud::pullPending(std::string storeId) {
  const std::string code = normalizePhone(storeId);
  // An empty answer covers the demo shop, an empty code, no cloud and, below, a device-only shop;
  // a failed read throws instead.
  if (DemoShop::isDemo(code) || code.empty() || !env_.cloudAvailable()) co_return std::vector<PendingMemberJoin>{};
  const bool deviceOnly = co_await env_.scope.isDeviceOnly(code);
  if (deviceOnly) co_return std::vector<PendingMemberJoin>{};
  try {
    QuerySnapshot snapshot = co_await env_.retry.call(
        [this, code] { return env_.documents.query(signUpsOf(code), ReadSource::Server); },
        CloudRetryOptions{.label = "memberJoin.pull", .maxAttempts = 2, .timeout = 8s, .storeId = code});
    std::vector<PendingMemberJoin> pending;
    for (const DocumentSnapshot& document : snapshot.docs) {
      if (auto join = pendingFrom(document, code)) pending.push_back(std::move(*join));
    }
    co_return pending;
  } catch (...) {
    env_.logger.debug("memberJoin.pull failed: " + errorText(std::current_exception()));
    throw;
  }
}

Subscription MemberJoinCloud::watchPending(const std::string& storeId, std::function<void(bool)> onPending,
                                           std::function<void(std::exception_ptr)> onError) {
  if (DemoShop::isDemo(storeId)) {
    onPending(false);
    return {};
  }
  const std::string code = normalizePhone(storeId);
  if (code.empty() || !env_.cloudAvailable()) return {};
  using Event = WatchEvent<QuerySnapshot>;
  auto open = [this, code](std::function<void(const Event&)> deliver) {
    return env_.documents.watch(signUpsOf(code), std::move(deliver));
  };
  auto onEvent = [onPending, onError](const Event& event) {
    if (event.isError()) {
      onError(std::make_exception_ptr(event.error()));
      return;
    }
    const auto& docs = event.value().docs;
    // True when at least one document is unconsumed, whether or not it has the id and phone
    // pendingFrom needs; no documents give false.
    onPending(std::any_of(docs.begin(), docs.end(), [](const DocumentSnapshot& d) { return !isConsumed(d.data); }));
  };
  return env_.scope.watchCloud<Event>(code, open, onEvent, onError);
}

Future<void> MemberJoinCloud::requireShops(std::vector<std::string> shops) {
  for (const std::string& shop : shops) co_await env_.scope.requireCloud(shop);
}

Future<void> MemberJoinCloud::commitConsumed(std::vector<std::string> chunk, std::vector<std::string> shops) {
  // Part of the attempt, so a retry asks about the shops again before it writes.
  co_await requireShops(shops);
  WriteBatch batch = env_.documents.batch();
  const std::string consumedAt = env_.clock.now().toIso8601String();
  for (const std::string& id : chunk) {
    batch.set(CollectionPath(kCollection).doc(id), CloudMap{{"consumed", true}, {"consumedAt", consumedAt}},
              SetOptions{.merge = true});
  }
  co_await batch.commit();
}

Future<void> MemberJoinCloud::markConsumed(std::vector<std::string> docIds) {
  // Without a cloud client nothing is marked and the call still succeeds.
  if (!env_.cloudAvailable()) co_return;
  std::vector<std::string> ids;
  std::set<std::string> shopSet;
  for (const std::string& id : docIds) {
    if (id.empty()) continue;
    auto observed = observedStores_.find(id);
    // Thrown before any write, so one unseen id leaves the whole call without effect; empty ids
    // are skipped, not refused.
    if (observed == observedStores_.end()) throw StateError("ยังยืนยันร้านของรายการสมัครสมาชิกไม่ได้");
    ids.push_back(id);
    shopSet.insert(observed->second);
  }
  const std::vector<std::string> shops(shopSet.begin(), shopSet.end());
  co_await requireShops(shops);
  try {
    // Chunks commit one after another: with a chunk of 2, five ids would go as 0-1, 2-3 and 4. A
    // failure stops the loop, and chunks committed before it stay.
    for (size_t start = 0; start < ids.size(); start += kConsumeChunk) {
      const size_t end = std::min(ids.size(), start + kConsumeChunk);
      std::vector<std::string> chunk(ids.begin() + start, ids.begin() + end);
      co_await env_.retry.call([this, chunk, shops] { return commitConsumed(chunk, shops); },
                               CloudRetryOptions{.label = "memberJoin.consume"});
    }
  } catch (...) {
    env_.logger.debug("memberJoin.consume failed: " + errorText(std::current_exception()));
    throw;
  }
}

}  // namespace tamberlo
