#pragma once

#include <string>

namespace tamberlo {

// A random (version 4, RFC 4122 variant) UUID as lower-case text,
// "xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx", from the secure generator.
std::string newUuidV4();

}  // namespace tamberlo
