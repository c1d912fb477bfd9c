#include "core/router/customer_display_launch.hpp"

namespace tamberlo {
namespace {

constexpr std::string_view kCustomerDisplay = "/customer-display";
constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The platform's own opener: nothing opens a second window here.
Future<CustomerDisplayOpenResult> platformOpenSeparate() { return Future<CustomerDisplayOpenResult>::value({}); }

}  // namespace

bool isCustomerDisplayLaunch(std::string_view initialRoute) {
  return trimmed(initialRoute).ends_with(kCustomerDisplay);
}

Future<CustomerDisplayOpenResult> CustomerDisplayLauncher::openSeparate() {
  const CustomerDisplayOpenResult answer = co_await platformOpenSeparate();
  co_return CustomerDisplayOpenResult{answer.opened, answer.message, answer.reason, answer.fallback};
}

}  // namespace tamberlo
