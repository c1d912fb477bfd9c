#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamberlo::runner {

// Whether the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8(std::string_view text);

// The arguments after the program name, in order; one that is not valid
// UTF-8 is an empty string at its position.
std::vector<std::string> hostArguments(int argc, const char* const* argv);

}  // namespace tamberlo::runner
