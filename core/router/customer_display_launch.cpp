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

CustomerDisplayLauncher::Opener& opener() {
  static CustomerDisplayLauncher::Opener installed;
  return installed;
}

CustomerDisplayLauncher::OpenQuery& openQuery() {
  static CustomerDisplayLauncher::OpenQuery installed;
  return installed;
}

// Without an opener from the application nothing opens a second window.
Future<CustomerDisplayOpenResult> platformOpenSeparate() {
  if (opener()) return opener()();
  return Future<CustomerDisplayOpenResult>::value({});
}

}  // namespace

bool isCustomerDisplayLaunch(std::string_view initialRoute) {
  return trimmed(initialRoute).ends_with(kCustomerDisplay);
}

void CustomerDisplayLauncher::useOpener(Opener next) { opener() = std::move(next); }

void CustomerDisplayLauncher::useOpenQuery(OpenQuery next) { openQuery() = std::move(next); }

bool CustomerDisplayLauncher::isOpen() { return openQuery() && openQuery()(); }

Future<CustomerDisplayOpenResult> CustomerDisplayLauncher::openSeparate() {
  const CustomerDisplayOpenResult answer = co_await platformOpenSeparate();
  co_return CustomerDisplayOpenResult{answer.opened, answer.message, answer.reason, answer.fallback};
}

}  // namespace tamberlo
