#pragma once

#include <string>
#include <vector>

namespace tamberlo::windows {

// At most this many UTF-16 units of one string are converted.
inline constexpr size_t kMaxConvertedUnits = 32767;

// UTF-8 of a wide string; empty for null, for empty input and for input
// that is not valid UTF-16 (an unpaired surrogate).
std::string WideToUtf8(const wchar_t* wide);

// The arguments of a command line after the program name, split by the
// system's quoting rules, each in UTF-8; one that cannot be converted is an
// empty string at its position. Empty when the line cannot be split.
std::vector<std::string> SplitCommandLineArguments(const wchar_t* commandLine);

// The process's own arguments after the program name.
std::vector<std::string> CollectCommandLineArguments();

}  // namespace tamberlo::windows
