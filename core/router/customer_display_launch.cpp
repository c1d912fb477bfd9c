/*
 * Recognises a launch meant for the customer display, and forwards open, query and close requests
 * to callables that may each be empty.
 */
#include "core/router/customer_display_launch.hpp"

namespace tamberlo {
namespace {

constexpr std::string_view kCustomerDisplay = "/customer-display";
constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // The last search cannot fail, because first has already found a non-blank character.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

bool isCustomerDisplayLaunch(std::string_view initialRoute) {
  return trimmed(initialRoute).ends_with(kCustomerDisplay);
}

CustomerDisplayLauncher::CustomerDisplayLauncher(Opener opener, OpenQuery openQuery, Closer closer)
    : opener_(std::move(opener)), openQuery_(std::move(openQuery)), closer_(std::move(closer)) {}

bool CustomerDisplayLauncher::isOpen() const { return openQuery_ && openQuery_(); }

void CustomerDisplayLauncher::close() const {
  // A closer given without a query is never called, since isOpen() then reads false.
  if (closer_ && isOpen()) closer_();
}

Future<CustomerDisplayOpenResult> CustomerDisplayLauncher::openSeparate() const {
  if (!opener_) co_return CustomerDisplayOpenResult{};
  co_return co_await opener_();
}

}  // namespace tamberlo
