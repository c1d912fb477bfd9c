/*
 * Turns the server's loosely typed reply maps into checked values, and throws one and the same
 * error for whatever is missing, of the wrong type or out of range. The small readers build on a
 * common field lookup, and the session reader combines them, so a session comes out complete or
 * not at all.
 */
#include "services/auth/shop_password_replies.hpp"

#include "domain/models/common/record_text.hpp"
#include "services/auth/shop_password_auth_exception.hpp"

namespace tamberlo {

const char* wireName(ShopPasswordLoginMode mode) {
  return mode == ShopPasswordLoginMode::password ? "password" : "password_pin";
}

namespace shop_password_replies {
namespace {

constexpr size_t kMaxTextLength = 4096;

// Being noreturn, it lets a reader end in a call to it without returning a value.
[[noreturn]] void invalid() { throw ShopPasswordAuthException(ShopPasswordAuthException::kInvalidResponse); }

// The reference points into the reply, so the reply must outlive it; the same holds for map and
// text.
const CloudValue& field(const CloudMap& reply, std::string_view key) {
  const auto it = reply.find(key);
  if (it == reply.end()) invalid();
  return it->second;
}

}  // namespace

const CloudMap& map(const CloudValue& value) {
  if (value.type() != CloudValue::Type::Map) invalid();
  return value.asMap();
}

const std::string& text(const CloudMap& reply, std::string_view key) {
  const CloudValue& value = field(reply, key);
  if (value.type() != CloudValue::Type::String) invalid();
  const std::string& s = value.asString();
  // The size counts bytes: in UTF-8, where a Thai letter takes three, 1365 of them (4095 bytes)
  // pass and 1366 (4098) do not.
  if (s.empty() || s.size() > kMaxTextLength || trimWhitespace(s) != s) invalid();
  return s;
}

bool flag(const CloudMap& reply, std::string_view key) {
  const CloudValue& value = field(reply, key);
  if (value.type() != CloudValue::Type::Boolean) invalid();
  return value.asBool();
}

void requireSameShop(const CloudMap& reply, const std::string& storeId) {
  if (text(reply, "storeId") != storeId) invalid();
}

// A missing mode means password and PIN, but a mode that is present and unknown, or not a string,
// is an error and never falls back to that default.
ShopPasswordLoginMode loginMode(const CloudMap& reply) {
  const auto it = reply.find("loginMode");
  if (it == reply.end()) return ShopPasswordLoginMode::passwordPin;
  if (it->second.type() == CloudValue::Type::String) {
    if (it->second.asString() == "password") return ShopPasswordLoginMode::password;
    if (it->second.asString() == "password_pin") return ShopPasswordLoginMode::passwordPin;
  }
  invalid();
}

// The shop is compared first, so a reply for another shop is rejected before its other fields are
// read.
ShopPasswordSession session(const CloudMap& reply, const std::string& storeId) {
  requireSameShop(reply, storeId);
  const CloudMap& profile = map(field(reply, "profile"));
  const CloudMap& ownerStaff = map(field(reply, "ownerStaff"));
  return ShopPasswordSession{
      .storeId = storeId,
      .principalUid = text(reply, "principalUid"),
      .credentialVersion = text(reply, "credentialVersion"),
      .totpEnabled = flag(reply, "totpEnabled"),
      .shopName = text(profile, "shopName"),
      .ownerName = text(profile, "ownerName"),
      .ownerStaffId = text(ownerStaff, "id"),
      .ownerStaffName = text(ownerStaff, "name"),
      .loginMode = loginMode(reply),
  };
}

}  // namespace shop_password_replies
}  // namespace tamberlo
