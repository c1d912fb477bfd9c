#pragma once

#include <string>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// "dd/MM/yyyy HH:mm" of an instant in shop time.
std::string reportDateTime(const DateTime& instant);

// "dd/MM/yyyy" of a stored value's own calendar fields, whatever its zone.
std::string reportRawDate(const DateTime& value);

}  // namespace tamberlo
