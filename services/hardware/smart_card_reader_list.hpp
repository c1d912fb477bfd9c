#pragma once

#include <string>
#include <vector>

#include "platform/async/future.hpp"

namespace tamberlo {

// The smart-card readers the operating system knows, by name.
class SmartCardReaderList {
 public:
  virtual ~SmartCardReaderList() = default;
  // Empty when there is none or the card service cannot be reached.
  virtual Future<std::vector<std::string>> readerNames() = 0;
};

}  // namespace tamberlo
