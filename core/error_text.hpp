#pragma once

#include <exception>
#include <string>

namespace tamberlo {

// The string form of a caught error for debug lines and classification.
std::string errorText(const std::exception_ptr& error);

// The error's class name without its namespaces, for debug lines that
// must not carry the message.
std::string errorTypeName(const std::exception_ptr& error);
// Whether the error is a TimeoutError (a time limit that struck).
bool isTimeoutError(const std::exception_ptr& error);

}  // namespace tamberlo
