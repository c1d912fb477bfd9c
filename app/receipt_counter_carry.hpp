#pragma once

#include <string>

#include "platform/log/logger.hpp"

namespace tamberlo {

// A preferences file set aside as damaged takes the receipt counters with
// it, and the fresh file would number the day's receipts from 1 again:
// numbers the kept copy had already issued. So the counters that can still
// be read from the kept copy go into the fresh file before the program
// opens it, and each sequence goes on past them. Does nothing for another
// store's file.
void carryReceiptCountersAfterSetAside(const std::string& kept, const std::string& file, Logger& logger);

}  // namespace tamberlo
