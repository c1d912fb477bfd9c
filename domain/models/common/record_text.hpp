#pragma once

#include <string>
#include <string_view>

// Text clean-up that records apply while reading their stored forms.
namespace tamberlo {

// Leading and trailing white space removed, Unicode spaces included (UTF-8).
std::string trimWhitespace(std::string_view text);
// True when nothing but white space is left after trimming.
bool isBlank(std::string_view text);
// Only the ASCII digits 0-9, in order; Thai digits, dashes and blanks go.
std::string keepAsciiDigits(std::string_view text);
// ASCII letters lower-cased; other bytes as they are.
std::string asciiLowerCase(std::string_view text);
// ASCII letters upper-cased; other bytes as they are.
std::string asciiUpperCase(std::string_view text);

}  // namespace tamberlo
