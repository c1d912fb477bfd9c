/*
 * Sorts errors into transient and permission kinds by searching their lower-cased text for fixed
 * fragments. The two tests are independent, so a text can match both and the order in which a
 * caller asks decides.
 */
#include "core/cloud/cloud_error_kind.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "core/error_text.hpp"

namespace tamberlo {

namespace {

// Fragments must be written in lower case, because only the error text is lower-cased; "Socket
// closed" is matched by "socket".
constexpr std::array<std::string_view, 15> kTransientFragments = {
    "unavailable",
    "deadline-exceeded",
    "deadline_exceeded",
    "resource-exhausted",
    "resource_exhausted",
    "aborted",
    "cancelled",
    "network",
    "socket",
    "timeout",
    "timed out",
    "connection",
    "503",
    "500",
    "429",
};

constexpr std::array<std::string_view, 3> kPermissionFragments = {"permission-denied", "permission_denied",
                                                                  "unauthenticated"};

std::string lowerCased(std::string_view text) {
  std::string out(text);
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

template <size_t N>
bool containsAny(std::string_view text, const std::array<std::string_view, N>& fragments) {
  const std::string lower = lowerCased(text);
  return std::any_of(fragments.begin(), fragments.end(),
                     [&](std::string_view fragment) { return lower.find(fragment) != std::string::npos; });
}

}  // namespace

bool isTransientCloudError(const std::exception_ptr& error) {
  return containsAny(errorText(error), kTransientFragments);
}

bool isPermissionCloudError(const std::exception_ptr& error) {
  return containsAny(errorText(error), kPermissionFragments);
}

}  // namespace tamberlo
